@id("policy-0")
permit (
  principal == Agent::"agent-110",
  action == Action::"list",
  resource
)
unless { principal.active }
when { context.risk_score < 21 };
@id("policy-1")
permit (
  principal in Team::"team-12",
  action == Action::"invoke",
  resource
)
unless { context.session_depth > 3 }
when { context.risk_score < 42 };
@id("policy-2")
permit (
  principal == Agent::"agent-156",
  action in [Action::"delete", Action::"list"],
  resource in Toolbox::"toolbox-6"
);
@id("policy-3")
permit (
  principal,
  action,
  resource
)
when { principal.department == "legal" }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-4")
forbid (
  principal == Agent::"agent-55",
  action in [Action::"list", Action::"upload"],
  resource is Tool
)
when { principal.trust_level >= 1 && resource.cost <= 2 };
@id("policy-5")
permit (
  principal in Team::"team-1",
  action in [Action::"invoke", Action::"read"],
  resource in Toolbox::"toolbox-1"
)
when { context.risk_score < 50 && principal.trust_level >= 2 };
@id("policy-6")
permit (
  principal == Agent::"agent-37",
  action == Action::"download",
  resource is Tool
)
unless { context.session_depth > 2 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-7")
forbid (
  principal == Agent::"agent-105",
  action == Action::"share",
  resource is Tool
)
unless { context.session_depth > 3 }
unless { context.session_depth > 3 };
@id("policy-8")
permit (
  principal is Agent,
  action == Action::"invoke",
  resource
)
unless { principal.active }
unless { context.session_depth > 3 };
@id("policy-9")
forbid (
  principal,
  action in [Action::"execute", Action::"search", Action::"fetch", Action::"list"],
  resource is Tool
);
