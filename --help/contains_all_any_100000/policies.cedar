@id("policy-0")
permit (principal, action == Action::"invoke", resource)
when { principal.labels.containsAll(["l-5", "l-50000", "l-99999"]) };
@id("policy-1")
forbid (principal, action, resource)
when { principal.labels.containsAny(["x-1", "x-2", "x-3"]) };
