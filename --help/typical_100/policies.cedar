@id("policy-0")
permit (
  principal in Team::"team-17",
  action == Action::"list",
  resource is Tool
);
@id("policy-1")
permit (
  principal,
  action == Action::"write",
  resource is Tool
);
@id("policy-2")
permit (
  principal == Agent::"agent-30",
  action in [Action::"approve", Action::"write", Action::"invoke"],
  resource == Tool::"tool-19"
);
@id("policy-3")
permit (
  principal in Team::"team-1",
  action in [Action::"share", Action::"list", Action::"download"],
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" }
when { context.risk_score < 57 };
@id("policy-4")
permit (
  principal == Agent::"agent-165",
  action in [Action::"upload", Action::"list", Action::"execute", Action::"write"],
  resource == Tool::"tool-47"
);
@id("policy-5")
permit (
  principal is Agent,
  action in [Action::"delete", Action::"list", Action::"share", Action::"search"],
  resource
)
when { principal.trust_level >= 4 && resource.cost <= 4 };
@id("policy-6")
permit (
  principal in Team::"team-12",
  action,
  resource
);
@id("policy-7")
forbid (
  principal in Team::"team-11",
  action == Action::"upload",
  resource in Toolbox::"toolbox-3"
)
unless { principal.active };
@id("policy-8")
permit (
  principal is Agent,
  action in [Action::"share", Action::"delete"],
  resource == Tool::"tool-45"
);
@id("policy-9")
permit (
  principal == Agent::"agent-144",
  action == Action::"read",
  resource == Tool::"tool-41"
)
when { context.risk_score < 5 };
@id("policy-10")
forbid (
  principal in Team::"team-10",
  action,
  resource in Toolbox::"toolbox-8"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.risk_score < 31 };
@id("policy-11")
permit (
  principal in Team::"team-6",
  action == Action::"download",
  resource == Tool::"tool-10"
)
when { principal.trust_level >= 1 && resource.cost <= 17 }
unless { principal.active };
@id("policy-12")
permit (
  principal == Agent::"agent-172",
  action in [Action::"upload", Action::"delete", Action::"list", Action::"search"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-13")
permit (
  principal == Agent::"agent-42",
  action in [Action::"write", Action::"invoke"],
  resource in Toolbox::"toolbox-7"
)
when { resource.name like "se*" && context has approved && context.approved }
unless { principal.active };
@id("policy-14")
permit (
  principal,
  action in [Action::"approve", Action::"read"],
  resource == Tool::"tool-9"
);
@id("policy-15")
forbid (
  principal,
  action in [Action::"upload", Action::"approve"],
  resource in Toolbox::"toolbox-1"
)
when { principal.department == "sales" };
@id("policy-16")
permit (
  principal in Team::"team-4",
  action,
  resource in Toolbox::"toolbox-4"
)
unless { context.session_depth > 4 }
unless { context.session_depth > 2 };
@id("policy-17")
permit (
  principal == Agent::"agent-67",
  action in [Action::"download", Action::"write", Action::"invoke", Action::"search"],
  resource is Tool
)
when { context.risk_score < 31 }
when { principal.department == "ops" };
@id("policy-18")
permit (
  principal in Team::"team-3",
  action == Action::"approve",
  resource
);
@id("policy-19")
permit (
  principal in Team::"team-19",
  action == Action::"list",
  resource
)
when { principal.department == "sales" }
when { context.risk_score < 27 };
@id("policy-20")
permit (
  principal in Team::"team-11",
  action == Action::"delete",
  resource in Toolbox::"toolbox-7"
);
@id("policy-21")
permit (
  principal is Agent,
  action in [Action::"download", Action::"list", Action::"write"],
  resource
)
unless { context.session_depth > 2 }
when { principal.trust_level >= 3 && resource.cost <= 5 };
@id("policy-22")
permit (
  principal in Team::"team-15",
  action == Action::"invoke",
  resource == Tool::"tool-18"
)
unless { principal.active };
@id("policy-23")
permit (
  principal,
  action,
  resource
)
when { principal.trust_level >= 1 && resource.cost <= 4 };
@id("policy-24")
permit (
  principal in Team::"team-17",
  action == Action::"write",
  resource
)
when { principal.trust_level >= 4 && resource.cost <= 1 }
unless { principal.active };
@id("policy-25")
permit (
  principal,
  action in [Action::"download", Action::"invoke", Action::"list"],
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-26")
permit (
  principal in Team::"team-14",
  action in [Action::"invoke", Action::"read"],
  resource in Toolbox::"toolbox-2"
)
when { context.risk_score < 43 };
@id("policy-27")
permit (
  principal,
  action in [Action::"share", Action::"download"],
  resource in Toolbox::"toolbox-8"
);
@id("policy-28")
permit (
  principal == Agent::"agent-183",
  action in [Action::"fetch", Action::"invoke", Action::"upload"],
  resource == Tool::"tool-8"
)
when { principal.trust_level >= 4 && resource.cost <= 13 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-29")
permit (
  principal,
  action in [Action::"invoke", Action::"list"],
  resource == Tool::"tool-13"
)
unless { principal.active }
when { principal.trust_level >= 2 && resource.cost <= 3 };
@id("policy-30")
forbid (
  principal,
  action in [Action::"upload", Action::"search"],
  resource in Toolbox::"toolbox-9"
)
when { principal.department == "legal" };
@id("policy-31")
permit (
  principal,
  action == Action::"execute",
  resource
);
@id("policy-32")
permit (
  principal in Team::"team-10",
  action == Action::"search",
  resource is Tool
)
when { context.risk_score < 49 };
@id("policy-33")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-3"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-34")
permit (
  principal == Agent::"agent-146",
  action == Action::"write",
  resource in Toolbox::"toolbox-9"
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-35")
permit (
  principal in Team::"team-6",
  action == Action::"delete",
  resource == Tool::"tool-2"
)
when { context.risk_score < 61 }
unless { principal.active };
@id("policy-36")
permit (
  principal in Team::"team-2",
  action in [Action::"write", Action::"download", Action::"share", Action::"search"],
  resource in Toolbox::"toolbox-5"
)
unless { principal.active };
@id("policy-37")
forbid (
  principal is Agent,
  action == Action::"read",
  resource
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-38")
permit (
  principal in Team::"team-1",
  action == Action::"search",
  resource == Tool::"tool-11"
);
@id("policy-39")
permit (
  principal in Team::"team-20",
  action in [Action::"upload", Action::"write", Action::"fetch"],
  resource == Tool::"tool-3"
)
unless { context.session_depth > 2 };
@id("policy-40")
forbid (
  principal,
  action in [Action::"search", Action::"approve", Action::"upload"],
  resource is Tool
)
unless { principal.active }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-41")
forbid (
  principal is Agent,
  action == Action::"download",
  resource
);
@id("policy-42")
permit (
  principal,
  action in [Action::"upload", Action::"share"],
  resource == Tool::"tool-30"
)
when { principal.trust_level >= 5 && resource.cost <= 11 }
unless { context.session_depth > 2 };
@id("policy-43")
permit (
  principal == Agent::"agent-192",
  action == Action::"approve",
  resource
)
when { principal.department == "legal" }
unless { context.session_depth > 1 };
@id("policy-44")
permit (
  principal in Team::"team-15",
  action == Action::"approve",
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-45")
forbid (
  principal == Agent::"agent-50",
  action,
  resource
);
@id("policy-46")
permit (
  principal,
  action in [Action::"delete", Action::"write", Action::"search", Action::"list"],
  resource
);
@id("policy-47")
permit (
  principal in Team::"team-17",
  action == Action::"fetch",
  resource
)
unless { principal.active };
@id("policy-48")
permit (
  principal in Team::"team-18",
  action == Action::"delete",
  resource in Toolbox::"toolbox-4"
)
when { context.env == "staging" && resource.sensitivity != "high" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-49")
permit (
  principal is Agent,
  action == Action::"delete",
  resource in Toolbox::"toolbox-2"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-50")
permit (
  principal in Team::"team-1",
  action in [Action::"invoke", Action::"read"],
  resource in Toolbox::"toolbox-1"
)
when { context.risk_score < 50 && principal.trust_level >= 2 };
@id("policy-51")
permit (
  principal in Team::"team-19",
  action,
  resource == Tool::"tool-40"
);
@id("policy-52")
permit (
  principal == Agent::"agent-17",
  action in [Action::"search", Action::"read", Action::"fetch"],
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-53")
permit (
  principal == Agent::"agent-117",
  action,
  resource is Tool
)
when { resource.name like "se*" && context has approved && context.approved }
when { principal.trust_level >= 1 && resource.cost <= 14 };
@id("policy-54")
permit (
  principal in Team::"team-9",
  action == Action::"list",
  resource is Tool
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-55")
forbid (
  principal in Team::"team-14",
  action in [Action::"read", Action::"delete"],
  resource
);
@id("policy-56")
forbid (
  principal == Agent::"agent-5",
  action == Action::"upload",
  resource == Tool::"tool-13"
)
unless { context.session_depth > 1 };
@id("policy-57")
permit (
  principal,
  action in [Action::"invoke", Action::"upload", Action::"list", Action::"write"],
  resource == Tool::"tool-33"
)
when { principal.department == "sales" };
@id("policy-58")
permit (
  principal == Agent::"agent-200",
  action == Action::"write",
  resource
)
unless { context.session_depth > 4 };
@id("policy-59")
permit (
  principal in Team::"team-14",
  action,
  resource == Tool::"tool-12"
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-60")
permit (
  principal == Agent::"agent-37",
  action == Action::"execute",
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-61")
permit (
  principal,
  action == Action::"share",
  resource == Tool::"tool-7"
);
@id("policy-62")
forbid (
  principal in Team::"team-11",
  action,
  resource
)
when { context.env == "prod" && resource.sensitivity != "high" }
unless { context.session_depth > 3 };
@id("policy-63")
permit (
  principal,
  action == Action::"share",
  resource == Tool::"tool-44"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-64")
forbid (
  principal == Agent::"agent-178",
  action,
  resource == Tool::"tool-13"
);
@id("policy-65")
permit (
  principal in Team::"team-19",
  action in [Action::"approve", Action::"share"],
  resource
)
unless { context.session_depth > 3 }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-66")
forbid (
  principal,
  action == Action::"delete",
  resource == Tool::"tool-37"
)
when { principal.trust_level >= 4 && resource.cost <= 8 }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-67")
permit (
  principal,
  action == Action::"delete",
  resource
)
when { context.labels.contains("internal") && principal has owner }
unless { context.session_depth > 1 };
@id("policy-68")
permit (
  principal is Agent,
  action == Action::"share",
  resource in Toolbox::"toolbox-9"
);
@id("policy-69")
permit (
  principal,
  action,
  resource == Tool::"tool-43"
);
@id("policy-70")
permit (
  principal == Agent::"agent-176",
  action == Action::"delete",
  resource
)
when { principal.trust_level >= 1 && resource.cost <= 20 };
@id("policy-71")
permit (
  principal is Agent,
  action == Action::"share",
  resource in Toolbox::"toolbox-7"
)
when { principal.trust_level >= 4 && resource.cost <= 4 };
@id("policy-72")
permit (
  principal,
  action in [Action::"search", Action::"execute"],
  resource
);
@id("policy-73")
forbid (
  principal == Agent::"agent-178",
  action,
  resource
);
@id("policy-74")
forbid (
  principal == Agent::"agent-184",
  action in [Action::"execute", Action::"share"],
  resource
)
when { principal.department == "research" };
@id("policy-75")
permit (
  principal == Agent::"agent-7",
  action in [Action::"list", Action::"read", Action::"delete", Action::"fetch"],
  resource
);
@id("policy-76")
permit (
  principal in Team::"team-4",
  action == Action::"delete",
  resource in Toolbox::"toolbox-2"
)
unless { context.session_depth > 3 }
when { context.risk_score < 9 };
@id("policy-77")
permit (
  principal,
  action in [Action::"delete", Action::"write", Action::"search", Action::"list"],
  resource
)
unless { principal.active };
@id("policy-78")
permit (
  principal in Team::"team-18",
  action == Action::"invoke",
  resource == Tool::"tool-28"
)
when { principal.trust_level >= 1 && resource.cost <= 3 }
unless { principal.active };
@id("policy-79")
permit (
  principal,
  action == Action::"invoke",
  resource == Tool::"tool-36"
);
@id("policy-80")
forbid (
  principal == Agent::"agent-64",
  action == Action::"approve",
  resource == Tool::"tool-9"
);
@id("policy-81")
permit (
  principal == Agent::"agent-107",
  action in [Action::"fetch", Action::"share", Action::"invoke"],
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-82")
permit (
  principal,
  action in [Action::"upload", Action::"write"],
  resource is Tool
)
unless { principal.active };
@id("policy-83")
permit (
  principal == Agent::"agent-3",
  action == Action::"download",
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { context.risk_score < 44 };
@id("policy-84")
permit (
  principal == Agent::"agent-128",
  action == Action::"list",
  resource == Tool::"tool-44"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.labels.contains("internal") && principal has owner };
@id("policy-85")
permit (
  principal == Agent::"agent-169",
  action in [Action::"upload", Action::"write", Action::"list"],
  resource
);
@id("policy-86")
permit (
  principal,
  action in [Action::"write", Action::"fetch", Action::"read", Action::"upload"],
  resource in Toolbox::"toolbox-8"
)
when { context.risk_score < 51 };
@id("policy-87")
permit (
  principal,
  action,
  resource == Tool::"tool-13"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-88")
permit (
  principal in Team::"team-16",
  action == Action::"list",
  resource in Toolbox::"toolbox-5"
);
@id("policy-89")
permit (
  principal in Team::"team-9",
  action in [Action::"execute", Action::"upload"],
  resource == Tool::"tool-26"
)
when { principal.department == "sales" };
@id("policy-90")
permit (
  principal in Team::"team-19",
  action == Action::"list",
  resource
);
@id("policy-91")
forbid (
  principal == Agent::"agent-49",
  action == Action::"search",
  resource in Toolbox::"toolbox-5"
);
@id("policy-92")
permit (
  principal == Agent::"agent-168",
  action == Action::"search",
  resource
)
when { principal.trust_level >= 3 && resource.cost <= 17 }
when { context.risk_score < 26 };
@id("policy-93")
permit (
  principal,
  action in [Action::"download", Action::"read"],
  resource is Tool
);
@id("policy-94")
permit (
  principal in Team::"team-13",
  action == Action::"read",
  resource in Toolbox::"toolbox-3"
);
@id("policy-95")
permit (
  principal in Team::"team-13",
  action == Action::"approve",
  resource == Tool::"tool-15"
)
when { principal.department == "eng" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-96")
permit (
  principal,
  action == Action::"approve",
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-97")
permit (
  principal,
  action == Action::"read",
  resource == Tool::"tool-24"
)
when { context.labels.contains("internal") && principal has owner }
when { context.risk_score < 28 };
@id("policy-98")
permit (
  principal,
  action,
  resource
)
when { principal.department == "ops" };
@id("policy-99")
permit (
  principal,
  action in [Action::"fetch", Action::"list"],
  resource == Tool::"tool-2"
)
unless { context.session_depth > 3 };
