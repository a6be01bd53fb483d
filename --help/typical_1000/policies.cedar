@id("policy-0")
permit (
  principal,
  action in [Action::"share", Action::"write", Action::"execute", Action::"list"],
  resource in Toolbox::"toolbox-4"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-1")
permit (
  principal in Team::"team-9",
  action == Action::"list",
  resource in Toolbox::"toolbox-8"
);
@id("policy-2")
permit (
  principal in Team::"team-13",
  action in [Action::"approve", Action::"fetch", Action::"read"],
  resource == Tool::"tool-42"
)
when { context.labels.contains("internal") && principal has owner }
when { principal.trust_level >= 3 && resource.cost <= 13 };
@id("policy-3")
permit (
  principal == Agent::"agent-172",
  action in [Action::"list", Action::"read", Action::"fetch"],
  resource
);
@id("policy-4")
permit (
  principal == Agent::"agent-143",
  action in [Action::"delete", Action::"execute"],
  resource in Toolbox::"toolbox-7"
)
when { principal.department == "ops" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-5")
permit (
  principal is Agent,
  action == Action::"upload",
  resource in Toolbox::"toolbox-6"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.risk_score < 48 };
@id("policy-6")
permit (
  principal == Agent::"agent-3",
  action in [Action::"write", Action::"read", Action::"share"],
  resource
)
unless { context.session_depth > 1 }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-7")
forbid (
  principal == Agent::"agent-46",
  action in [Action::"search", Action::"invoke", Action::"fetch"],
  resource
)
when { context.risk_score < 21 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-8")
forbid (
  principal == Agent::"agent-44",
  action == Action::"list",
  resource in Toolbox::"toolbox-9"
)
unless { context.session_depth > 1 }
when { principal.department == "ops" };
@id("policy-9")
permit (
  principal is Agent,
  action,
  resource == Tool::"tool-43"
);
@id("policy-10")
forbid (
  principal == Agent::"agent-166",
  action in [Action::"download", Action::"search", Action::"delete"],
  resource == Tool::"tool-19"
)
when { context.labels.contains("internal") && principal has owner }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-11")
forbid (
  principal,
  action,
  resource == Tool::"tool-4"
)
unless { principal.active }
when { context.labels.contains("internal") && principal has owner };
@id("policy-12")
permit (
  principal == Agent::"agent-26",
  action == Action::"approve",
  resource
)
unless { principal.active }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-13")
permit (
  principal == Agent::"agent-22",
  action in [Action::"share", Action::"download", Action::"read", Action::"execute"],
  resource in Toolbox::"toolbox-4"
);
@id("policy-14")
permit (
  principal,
  action,
  resource
);
@id("policy-15")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-6"
)
when { principal.department == "legal" };
@id("policy-16")
permit (
  principal is Agent,
  action,
  resource
)
when { context.risk_score < 55 };
@id("policy-17")
permit (
  principal == Agent::"agent-45",
  action in [Action::"invoke", Action::"search", Action::"execute"],
  resource is Tool
);
@id("policy-18")
permit (
  principal is Agent,
  action == Action::"search",
  resource is Tool
)
when { principal.trust_level >= 2 && resource.cost <= 5 };
@id("policy-19")
permit (
  principal == Agent::"agent-30",
  action in [Action::"download", Action::"delete", Action::"share", Action::"fetch"],
  resource
);
@id("policy-20")
forbid (
  principal,
  action in [Action::"share", Action::"delete", Action::"execute"],
  resource
);
@id("policy-21")
permit (
  principal == Agent::"agent-151",
  action in [Action::"search", Action::"invoke", Action::"fetch", Action::"delete"],
  resource is Tool
)
unless { context.session_depth > 4 };
@id("policy-22")
forbid (
  principal in Team::"team-7",
  action in [Action::"search", Action::"download", Action::"fetch", Action::"upload"],
  resource
);
@id("policy-23")
permit (
  principal == Agent::"agent-89",
  action in [Action::"list", Action::"download", Action::"approve", Action::"search"],
  resource in Toolbox::"toolbox-8"
)
unless { principal.active }
when { context.labels.contains("internal") && principal has owner };
@id("policy-24")
permit (
  principal == Agent::"agent-193",
  action == Action::"search",
  resource
);
@id("policy-25")
permit (
  principal in Team::"team-5",
  action == Action::"upload",
  resource in Toolbox::"toolbox-1"
);
@id("policy-26")
permit (
  principal in Team::"team-10",
  action in [Action::"share", Action::"read", Action::"delete"],
  resource in Toolbox::"toolbox-5"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-27")
permit (
  principal == Agent::"agent-125",
  action == Action::"list",
  resource in Toolbox::"toolbox-6"
);
@id("policy-28")
permit (
  principal,
  action in [Action::"execute", Action::"upload", Action::"read"],
  resource
);
@id("policy-29")
permit (
  principal,
  action == Action::"delete",
  resource in Toolbox::"toolbox-5"
)
unless { context.session_depth > 3 }
unless { principal.active };
@id("policy-30")
forbid (
  principal in Team::"team-18",
  action == Action::"download",
  resource
)
unless { principal.active };
@id("policy-31")
forbid (
  principal in Team::"team-17",
  action == Action::"write",
  resource
)
when { principal.trust_level >= 3 && resource.cost <= 18 }
when { principal.trust_level >= 2 && resource.cost <= 10 };
@id("policy-32")
forbid (
  principal,
  action == Action::"read",
  resource in Toolbox::"toolbox-6"
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-33")
permit (
  principal == Agent::"agent-99",
  action == Action::"write",
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" }
unless { context.session_depth > 2 };
@id("policy-34")
forbid (
  principal == Agent::"agent-197",
  action,
  resource is Tool
);
@id("policy-35")
permit (
  principal == Agent::"agent-60",
  action == Action::"download",
  resource == Tool::"tool-35"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-36")
permit (
  principal in Team::"team-8",
  action == Action::"download",
  resource == Tool::"tool-29"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-37")
forbid (
  principal == Agent::"agent-175",
  action,
  resource == Tool::"tool-46"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-38")
permit (
  principal is Agent,
  action in [Action::"delete", Action::"upload", Action::"share"],
  resource == Tool::"tool-26"
)
when { principal.trust_level >= 1 && resource.cost <= 3 }
unless { context.session_depth > 4 };
@id("policy-39")
permit (
  principal is Agent,
  action == Action::"write",
  resource
)
when { principal.trust_level >= 3 && resource.cost <= 11 }
when { principal.trust_level >= 4 && resource.cost <= 19 };
@id("policy-40")
permit (
  principal,
  action == Action::"approve",
  resource in Toolbox::"toolbox-2"
)
when { principal.trust_level >= 2 && resource.cost <= 18 };
@id("policy-41")
permit (
  principal,
  action == Action::"fetch",
  resource == Tool::"tool-18"
)
unless { context.session_depth > 3 }
unless { principal.active };
@id("policy-42")
permit (
  principal,
  action in [Action::"delete", Action::"download"],
  resource in Toolbox::"toolbox-6"
)
when { context.env == "prod" && resource.sensitivity != "high" }
unless { principal.active };
@id("policy-43")
permit (
  principal,
  action,
  resource == Tool::"tool-5"
)
when { context.env == "prod" && resource.sensitivity != "high" }
unless { principal.active };
@id("policy-44")
permit (
  principal is Agent,
  action == Action::"approve",
  resource
)
when { principal.trust_level >= 1 && resource.cost <= 12 };
@id("policy-45")
permit (
  principal == Agent::"agent-139",
  action in [Action::"share", Action::"invoke", Action::"list"],
  resource is Tool
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-46")
permit (
  principal,
  action in [Action::"fetch", Action::"list"],
  resource in Toolbox::"toolbox-10"
)
when { principal.trust_level >= 1 && resource.cost <= 20 };
@id("policy-47")
forbid (
  principal,
  action in [Action::"invoke", Action::"approve", Action::"fetch"],
  resource
)
when { principal.trust_level >= 5 && resource.cost <= 10 }
unless { principal.active };
@id("policy-48")
permit (
  principal == Agent::"agent-66",
  action in [Action::"search", Action::"fetch"],
  resource == Tool::"tool-16"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-49")
permit (
  principal == Agent::"agent-84",
  action == Action::"delete",
  resource
);
@id("policy-50")
permit (
  principal in Team::"team-4",
  action == Action::"delete",
  resource is Tool
)
when { context.risk_score < 56 };
@id("policy-51")
forbid (
  principal,
  action == Action::"read",
  resource in Toolbox::"toolbox-10"
);
@id("policy-52")
forbid (
  principal == Agent::"agent-83",
  action == Action::"share",
  resource in Toolbox::"toolbox-2"
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-53")
forbid (
  principal in Team::"team-13",
  action in [Action::"delete", Action::"read", Action::"list", Action::"invoke"],
  resource in Toolbox::"toolbox-6"
)
when { context.risk_score < 57 }
when { principal.department == "research" };
@id("policy-54")
permit (
  principal == Agent::"agent-104",
  action in [Action::"invoke", Action::"list"],
  resource is Tool
)
unless { principal.active };
@id("policy-55")
permit (
  principal == Agent::"agent-6",
  action == Action::"write",
  resource in Toolbox::"toolbox-1"
)
unless { context.session_depth > 3 };
@id("policy-56")
forbid (
  principal,
  action == Action::"delete",
  resource
);
@id("policy-57")
permit (
  principal in Team::"team-9",
  action,
  resource
)
unless { context.session_depth > 1 }
when { context.risk_score < 55 };
@id("policy-58")
forbid (
  principal == Agent::"agent-107",
  action == Action::"read",
  resource
)
when { principal.department == "research" };
@id("policy-59")
permit (
  principal in Team::"team-8",
  action,
  resource
);
@id("policy-60")
forbid (
  principal,
  action,
  resource is Tool
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-61")
forbid (
  principal == Agent::"agent-51",
  action,
  resource in Toolbox::"toolbox-4"
)
unless { context.session_depth > 2 };
@id("policy-62")
permit (
  principal in Team::"team-20",
  action == Action::"write",
  resource
)
unless { context.session_depth > 4 }
unless { principal.active };
@id("policy-63")
permit (
  principal == Agent::"agent-158",
  action == Action::"list",
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { context.labels.contains("internal") && principal has owner };
@id("policy-64")
permit (
  principal in Team::"team-7",
  action in [Action::"invoke", Action::"read"],
  resource
);
@id("policy-65")
forbid (
  principal == Agent::"agent-20",
  action,
  resource
);
@id("policy-66")
permit (
  principal in Team::"team-18",
  action == Action::"download",
  resource == Tool::"tool-1"
)
when { context.risk_score < 55 }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-67")
forbid (
  principal in Team::"team-18",
  action in [Action::"approve", Action::"fetch", Action::"list"],
  resource
);
@id("policy-68")
permit (
  principal,
  action,
  resource
);
@id("policy-69")
permit (
  principal,
  action == Action::"read",
  resource in Toolbox::"toolbox-6"
);
@id("policy-70")
permit (
  principal in Team::"team-19",
  action in [Action::"write", Action::"upload", Action::"execute"],
  resource == Tool::"tool-45"
);
@id("policy-71")
permit (
  principal,
  action in [Action::"search", Action::"upload"],
  resource == Tool::"tool-37"
);
@id("policy-72")
permit (
  principal in Team::"team-1",
  action in [Action::"share", Action::"search", Action::"invoke", Action::"fetch"],
  resource
);
@id("policy-73")
permit (
  principal in Team::"team-10",
  action,
  resource in Toolbox::"toolbox-9"
)
when { principal.trust_level >= 1 && resource.cost <= 3 }
when { principal.trust_level >= 3 && resource.cost <= 8 };
@id("policy-74")
permit (
  principal in Team::"team-10",
  action,
  resource is Tool
)
when { principal.department == "eng" };
@id("policy-75")
permit (
  principal,
  action == Action::"download",
  resource
)
when { context.risk_score < 20 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-76")
permit (
  principal is Agent,
  action in [Action::"delete", Action::"list", Action::"invoke"],
  resource in Toolbox::"toolbox-8"
)
unless { principal.active };
@id("policy-77")
permit (
  principal,
  action == Action::"upload",
  resource
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-78")
forbid (
  principal in Team::"team-16",
  action == Action::"approve",
  resource is Tool
);
@id("policy-79")
permit (
  principal,
  action in [Action::"read", Action::"download", Action::"write"],
  resource
)
unless { principal.active };
@id("policy-80")
permit (
  principal,
  action in [Action::"download", Action::"execute"],
  resource in Toolbox::"toolbox-8"
)
when { principal.trust_level >= 4 && resource.cost <= 7 }
when { context.risk_score < 47 };
@id("policy-81")
permit (
  principal,
  action,
  resource == Tool::"tool-6"
)
unless { context.session_depth > 2 };
@id("policy-82")
forbid (
  principal == Agent::"agent-20",
  action == Action::"write",
  resource
)
when { principal.department == "legal" };
@id("policy-83")
permit (
  principal == Agent::"agent-124",
  action == Action::"list",
  resource
)
when { principal.department == "legal" };
@id("policy-84")
permit (
  principal,
  action == Action::"read",
  resource == Tool::"tool-32"
)
when { principal.trust_level >= 2 && resource.cost <= 10 }
when { principal.trust_level >= 2 && resource.cost <= 17 };
@id("policy-85")
forbid (
  principal in Team::"team-2",
  action,
  resource in Toolbox::"toolbox-8"
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-86")
permit (
  principal == Agent::"agent-160",
  action in [Action::"delete", Action::"write", Action::"invoke"],
  resource is Tool
);
@id("policy-87")
permit (
  principal == Agent::"agent-62",
  action == Action::"read",
  resource
)
when { principal.department == "sales" };
@id("policy-88")
permit (
  principal,
  action in [Action::"write", Action::"execute", Action::"delete"],
  resource == Tool::"tool-4"
)
unless { context.session_depth > 3 }
unless { principal.active };
@id("policy-89")
permit (
  principal,
  action == Action::"search",
  resource is Tool
)
when { context.risk_score < 47 }
unless { principal.active };
@id("policy-90")
permit (
  principal,
  action == Action::"list",
  resource
)
when { principal.department == "research" };
@id("policy-91")
permit (
  principal,
  action in [Action::"download", Action::"delete"],
  resource is Tool
)
unless { principal.active }
unless { context.session_depth > 3 };
@id("policy-92")
forbid (
  principal,
  action,
  resource is Tool
)
when { principal.department == "legal" }
unless { principal.active };
@id("policy-93")
forbid (
  principal == Agent::"agent-8",
  action in [Action::"fetch", Action::"read", Action::"download", Action::"search"],
  resource == Tool::"tool-19"
)
when { context.labels.contains("internal") && principal has owner }
when { principal.department == "eng" };
@id("policy-94")
permit (
  principal in Team::"team-17",
  action == Action::"download",
  resource
)
when { principal.department == "legal" }
unless { principal.active };
@id("policy-95")
permit (
  principal == Agent::"agent-82",
  action,
  resource in Toolbox::"toolbox-7"
)
when { principal.department == "eng" };
@id("policy-96")
permit (
  principal in Team::"team-2",
  action,
  resource in Toolbox::"toolbox-8"
)
unless { principal.active }
when { context.labels.contains("internal") && principal has owner };
@id("policy-97")
forbid (
  principal,
  action == Action::"execute",
  resource
)
unless { context.session_depth > 3 }
unless { principal.active };
@id("policy-98")
permit (
  principal == Agent::"agent-16",
  action,
  resource == Tool::"tool-15"
)
when { context.labels.contains("internal") && principal has owner }
when { context.risk_score < 58 };
@id("policy-99")
permit (
  principal == Agent::"agent-71",
  action in [Action::"read", Action::"upload", Action::"approve", Action::"share"],
  resource is Tool
);
@id("policy-100")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-9"
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-101")
forbid (
  principal in Team::"team-14",
  action == Action::"list",
  resource is Tool
)
unless { principal.active }
when { context.risk_score < 59 };
@id("policy-102")
permit (
  principal == Agent::"agent-150",
  action,
  resource
)
when { principal.trust_level >= 1 && resource.cost <= 12 };
@id("policy-103")
permit (
  principal in Team::"team-11",
  action == Action::"share",
  resource in Toolbox::"toolbox-4"
)
when { context.labels.contains("internal") && principal has owner }
unless { principal.active };
@id("policy-104")
permit (
  principal == Agent::"agent-129",
  action in [Action::"download", Action::"write", Action::"read", Action::"fetch"],
  resource == Tool::"tool-15"
)
when { context.risk_score < 52 }
unless { principal.active };
@id("policy-105")
permit (
  principal == Agent::"agent-66",
  action,
  resource == Tool::"tool-25"
)
when { context.labels.contains("internal") && principal has owner }
when { principal.trust_level >= 5 && resource.cost <= 7 };
@id("policy-106")
forbid (
  principal == Agent::"agent-166",
  action in [Action::"list", Action::"delete", Action::"search"],
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-107")
permit (
  principal,
  action,
  resource == Tool::"tool-15"
)
when { principal.trust_level >= 5 && resource.cost <= 19 }
when { principal.department == "eng" };
@id("policy-108")
permit (
  principal in Team::"team-17",
  action,
  resource == Tool::"tool-22"
)
unless { principal.active };
@id("policy-109")
permit (
  principal in Team::"team-1",
  action in [Action::"upload", Action::"invoke", Action::"write"],
  resource in Toolbox::"toolbox-10"
);
@id("policy-110")
permit (
  principal is Agent,
  action,
  resource is Tool
)
when { principal.trust_level >= 3 && resource.cost <= 6 }
when { context.risk_score < 7 };
@id("policy-111")
permit (
  principal,
  action == Action::"approve",
  resource in Toolbox::"toolbox-8"
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-112")
permit (
  principal is Agent,
  action == Action::"share",
  resource == Tool::"tool-9"
)
unless { context.session_depth > 4 };
@id("policy-113")
permit (
  principal == Agent::"agent-61",
  action in [Action::"download", Action::"fetch", Action::"approve"],
  resource is Tool
);
@id("policy-114")
permit (
  principal,
  action in [Action::"invoke", Action::"share", Action::"search"],
  resource == Tool::"tool-3"
);
@id("policy-115")
permit (
  principal in Team::"team-18",
  action in [Action::"approve", Action::"invoke", Action::"read"],
  resource in Toolbox::"toolbox-7"
);
@id("policy-116")
permit (
  principal in Team::"team-2",
  action == Action::"search",
  resource in Toolbox::"toolbox-4"
)
when { principal.department == "sales" }
when { principal.department == "legal" };
@id("policy-117")
forbid (
  principal == Agent::"agent-15",
  action == Action::"invoke",
  resource
)
unless { principal.active }
unless { context.session_depth > 2 };
@id("policy-118")
forbid (
  principal == Agent::"agent-153",
  action in [Action::"approve", Action::"write"],
  resource
);
@id("policy-119")
forbid (
  principal == Agent::"agent-68",
  action in [Action::"search", Action::"read"],
  resource
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-120")
permit (
  principal == Agent::"agent-190",
  action,
  resource
)
when { principal.trust_level >= 2 && resource.cost <= 9 };
@id("policy-121")
permit (
  principal is Agent,
  action,
  resource in Toolbox::"toolbox-4"
)
unless { principal.active };
@id("policy-122")
forbid (
  principal == Agent::"agent-80",
  action == Action::"write",
  resource in Toolbox::"toolbox-7"
);
@id("policy-123")
permit (
  principal in Team::"team-6",
  action in [Action::"upload", Action::"search", Action::"approve"],
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { principal.trust_level >= 4 && resource.cost <= 8 };
@id("policy-124")
permit (
  principal in Team::"team-10",
  action == Action::"upload",
  resource in Toolbox::"toolbox-10"
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-125")
permit (
  principal is Agent,
  action == Action::"list",
  resource in Toolbox::"toolbox-4"
)
when { context.labels.contains("internal") && principal has owner }
when { principal.trust_level >= 2 && resource.cost <= 4 };
@id("policy-126")
permit (
  principal == Agent::"agent-102",
  action == Action::"share",
  resource
);
@id("policy-127")
forbid (
  principal in Team::"team-18",
  action == Action::"download",
  resource == Tool::"tool-16"
);
@id("policy-128")
permit (
  principal is Agent,
  action,
  resource == Tool::"tool-49"
)
unless { context.session_depth > 4 }
when { principal.department == "sales" };
@id("policy-129")
permit (
  principal == Agent::"agent-115",
  action,
  resource in Toolbox::"toolbox-5"
)
unless { principal.active }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-130")
permit (
  principal is Agent,
  action in [Action::"execute", Action::"download", Action::"approve", Action::"search"],
  resource == Tool::"tool-14"
)
when { context.env == "staging" && resource.sensitivity != "high" }
unless { principal.active };
@id("policy-131")
permit (
  principal == Agent::"agent-77",
  action in [Action::"fetch", Action::"write", Action::"download"],
  resource
);
@id("policy-132")
forbid (
  principal == Agent::"agent-61",
  action in [Action::"share", Action::"download", Action::"write", Action::"delete"],
  resource in Toolbox::"toolbox-1"
)
when { resource.name like "se*" && context has approved && context.approved }
unless { context.session_depth > 3 };
@id("policy-133")
permit (
  principal in Team::"team-2",
  action,
  resource
)
unless { context.session_depth > 1 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-134")
permit (
  principal,
  action in [Action::"read", Action::"upload", Action::"invoke"],
  resource
);
@id("policy-135")
forbid (
  principal,
  action in [Action::"list", Action::"share", Action::"search"],
  resource
)
unless { principal.active }
unless { principal.active };
@id("policy-136")
permit (
  principal in Team::"team-20",
  action in [Action::"download", Action::"delete", Action::"execute", Action::"approve"],
  resource
)
when { principal.department == "research" };
@id("policy-137")
permit (
  principal == Agent::"agent-173",
  action == Action::"read",
  resource
)
unless { principal.active }
unless { principal.active };
@id("policy-138")
forbid (
  principal in Team::"team-20",
  action == Action::"invoke",
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.labels.contains("internal") && principal has owner };
@id("policy-139")
permit (
  principal,
  action == Action::"delete",
  resource == Tool::"tool-8"
);
@id("policy-140")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-4"
)
when { principal.department == "research" }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-141")
permit (
  principal == Agent::"agent-40",
  action in [Action::"approve", Action::"read", Action::"download"],
  resource == Tool::"tool-3"
)
when { context.env == "dev" && resource.sensitivity != "high" }
unless { context.session_depth > 1 };
@id("policy-142")
permit (
  principal is Agent,
  action in [Action::"download", Action::"write", Action::"search", Action::"fetch"],
  resource == Tool::"tool-5"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-143")
forbid (
  principal == Agent::"agent-125",
  action,
  resource in Toolbox::"toolbox-1"
)
unless { principal.active };
@id("policy-144")
permit (
  principal in Team::"team-19",
  action,
  resource
)
when { principal.department == "legal" };
@id("policy-145")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-8"
)
unless { context.session_depth > 2 }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-146")
permit (
  principal,
  action == Action::"execute",
  resource in Toolbox::"toolbox-9"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-147")
permit (
  principal,
  action in [Action::"share", Action::"execute"],
  resource == Tool::"tool-38"
)
when { principal.trust_level >= 1 && resource.cost <= 11 };
@id("policy-148")
permit (
  principal in Team::"team-9",
  action == Action::"list",
  resource == Tool::"tool-50"
)
when { principal.trust_level >= 4 && resource.cost <= 7 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-149")
forbid (
  principal,
  action in [Action::"write", Action::"fetch", Action::"read"],
  resource
)
unless { context.session_depth > 3 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-150")
permit (
  principal == Agent::"agent-109",
  action == Action::"list",
  resource
);
@id("policy-151")
permit (
  principal in Team::"team-18",
  action in [Action::"approve", Action::"share", Action::"invoke"],
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-152")
permit (
  principal == Agent::"agent-86",
  action == Action::"execute",
  resource == Tool::"tool-27"
)
unless { principal.active };
@id("policy-153")
forbid (
  principal == Agent::"agent-6",
  action in [Action::"execute", Action::"search", Action::"invoke"],
  resource is Tool
);
@id("policy-154")
permit (
  principal in Team::"team-9",
  action == Action::"invoke",
  resource in Toolbox::"toolbox-4"
);
@id("policy-155")
permit (
  principal in Team::"team-18",
  action in [Action::"write", Action::"upload", Action::"delete", Action::"fetch"],
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-156")
permit (
  principal,
  action,
  resource
);
@id("policy-157")
permit (
  principal,
  action == Action::"fetch",
  resource
)
when { principal.department == "research" };
@id("policy-158")
permit (
  principal in Team::"team-3",
  action in [Action::"list", Action::"execute", Action::"upload", Action::"fetch"],
  resource == Tool::"tool-10"
);
@id("policy-159")
permit (
  principal in Team::"team-14",
  action == Action::"invoke",
  resource in Toolbox::"toolbox-4"
);
@id("policy-160")
permit (
  principal is Agent,
  action,
  resource in Toolbox::"toolbox-2"
);
@id("policy-161")
forbid (
  principal,
  action == Action::"download",
  resource == Tool::"tool-9"
)
when { context.labels.contains("internal") && principal has owner }
when { context.labels.contains("internal") && principal has owner };
@id("policy-162")
forbid (
  principal,
  action == Action::"share",
  resource
);
@id("policy-163")
permit (
  principal == Agent::"agent-98",
  action,
  resource in Toolbox::"toolbox-6"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-164")
permit (
  principal in Team::"team-10",
  action == Action::"list",
  resource in Toolbox::"toolbox-9"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-165")
permit (
  principal,
  action,
  resource
);
@id("policy-166")
permit (
  principal in Team::"team-6",
  action in [Action::"download", Action::"upload", Action::"execute", Action::"read"],
  resource
);
@id("policy-167")
permit (
  principal,
  action == Action::"write",
  resource
);
@id("policy-168")
permit (
  principal is Agent,
  action == Action::"fetch",
  resource == Tool::"tool-41"
)
when { context.risk_score < 15 }
unless { principal.active };
@id("policy-169")
permit (
  principal,
  action in [Action::"download", Action::"execute"],
  resource == Tool::"tool-41"
)
when { principal.department == "eng" };
@id("policy-170")
permit (
  principal in Team::"team-12",
  action == Action::"execute",
  resource is Tool
);
@id("policy-171")
permit (
  principal in Team::"team-14",
  action == Action::"list",
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-172")
permit (
  principal,
  action == Action::"delete",
  resource in Toolbox::"toolbox-4"
);
@id("policy-173")
permit (
  principal,
  action in [Action::"upload", Action::"download", Action::"execute", Action::"list"],
  resource is Tool
);
@id("policy-174")
permit (
  principal,
  action,
  resource
);
@id("policy-175")
permit (
  principal in Team::"team-19",
  action == Action::"share",
  resource == Tool::"tool-4"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-176")
permit (
  principal,
  action in [Action::"search", Action::"approve"],
  resource in Toolbox::"toolbox-3"
)
when { principal.trust_level >= 1 && resource.cost <= 4 };
@id("policy-177")
permit (
  principal == Agent::"agent-26",
  action in [Action::"download", Action::"approve", Action::"write"],
  resource == Tool::"tool-47"
);
@id("policy-178")
permit (
  principal in Team::"team-6",
  action == Action::"approve",
  resource == Tool::"tool-33"
);
@id("policy-179")
permit (
  principal == Agent::"agent-44",
  action in [Action::"search", Action::"invoke"],
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { context.labels.contains("internal") && principal has owner };
@id("policy-180")
forbid (
  principal,
  action == Action::"list",
  resource in Toolbox::"toolbox-6"
);
@id("policy-181")
permit (
  principal,
  action in [Action::"upload", Action::"fetch", Action::"share"],
  resource == Tool::"tool-18"
)
when { principal.trust_level >= 1 && resource.cost <= 12 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-182")
permit (
  principal,
  action,
  resource
)
when { context.risk_score < 59 };
@id("policy-183")
permit (
  principal == Agent::"agent-18",
  action in [Action::"download", Action::"invoke", Action::"search", Action::"approve"],
  resource is Tool
);
@id("policy-184")
forbid (
  principal,
  action == Action::"write",
  resource == Tool::"tool-42"
);
@id("policy-185")
forbid (
  principal == Agent::"agent-187",
  action == Action::"execute",
  resource == Tool::"tool-18"
)
unless { principal.active }
when { context.risk_score < 48 };
@id("policy-186")
permit (
  principal in Team::"team-15",
  action,
  resource == Tool::"tool-10"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-187")
permit (
  principal == Agent::"agent-5",
  action,
  resource in Toolbox::"toolbox-9"
);
@id("policy-188")
permit (
  principal == Agent::"agent-76",
  action in [Action::"search", Action::"download"],
  resource in Toolbox::"toolbox-4"
);
@id("policy-189")
forbid (
  principal,
  action,
  resource == Tool::"tool-14"
);
@id("policy-190")
permit (
  principal in Team::"team-19",
  action == Action::"delete",
  resource in Toolbox::"toolbox-6"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-191")
forbid (
  principal,
  action == Action::"fetch",
  resource in Toolbox::"toolbox-5"
)
when { resource.name like "se*" && context has approved && context.approved }
unless { principal.active };
@id("policy-192")
permit (
  principal,
  action == Action::"approve",
  resource in Toolbox::"toolbox-5"
)
when { principal.department == "legal" }
when { principal.trust_level >= 2 && resource.cost <= 2 };
@id("policy-193")
permit (
  principal in Team::"team-18",
  action == Action::"invoke",
  resource == Tool::"tool-35"
);
@id("policy-194")
permit (
  principal in Team::"team-14",
  action in [Action::"read", Action::"download", Action::"approve", Action::"search"],
  resource == Tool::"tool-46"
)
when { principal.trust_level >= 1 && resource.cost <= 10 }
when { principal.trust_level >= 5 && resource.cost <= 16 };
@id("policy-195")
permit (
  principal == Agent::"agent-93",
  action in [Action::"approve", Action::"list", Action::"execute"],
  resource is Tool
);
@id("policy-196")
permit (
  principal,
  action == Action::"read",
  resource == Tool::"tool-27"
)
when { context.labels.contains("internal") && principal has owner }
unless { principal.active };
@id("policy-197")
permit (
  principal in Team::"team-20",
  action == Action::"invoke",
  resource
)
when { principal.trust_level >= 1 && resource.cost <= 7 }
when { context.risk_score < 14 };
@id("policy-198")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-5"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-199")
permit (
  principal in Team::"team-10",
  action == Action::"read",
  resource in Toolbox::"toolbox-6"
)
unless { principal.active }
when { context.labels.contains("internal") && principal has owner };
@id("policy-200")
permit (
  principal in Team::"team-1",
  action == Action::"approve",
  resource in Toolbox::"toolbox-8"
);
@id("policy-201")
permit (
  principal is Agent,
  action == Action::"fetch",
  resource
)
when { principal.department == "legal" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-202")
permit (
  principal == Agent::"agent-161",
  action == Action::"list",
  resource in Toolbox::"toolbox-4"
)
when { principal.department == "sales" };
@id("policy-203")
permit (
  principal in Team::"team-17",
  action in [Action::"share", Action::"execute", Action::"approve"],
  resource
)
unless { principal.active }
when { principal.trust_level >= 5 && resource.cost <= 19 };
@id("policy-204")
permit (
  principal == Agent::"agent-15",
  action,
  resource == Tool::"tool-19"
);
@id("policy-205")
forbid (
  principal == Agent::"agent-25",
  action == Action::"invoke",
  resource
);
@id("policy-206")
permit (
  principal == Agent::"agent-99",
  action == Action::"approve",
  resource
);
@id("policy-207")
permit (
  principal is Agent,
  action == Action::"fetch",
  resource in Toolbox::"toolbox-3"
)
when { principal.trust_level >= 2 && resource.cost <= 15 }
unless { context.session_depth > 3 };
@id("policy-208")
permit (
  principal == Agent::"agent-28",
  action in [Action::"fetch", Action::"invoke", Action::"list", Action::"read"],
  resource == Tool::"tool-22"
)
unless { context.session_depth > 1 }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-209")
permit (
  principal in Team::"team-4",
  action,
  resource is Tool
)
unless { context.session_depth > 4 };
@id("policy-210")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-2"
)
when { context.risk_score < 34 }
when { principal.department == "legal" };
@id("policy-211")
permit (
  principal,
  action == Action::"list",
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-212")
permit (
  principal,
  action == Action::"approve",
  resource in Toolbox::"toolbox-8"
)
unless { context.session_depth > 2 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-213")
permit (
  principal,
  action == Action::"fetch",
  resource is Tool
);
@id("policy-214")
permit (
  principal == Agent::"agent-56",
  action in [Action::"invoke", Action::"search"],
  resource
);
@id("policy-215")
permit (
  principal is Agent,
  action == Action::"list",
  resource in Toolbox::"toolbox-5"
);
@id("policy-216")
permit (
  principal == Agent::"agent-152",
  action == Action::"invoke",
  resource == Tool::"tool-35"
)
when { context.risk_score < 38 }
when { principal.department == "research" };
@id("policy-217")
permit (
  principal,
  action,
  resource == Tool::"tool-44"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-218")
permit (
  principal in Team::"team-17",
  action == Action::"write",
  resource
);
@id("policy-219")
forbid (
  principal in Team::"team-19",
  action in [Action::"search", Action::"download"],
  resource == Tool::"tool-24"
)
unless { context.session_depth > 4 }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-220")
permit (
  principal is Agent,
  action in [Action::"invoke", Action::"list"],
  resource in Toolbox::"toolbox-5"
)
unless { principal.active };
@id("policy-221")
permit (
  principal in Team::"team-3",
  action in [Action::"download", Action::"execute", Action::"delete"],
  resource
);
@id("policy-222")
forbid (
  principal == Agent::"agent-28",
  action == Action::"approve",
  resource == Tool::"tool-5"
)
when { principal.trust_level >= 1 && resource.cost <= 20 };
@id("policy-223")
permit (
  principal,
  action,
  resource == Tool::"tool-22"
)
unless { principal.active };
@id("policy-224")
forbid (
  principal,
  action == Action::"delete",
  resource == Tool::"tool-23"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-225")
forbid (
  principal,
  action in [Action::"upload", Action::"download", Action::"approve"],
  resource in Toolbox::"toolbox-3"
)
when { context.risk_score < 62 };
@id("policy-226")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-5"
);
@id("policy-227")
permit (
  principal is Agent,
  action in [Action::"search", Action::"fetch", Action::"execute", Action::"approve"],
  resource in Toolbox::"toolbox-2"
);
@id("policy-228")
permit (
  principal in Team::"team-19",
  action in [Action::"invoke", Action::"upload"],
  resource == Tool::"tool-19"
);
@id("policy-229")
permit (
  principal,
  action in [Action::"share", Action::"execute", Action::"delete"],
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-230")
permit (
  principal,
  action == Action::"invoke",
  resource in Toolbox::"toolbox-7"
);
@id("policy-231")
forbid (
  principal in Team::"team-5",
  action,
  resource == Tool::"tool-28"
);
@id("policy-232")
permit (
  principal,
  action == Action::"approve",
  resource
);
@id("policy-233")
permit (
  principal,
  action == Action::"approve",
  resource is Tool
)
when { context.risk_score < 55 }
when { principal.department == "sales" };
@id("policy-234")
permit (
  principal in Team::"team-9",
  action,
  resource in Toolbox::"toolbox-4"
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-235")
permit (
  principal,
  action == Action::"share",
  resource in Toolbox::"toolbox-3"
);
@id("policy-236")
permit (
  principal == Agent::"agent-189",
  action in [Action::"download", Action::"invoke", Action::"delete", Action::"read"],
  resource == Tool::"tool-13"
)
when { context.env == "prod" && resource.sensitivity != "high" }
unless { principal.active };
@id("policy-237")
permit (
  principal in Team::"team-2",
  action in [Action::"delete", Action::"list", Action::"download", Action::"share"],
  resource
);
@id("policy-238")
forbid (
  principal,
  action in [Action::"delete", Action::"list", Action::"search"],
  resource is Tool
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-239")
permit (
  principal == Agent::"agent-116",
  action in [Action::"approve", Action::"upload", Action::"list", Action::"fetch"],
  resource in Toolbox::"toolbox-9"
)
unless { context.session_depth > 3 };
@id("policy-240")
permit (
  principal in Team::"team-16",
  action,
  resource == Tool::"tool-5"
)
when { context.risk_score < 12 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-241")
permit (
  principal is Agent,
  action in [Action::"approve", Action::"search"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-242")
permit (
  principal == Agent::"agent-36",
  action in [Action::"write", Action::"execute"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-243")
permit (
  principal == Agent::"agent-84",
  action in [Action::"write", Action::"read"],
  resource
)
when { principal.department == "research" };
@id("policy-244")
permit (
  principal in Team::"team-15",
  action in [Action::"download", Action::"fetch"],
  resource is Tool
)
unless { principal.active };
@id("policy-245")
permit (
  principal,
  action,
  resource
)
unless { principal.active };
@id("policy-246")
permit (
  principal in Team::"team-20",
  action == Action::"search",
  resource in Toolbox::"toolbox-8"
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-247")
forbid (
  principal in Team::"team-19",
  action == Action::"download",
  resource
)
when { principal.trust_level >= 4 && resource.cost <= 20 };
@id("policy-248")
permit (
  principal in Team::"team-18",
  action,
  resource
);
@id("policy-249")
permit (
  principal is Agent,
  action in [Action::"invoke", Action::"list", Action::"search"],
  resource
)
unless { principal.active }
unless { principal.active };
@id("policy-250")
permit (
  principal,
  action,
  resource == Tool::"tool-4"
);
@id("policy-251")
permit (
  principal in Team::"team-10",
  action in [Action::"download", Action::"list", Action::"invoke", Action::"delete"],
  resource == Tool::"tool-44"
)
unless { context.session_depth > 3 };
@id("policy-252")
permit (
  principal == Agent::"agent-140",
  action in [Action::"read", Action::"write", Action::"search", Action::"invoke"],
  resource is Tool
)
unless { context.session_depth > 1 };
@id("policy-253")
permit (
  principal == Agent::"agent-22",
  action in [Action::"list", Action::"search", Action::"delete"],
  resource in Toolbox::"toolbox-4"
)
when { context.risk_score < 43 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-254")
permit (
  principal in Team::"team-1",
  action in [Action::"fetch", Action::"delete"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { principal.trust_level >= 3 && resource.cost <= 16 };
@id("policy-255")
permit (
  principal == Agent::"agent-10",
  action in [Action::"invoke", Action::"execute"],
  resource
)
when { principal.department == "research" }
when { principal.department == "eng" };
@id("policy-256")
forbid (
  principal is Agent,
  action,
  resource is Tool
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-257")
forbid (
  principal in Team::"team-12",
  action in [Action::"list", Action::"share", Action::"execute", Action::"write"],
  resource in Toolbox::"toolbox-10"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-258")
permit (
  principal,
  action in [Action::"delete", Action::"upload", Action::"search"],
  resource in Toolbox::"toolbox-2"
)
unless { context.session_depth > 2 };
@id("policy-259")
permit (
  principal == Agent::"agent-166",
  action,
  resource is Tool
)
when { context.risk_score < 24 };
@id("policy-260")
permit (
  principal,
  action == Action::"approve",
  resource == Tool::"tool-15"
)
when { context.risk_score < 33 }
when { principal.department == "ops" };
@id("policy-261")
permit (
  principal,
  action == Action::"execute",
  resource
)
when { principal.trust_level >= 1 && resource.cost <= 5 }
unless { context.session_depth > 1 };
@id("policy-262")
permit (
  principal in Team::"team-11",
  action == Action::"approve",
  resource is Tool
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-263")
permit (
  principal is Agent,
  action in [Action::"delete", Action::"fetch", Action::"list", Action::"share"],
  resource == Tool::"tool-1"
);
@id("policy-264")
permit (
  principal,
  action == Action::"write",
  resource
)
unless { principal.active }
when { principal.trust_level >= 3 && resource.cost <= 3 };
@id("policy-265")
permit (
  principal is Agent,
  action in [Action::"search", Action::"download", Action::"delete", Action::"share"],
  resource
);
@id("policy-266")
permit (
  principal,
  action in [Action::"write", Action::"download", Action::"share", Action::"execute"],
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner }
unless { principal.active };
@id("policy-267")
permit (
  principal is Agent,
  action == Action::"list",
  resource in Toolbox::"toolbox-5"
);
@id("policy-268")
permit (
  principal,
  action == Action::"upload",
  resource == Tool::"tool-42"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-269")
permit (
  principal,
  action == Action::"approve",
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" }
unless { principal.active };
@id("policy-270")
permit (
  principal in Team::"team-11",
  action in [Action::"download", Action::"upload", Action::"fetch"],
  resource
)
when { principal.trust_level >= 1 && resource.cost <= 12 };
@id("policy-271")
forbid (
  principal is Agent,
  action == Action::"write",
  resource is Tool
);
@id("policy-272")
forbid (
  principal is Agent,
  action == Action::"invoke",
  resource in Toolbox::"toolbox-5"
)
when { principal.trust_level >= 5 && resource.cost <= 2 }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-273")
permit (
  principal == Agent::"agent-24",
  action in [Action::"share", Action::"approve", Action::"fetch", Action::"list"],
  resource in Toolbox::"toolbox-1"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-274")
permit (
  principal == Agent::"agent-197",
  action == Action::"upload",
  resource == Tool::"tool-22"
);
@id("policy-275")
permit (
  principal == Agent::"agent-121",
  action in [Action::"download", Action::"delete"],
  resource
)
when { principal.department == "research" }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-276")
forbid (
  principal in Team::"team-6",
  action in [Action::"fetch", Action::"execute", Action::"approve", Action::"read"],
  resource == Tool::"tool-18"
);
@id("policy-277")
permit (
  principal in Team::"team-3",
  action,
  resource
)
when { context.risk_score < 15 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-278")
permit (
  principal in Team::"team-18",
  action in [Action::"write", Action::"delete", Action::"search", Action::"share"],
  resource in Toolbox::"toolbox-4"
)
when { principal.trust_level >= 1 && resource.cost <= 9 };
@id("policy-279")
permit (
  principal in Team::"team-18",
  action == Action::"share",
  resource
)
unless { principal.active }
when { context.risk_score < 42 };
@id("policy-280")
permit (
  principal is Agent,
  action in [Action::"execute", Action::"fetch", Action::"download", Action::"approve"],
  resource in Toolbox::"toolbox-1"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-281")
permit (
  principal == Agent::"agent-94",
  action in [Action::"read", Action::"approve", Action::"delete"],
  resource is Tool
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-282")
permit (
  principal,
  action in [Action::"search", Action::"approve", Action::"write", Action::"read"],
  resource in Toolbox::"toolbox-1"
);
@id("policy-283")
permit (
  principal == Agent::"agent-125",
  action,
  resource
);
@id("policy-284")
permit (
  principal is Agent,
  action in [Action::"write", Action::"read"],
  resource in Toolbox::"toolbox-1"
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { context.risk_score < 46 };
@id("policy-285")
permit (
  principal,
  action in [Action::"approve", Action::"list", Action::"delete"],
  resource in Toolbox::"toolbox-4"
)
when { context.risk_score < 17 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-286")
permit (
  principal is Agent,
  action in [Action::"execute", Action::"search", Action::"fetch", Action::"delete"],
  resource == Tool::"tool-40"
);
@id("policy-287")
permit (
  principal == Agent::"agent-62",
  action == Action::"search",
  resource == Tool::"tool-26"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-288")
permit (
  principal,
  action == Action::"fetch",
  resource
)
when { principal.department == "ops" }
when { principal.department == "legal" };
@id("policy-289")
forbid (
  principal in Team::"team-4",
  action in [Action::"invoke", Action::"share"],
  resource == Tool::"tool-20"
);
@id("policy-290")
permit (
  principal == Agent::"agent-162",
  action in [Action::"download", Action::"execute", Action::"delete", Action::"write"],
  resource
);
@id("policy-291")
permit (
  principal == Agent::"agent-19",
  action == Action::"approve",
  resource == Tool::"tool-42"
);
@id("policy-292")
permit (
  principal in Team::"team-8",
  action == Action::"invoke",
  resource in Toolbox::"toolbox-8"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-293")
forbid (
  principal,
  action,
  resource is Tool
)
when { principal.department == "eng" };
@id("policy-294")
permit (
  principal == Agent::"agent-13",
  action in [Action::"write", Action::"approve", Action::"execute"],
  resource in Toolbox::"toolbox-6"
)
when { principal.trust_level >= 5 && resource.cost <= 5 };
@id("policy-295")
permit (
  principal == Agent::"agent-148",
  action in [Action::"write", Action::"approve"],
  resource is Tool
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-296")
permit (
  principal,
  action,
  resource is Tool
)
when { principal.trust_level >= 1 && resource.cost <= 13 };
@id("policy-297")
forbid (
  principal == Agent::"agent-162",
  action == Action::"read",
  resource == Tool::"tool-9"
)
unless { principal.active };
@id("policy-298")
permit (
  principal in Team::"team-17",
  action in [Action::"share", Action::"search"],
  resource == Tool::"tool-22"
)
when { principal.trust_level >= 5 && resource.cost <= 1 }
when { principal.department == "legal" };
@id("policy-299")
permit (
  principal in Team::"team-16",
  action in [Action::"execute", Action::"download", Action::"delete"],
  resource in Toolbox::"toolbox-2"
);
@id("policy-300")
forbid (
  principal in Team::"team-5",
  action in [Action::"fetch", Action::"list", Action::"download", Action::"invoke"],
  resource is Tool
)
unless { principal.active };
@id("policy-301")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-3"
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-302")
forbid (
  principal in Team::"team-15",
  action,
  resource
);
@id("policy-303")
forbid (
  principal == Agent::"agent-115",
  action,
  resource == Tool::"tool-36"
)
when { context.labels.contains("internal") && principal has owner }
unless { principal.active };
@id("policy-304")
permit (
  principal,
  action in [Action::"list", Action::"share", Action::"write", Action::"delete"],
  resource
)
when { principal.department == "eng" }
when { principal.trust_level >= 4 && resource.cost <= 17 };
@id("policy-305")
permit (
  principal,
  action in [Action::"share", Action::"write", Action::"execute", Action::"invoke"],
  resource == Tool::"tool-42"
);
@id("policy-306")
permit (
  principal in Team::"team-7",
  action == Action::"fetch",
  resource in Toolbox::"toolbox-8"
)
when { principal.trust_level >= 1 && resource.cost <= 20 };
@id("policy-307")
permit (
  principal == Agent::"agent-55",
  action == Action::"delete",
  resource == Tool::"tool-7"
);
@id("policy-308")
permit (
  principal == Agent::"agent-31",
  action == Action::"download",
  resource in Toolbox::"toolbox-6"
);
@id("policy-309")
permit (
  principal == Agent::"agent-192",
  action in [Action::"invoke", Action::"download"],
  resource is Tool
)
when { principal.trust_level >= 5 && resource.cost <= 20 };
@id("policy-310")
forbid (
  principal is Agent,
  action in [Action::"delete", Action::"execute", Action::"invoke", Action::"upload"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
unless { context.session_depth > 3 };
@id("policy-311")
permit (
  principal == Agent::"agent-12",
  action,
  resource
)
when { principal.department == "sales" };
@id("policy-312")
forbid (
  principal is Agent,
  action in [Action::"read", Action::"upload"],
  resource == Tool::"tool-15"
);
@id("policy-313")
permit (
  principal == Agent::"agent-128",
  action in [Action::"download", Action::"fetch"],
  resource
);
@id("policy-314")
permit (
  principal is Agent,
  action,
  resource
)
when { principal.department == "ops" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-315")
permit (
  principal,
  action,
  resource == Tool::"tool-17"
)
when { context.risk_score < 12 };
@id("policy-316")
permit (
  principal == Agent::"agent-192",
  action in [Action::"download", Action::"delete", Action::"read", Action::"search"],
  resource == Tool::"tool-37"
)
when { principal.department == "legal" };
@id("policy-317")
permit (
  principal is Agent,
  action == Action::"invoke",
  resource in Toolbox::"toolbox-3"
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-318")
permit (
  principal,
  action in [Action::"write", Action::"fetch", Action::"read"],
  resource is Tool
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.risk_score < 47 };
@id("policy-319")
forbid (
  principal in Team::"team-6",
  action in [Action::"share", Action::"invoke", Action::"download"],
  resource is Tool
);
@id("policy-320")
forbid (
  principal == Agent::"agent-48",
  action,
  resource in Toolbox::"toolbox-5"
)
when { context.risk_score < 27 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-321")
permit (
  principal == Agent::"agent-19",
  action in [Action::"share", Action::"download", Action::"approve"],
  resource == Tool::"tool-25"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-322")
forbid (
  principal,
  action in [Action::"write", Action::"read", Action::"search"],
  resource
)
when { context.risk_score < 57 }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-323")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-2"
);
@id("policy-324")
permit (
  principal == Agent::"agent-51",
  action == Action::"fetch",
  resource
);
@id("policy-325")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-7"
)
unless { context.session_depth > 1 };
@id("policy-326")
permit (
  principal in Team::"team-4",
  action in [Action::"delete", Action::"fetch"],
  resource in Toolbox::"toolbox-8"
);
@id("policy-327")
permit (
  principal,
  action == Action::"list",
  resource == Tool::"tool-33"
)
when { context.labels.contains("internal") && principal has owner }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-328")
permit (
  principal is Agent,
  action,
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { principal.department == "ops" };
@id("policy-329")
forbid (
  principal in Team::"team-8",
  action == Action::"search",
  resource in Toolbox::"toolbox-9"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-330")
permit (
  principal in Team::"team-16",
  action == Action::"download",
  resource in Toolbox::"toolbox-2"
)
when { context.labels.contains("internal") && principal has owner }
when { context.risk_score < 35 };
@id("policy-331")
permit (
  principal in Team::"team-11",
  action,
  resource in Toolbox::"toolbox-4"
)
unless { context.session_depth > 3 }
unless { context.session_depth > 4 };
@id("policy-332")
permit (
  principal,
  action == Action::"share",
  resource is Tool
);
@id("policy-333")
forbid (
  principal == Agent::"agent-158",
  action in [Action::"execute", Action::"invoke"],
  resource == Tool::"tool-37"
)
unless { principal.active }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-334")
permit (
  principal == Agent::"agent-92",
  action == Action::"search",
  resource == Tool::"tool-28"
)
when { context.labels.contains("internal") && principal has owner }
unless { principal.active };
@id("policy-335")
forbid (
  principal is Agent,
  action in [Action::"fetch", Action::"approve"],
  resource == Tool::"tool-10"
);
@id("policy-336")
permit (
  principal,
  action in [Action::"invoke", Action::"list", Action::"write", Action::"upload"],
  resource in Toolbox::"toolbox-8"
)
when { principal.trust_level >= 3 && resource.cost <= 9 };
@id("policy-337")
forbid (
  principal in Team::"team-19",
  action == Action::"upload",
  resource in Toolbox::"toolbox-8"
)
when { principal.department == "legal" }
unless { principal.active };
@id("policy-338")
permit (
  principal in Team::"team-15",
  action,
  resource == Tool::"tool-14"
);
@id("policy-339")
permit (
  principal in Team::"team-16",
  action == Action::"delete",
  resource in Toolbox::"toolbox-10"
)
when { context.risk_score < 50 }
unless { principal.active };
@id("policy-340")
permit (
  principal == Agent::"agent-113",
  action,
  resource in Toolbox::"toolbox-7"
)
unless { principal.active };
@id("policy-341")
permit (
  principal in Team::"team-14",
  action,
  resource in Toolbox::"toolbox-4"
);
@id("policy-342")
permit (
  principal,
  action in [Action::"write", Action::"approve", Action::"download", Action::"read"],
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner }
unless { principal.active };
@id("policy-343")
permit (
  principal,
  action == Action::"share",
  resource
)
when { principal.department == "eng" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-344")
permit (
  principal in Team::"team-4",
  action in [Action::"search", Action::"list", Action::"fetch"],
  resource in Toolbox::"toolbox-3"
)
unless { principal.active };
@id("policy-345")
permit (
  principal,
  action in [Action::"execute", Action::"download", Action::"delete", Action::"approve"],
  resource
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { context.risk_score < 45 };
@id("policy-346")
permit (
  principal == Agent::"agent-114",
  action == Action::"delete",
  resource in Toolbox::"toolbox-6"
)
when { context.risk_score < 55 }
when { context.risk_score < 30 };
@id("policy-347")
permit (
  principal == Agent::"agent-22",
  action in [Action::"read", Action::"search", Action::"fetch", Action::"approve"],
  resource == Tool::"tool-33"
)
unless { principal.active }
when { context.labels.contains("internal") && principal has owner };
@id("policy-348")
permit (
  principal == Agent::"agent-85",
  action == Action::"list",
  resource == Tool::"tool-42"
)
when { principal.department == "legal" };
@id("policy-349")
permit (
  principal in Team::"team-1",
  action == Action::"write",
  resource == Tool::"tool-42"
)
when { principal.department == "ops" };
@id("policy-350")
forbid (
  principal in Team::"team-10",
  action,
  resource in Toolbox::"toolbox-8"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-351")
forbid (
  principal in Team::"team-4",
  action in [Action::"fetch", Action::"delete"],
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-352")
permit (
  principal == Agent::"agent-85",
  action in [Action::"approve", Action::"delete", Action::"share", Action::"fetch"],
  resource in Toolbox::"toolbox-3"
)
unless { context.session_depth > 2 }
when { principal.department == "sales" };
@id("policy-353")
forbid (
  principal,
  action in [Action::"read", Action::"write", Action::"approve"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
unless { principal.active };
@id("policy-354")
permit (
  principal,
  action in [Action::"read", Action::"execute", Action::"fetch", Action::"invoke"],
  resource
)
when { context.risk_score < 58 };
@id("policy-355")
permit (
  principal,
  action == Action::"invoke",
  resource in Toolbox::"toolbox-1"
)
when { principal.trust_level >= 3 && resource.cost <= 8 };
@id("policy-356")
permit (
  principal == Agent::"agent-152",
  action == Action::"execute",
  resource
);
@id("policy-357")
permit (
  principal in Team::"team-13",
  action == Action::"upload",
  resource in Toolbox::"toolbox-9"
);
@id("policy-358")
permit (
  principal,
  action,
  resource is Tool
);
@id("policy-359")
permit (
  principal in Team::"team-12",
  action == Action::"list",
  resource == Tool::"tool-35"
);
@id("policy-360")
permit (
  principal,
  action in [Action::"approve", Action::"fetch"],
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-361")
permit (
  principal in Team::"team-17",
  action == Action::"search",
  resource
)
when { principal.department == "research" }
when { principal.trust_level >= 4 && resource.cost <= 13 };
@id("policy-362")
permit (
  principal == Agent::"agent-154",
  action in [Action::"read", Action::"execute"],
  resource == Tool::"tool-31"
)
when { principal.trust_level >= 1 && resource.cost <= 5 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-363")
forbid (
  principal == Agent::"agent-151",
  action in [Action::"search", Action::"download", Action::"execute"],
  resource == Tool::"tool-26"
);
@id("policy-364")
permit (
  principal,
  action in [Action::"download", Action::"approve"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-365")
permit (
  principal == Agent::"agent-87",
  action in [Action::"share", Action::"approve"],
  resource
)
when { principal.department == "sales" }
when { principal.department == "legal" };
@id("policy-366")
forbid (
  principal is Agent,
  action == Action::"list",
  resource in Toolbox::"toolbox-6"
)
when { principal.department == "legal" };
@id("policy-367")
permit (
  principal,
  action == Action::"execute",
  resource in Toolbox::"toolbox-5"
)
unless { context.session_depth > 3 };
@id("policy-368")
permit (
  principal,
  action in [Action::"search", Action::"write", Action::"fetch", Action::"download"],
  resource == Tool::"tool-20"
);
@id("policy-369")
forbid (
  principal in Team::"team-18",
  action in [Action::"search", Action::"execute", Action::"delete", Action::"fetch"],
  resource == Tool::"tool-4"
)
when { context.risk_score < 9 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-370")
permit (
  principal in Team::"team-2",
  action in [Action::"execute", Action::"share"],
  resource in Toolbox::"toolbox-10"
)
when { principal.trust_level >= 3 && resource.cost <= 6 };
@id("policy-371")
permit (
  principal,
  action in [Action::"approve", Action::"delete", Action::"read", Action::"invoke"],
  resource in Toolbox::"toolbox-6"
)
when { context.labels.contains("internal") && principal has owner }
when { principal.trust_level >= 2 && resource.cost <= 17 };
@id("policy-372")
permit (
  principal,
  action in [Action::"approve", Action::"execute"],
  resource == Tool::"tool-20"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-373")
permit (
  principal in Team::"team-5",
  action,
  resource
)
unless { context.session_depth > 2 }
when { principal.trust_level >= 4 && resource.cost <= 11 };
@id("policy-374")
permit (
  principal,
  action in [Action::"download", Action::"read", Action::"upload"],
  resource in Toolbox::"toolbox-5"
);
@id("policy-375")
forbid (
  principal is Agent,
  action,
  resource
);
@id("policy-376")
forbid (
  principal in Team::"team-4",
  action == Action::"download",
  resource in Toolbox::"toolbox-10"
);
@id("policy-377")
permit (
  principal in Team::"team-9",
  action in [Action::"share", Action::"execute"],
  resource in Toolbox::"toolbox-8"
)
when { context.risk_score < 61 }
unless { context.session_depth > 1 };
@id("policy-378")
forbid (
  principal,
  action == Action::"download",
  resource == Tool::"tool-4"
)
unless { principal.active }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-379")
permit (
  principal is Agent,
  action == Action::"approve",
  resource in Toolbox::"toolbox-9"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-380")
permit (
  principal is Agent,
  action == Action::"read",
  resource
);
@id("policy-381")
permit (
  principal == Agent::"agent-104",
  action in [Action::"fetch", Action::"list", Action::"upload"],
  resource == Tool::"tool-22"
);
@id("policy-382")
permit (
  principal in Team::"team-14",
  action in [Action::"download", Action::"execute", Action::"upload"],
  resource
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-383")
permit (
  principal == Agent::"agent-193",
  action in [Action::"invoke", Action::"fetch", Action::"delete", Action::"list"],
  resource
);
@id("policy-384")
forbid (
  principal,
  action,
  resource == Tool::"tool-22"
)
unless { principal.active }
when { principal.department == "research" };
@id("policy-385")
permit (
  principal in Team::"team-9",
  action in [Action::"execute", Action::"approve", Action::"upload"],
  resource
);
@id("policy-386")
permit (
  principal,
  action in [Action::"download", Action::"invoke", Action::"search"],
  resource == Tool::"tool-33"
);
@id("policy-387")
permit (
  principal in Team::"team-7",
  action == Action::"list",
  resource
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-388")
forbid (
  principal,
  action == Action::"write",
  resource
)
when { principal.department == "research" }
when { principal.department == "legal" };
@id("policy-389")
forbid (
  principal,
  action,
  resource == Tool::"tool-43"
)
unless { context.session_depth > 1 };
@id("policy-390")
permit (
  principal in Team::"team-5",
  action,
  resource == Tool::"tool-11"
)
unless { context.session_depth > 2 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-391")
permit (
  principal,
  action in [Action::"download", Action::"read"],
  resource
);
@id("policy-392")
forbid (
  principal,
  action == Action::"write",
  resource
)
unless { principal.active }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-393")
permit (
  principal is Agent,
  action in [Action::"search", Action::"invoke", Action::"delete"],
  resource is Tool
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-394")
permit (
  principal is Agent,
  action == Action::"download",
  resource in Toolbox::"toolbox-6"
)
when { context.risk_score < 45 }
when { context.risk_score < 6 };
@id("policy-395")
permit (
  principal in Team::"team-19",
  action in [Action::"upload", Action::"fetch"],
  resource == Tool::"tool-2"
);
@id("policy-396")
permit (
  principal == Agent::"agent-50",
  action in [Action::"delete", Action::"download", Action::"list"],
  resource is Tool
)
when { principal.trust_level >= 1 && resource.cost <= 9 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-397")
permit (
  principal in Team::"team-19",
  action in [Action::"write", Action::"share", Action::"download"],
  resource
)
unless { context.session_depth > 4 }
unless { context.session_depth > 1 };
@id("policy-398")
forbid (
  principal in Team::"team-16",
  action == Action::"search",
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-399")
permit (
  principal,
  action in [Action::"approve", Action::"delete", Action::"invoke", Action::"execute"],
  resource in Toolbox::"toolbox-9"
);
@id("policy-400")
permit (
  principal == Agent::"agent-71",
  action == Action::"write",
  resource in Toolbox::"toolbox-2"
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { principal.trust_level >= 3 && resource.cost <= 8 };
@id("policy-401")
permit (
  principal,
  action == Action::"execute",
  resource
);
@id("policy-402")
permit (
  principal == Agent::"agent-121",
  action == Action::"fetch",
  resource in Toolbox::"toolbox-7"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-403")
permit (
  principal == Agent::"agent-107",
  action == Action::"approve",
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
unless { context.session_depth > 3 };
@id("policy-404")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-5"
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { context.risk_score < 33 };
@id("policy-405")
permit (
  principal,
  action in [Action::"delete", Action::"share", Action::"download", Action::"write"],
  resource
);
@id("policy-406")
permit (
  principal,
  action in [Action::"delete", Action::"share", Action::"read"],
  resource in Toolbox::"toolbox-7"
)
when { context.risk_score < 26 }
unless { principal.active };
@id("policy-407")
forbid (
  principal in Team::"team-7",
  action in [Action::"fetch", Action::"invoke"],
  resource == Tool::"tool-9"
)
unless { principal.active };
@id("policy-408")
permit (
  principal,
  action,
  resource
)
unless { principal.active };
@id("policy-409")
forbid (
  principal == Agent::"agent-61",
  action == Action::"write",
  resource is Tool
)
when { principal.trust_level >= 5 && resource.cost <= 19 };
@id("policy-410")
permit (
  principal,
  action == Action::"search",
  resource == Tool::"tool-3"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-411")
permit (
  principal == Agent::"agent-61",
  action in [Action::"list", Action::"write"],
  resource
);
@id("policy-412")
permit (
  principal == Agent::"agent-138",
  action == Action::"read",
  resource in Toolbox::"toolbox-1"
);
@id("policy-413")
permit (
  principal == Agent::"agent-96",
  action == Action::"list",
  resource in Toolbox::"toolbox-10"
)
when { principal.trust_level >= 5 && resource.cost <= 12 }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-414")
permit (
  principal == Agent::"agent-190",
  action in [Action::"list", Action::"upload", Action::"delete"],
  resource
)
unless { context.session_depth > 1 }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-415")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-10"
)
when { context.risk_score < 10 };
@id("policy-416")
permit (
  principal,
  action in [Action::"search", Action::"write", Action::"list"],
  resource in Toolbox::"toolbox-2"
)
when { context.risk_score < 25 }
when { principal.trust_level >= 5 && resource.cost <= 4 };
@id("policy-417")
permit (
  principal in Team::"team-18",
  action in [Action::"write", Action::"search", Action::"read", Action::"execute"],
  resource == Tool::"tool-39"
)
when { resource.name like "se*" && context has approved && context.approved }
unless { context.session_depth > 4 };
@id("policy-418")
permit (
  principal == Agent::"agent-139",
  action in [Action::"share", Action::"invoke", Action::"upload"],
  resource is Tool
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-419")
forbid (
  principal == Agent::"agent-13",
  action == Action::"execute",
  resource is Tool
);
@id("policy-420")
permit (
  principal in Team::"team-16",
  action in [Action::"write", Action::"delete", Action::"invoke", Action::"upload"],
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-421")
permit (
  principal in Team::"team-16",
  action == Action::"write",
  resource == Tool::"tool-49"
);
@id("policy-422")
forbid (
  principal == Agent::"agent-5",
  action in [Action::"write", Action::"list"],
  resource in Toolbox::"toolbox-3"
)
when { principal.trust_level >= 2 && resource.cost <= 5 };
@id("policy-423")
permit (
  principal == Agent::"agent-161",
  action in [Action::"read", Action::"delete", Action::"approve", Action::"download"],
  resource == Tool::"tool-20"
);
@id("policy-424")
permit (
  principal in Team::"team-17",
  action == Action::"search",
  resource
);
@id("policy-425")
permit (
  principal in Team::"team-7",
  action,
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-426")
permit (
  principal,
  action == Action::"fetch",
  resource
);
@id("policy-427")
permit (
  principal in Team::"team-3",
  action,
  resource
)
when { principal.department == "ops" };
@id("policy-428")
permit (
  principal == Agent::"agent-112",
  action in [Action::"list", Action::"read"],
  resource == Tool::"tool-15"
)
unless { principal.active }
when { principal.trust_level >= 5 && resource.cost <= 15 };
@id("policy-429")
forbid (
  principal is Agent,
  action == Action::"invoke",
  resource is Tool
)
when { principal.department == "ops" };
@id("policy-430")
permit (
  principal == Agent::"agent-7",
  action,
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-431")
permit (
  principal,
  action in [Action::"read", Action::"approve", Action::"share"],
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-432")
permit (
  principal in Team::"team-17",
  action in [Action::"search", Action::"execute"],
  resource == Tool::"tool-31"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.labels.contains("internal") && principal has owner };
@id("policy-433")
forbid (
  principal == Agent::"agent-113",
  action in [Action::"download", Action::"write"],
  resource == Tool::"tool-8"
);
@id("policy-434")
permit (
  principal,
  action in [Action::"approve", Action::"read", Action::"delete"],
  resource
);
@id("policy-435")
permit (
  principal,
  action,
  resource
);
@id("policy-436")
permit (
  principal == Agent::"agent-84",
  action in [Action::"search", Action::"delete"],
  resource == Tool::"tool-14"
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-437")
permit (
  principal in Team::"team-2",
  action == Action::"search",
  resource is Tool
)
unless { context.session_depth > 4 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-438")
permit (
  principal,
  action in [Action::"list", Action::"write", Action::"delete"],
  resource is Tool
);
@id("policy-439")
permit (
  principal == Agent::"agent-40",
  action,
  resource == Tool::"tool-49"
)
when { principal.trust_level >= 2 && resource.cost <= 16 }
when { principal.trust_level >= 3 && resource.cost <= 11 };
@id("policy-440")
permit (
  principal is Agent,
  action == Action::"upload",
  resource is Tool
);
@id("policy-441")
permit (
  principal is Agent,
  action in [Action::"search", Action::"delete", Action::"read"],
  resource in Toolbox::"toolbox-4"
)
unless { principal.active }
when { principal.trust_level >= 1 && resource.cost <= 3 };
@id("policy-442")
forbid (
  principal,
  action in [Action::"execute", Action::"list"],
  resource == Tool::"tool-48"
);
@id("policy-443")
forbid (
  principal is Agent,
  action in [Action::"approve", Action::"download"],
  resource in Toolbox::"toolbox-4"
)
unless { principal.active }
when { context.labels.contains("internal") && principal has owner };
@id("policy-444")
permit (
  principal == Agent::"agent-133",
  action,
  resource == Tool::"tool-4"
);
@id("policy-445")
permit (
  principal in Team::"team-17",
  action,
  resource in Toolbox::"toolbox-7"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-446")
permit (
  principal == Agent::"agent-166",
  action,
  resource in Toolbox::"toolbox-6"
)
when { context.risk_score < 14 };
@id("policy-447")
permit (
  principal == Agent::"agent-44",
  action in [Action::"delete", Action::"list", Action::"share"],
  resource
)
when { principal.department == "research" };
@id("policy-448")
permit (
  principal == Agent::"agent-89",
  action == Action::"write",
  resource == Tool::"tool-48"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-449")
permit (
  principal,
  action == Action::"write",
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-450")
permit (
  principal == Agent::"agent-151",
  action,
  resource in Toolbox::"toolbox-1"
)
unless { context.session_depth > 2 }
when { principal.department == "research" };
@id("policy-451")
permit (
  principal,
  action == Action::"fetch",
  resource == Tool::"tool-43"
);
@id("policy-452")
permit (
  principal is Agent,
  action == Action::"write",
  resource in Toolbox::"toolbox-8"
);
@id("policy-453")
forbid (
  principal in Team::"team-2",
  action in [Action::"approve", Action::"share", Action::"fetch"],
  resource in Toolbox::"toolbox-8"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.labels.contains("internal") && principal has owner };
@id("policy-454")
permit (
  principal is Agent,
  action == Action::"invoke",
  resource in Toolbox::"toolbox-10"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-455")
permit (
  principal == Agent::"agent-70",
  action,
  resource == Tool::"tool-49"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-456")
permit (
  principal,
  action == Action::"upload",
  resource is Tool
);
@id("policy-457")
permit (
  principal,
  action in [Action::"fetch", Action::"download"],
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-458")
permit (
  principal == Agent::"agent-97",
  action,
  resource
)
unless { context.session_depth > 4 };
@id("policy-459")
forbid (
  principal,
  action in [Action::"approve", Action::"read", Action::"list", Action::"share"],
  resource in Toolbox::"toolbox-2"
)
unless { context.session_depth > 4 }
when { context.risk_score < 28 };
@id("policy-460")
permit (
  principal,
  action in [Action::"write", Action::"execute"],
  resource
)
unless { context.session_depth > 1 };
@id("policy-461")
permit (
  principal == Agent::"agent-91",
  action == Action::"fetch",
  resource
)
when { context.risk_score < 42 }
when { principal.department == "legal" };
@id("policy-462")
forbid (
  principal,
  action == Action::"approve",
  resource is Tool
)
unless { context.session_depth > 4 };
@id("policy-463")
permit (
  principal is Agent,
  action == Action::"read",
  resource == Tool::"tool-16"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-464")
permit (
  principal in Team::"team-6",
  action in [Action::"delete", Action::"search", Action::"read", Action::"list"],
  resource
);
@id("policy-465")
permit (
  principal == Agent::"agent-191",
  action == Action::"list",
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-466")
forbid (
  principal,
  action in [Action::"delete", Action::"search", Action::"fetch", Action::"invoke"],
  resource == Tool::"tool-1"
)
when { principal.department == "eng" }
unless { context.session_depth > 2 };
@id("policy-467")
permit (
  principal in Team::"team-10",
  action in [Action::"approve", Action::"write"],
  resource in Toolbox::"toolbox-8"
)
unless { context.session_depth > 1 }
when { context.risk_score < 47 };
@id("policy-468")
forbid (
  principal in Team::"team-18",
  action in [Action::"delete", Action::"read"],
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-469")
permit (
  principal is Agent,
  action in [Action::"read", Action::"download"],
  resource == Tool::"tool-29"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-470")
permit (
  principal == Agent::"agent-148",
  action in [Action::"download", Action::"read", Action::"share", Action::"upload"],
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-471")
permit (
  principal,
  action == Action::"download",
  resource is Tool
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-472")
permit (
  principal in Team::"team-5",
  action,
  resource in Toolbox::"toolbox-1"
)
when { context.risk_score < 54 }
when { context.risk_score < 56 };
@id("policy-473")
permit (
  principal == Agent::"agent-58",
  action in [Action::"read", Action::"execute", Action::"list", Action::"upload"],
  resource in Toolbox::"toolbox-4"
);
@id("policy-474")
permit (
  principal,
  action in [Action::"approve", Action::"search", Action::"share"],
  resource is Tool
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { context.risk_score < 59 };
@id("policy-475")
forbid (
  principal,
  action in [Action::"fetch", Action::"share", Action::"invoke"],
  resource
)
when { context.risk_score < 8 };
@id("policy-476")
permit (
  principal,
  action == Action::"upload",
  resource in Toolbox::"toolbox-4"
);
@id("policy-477")
forbid (
  principal == Agent::"agent-195",
  action == Action::"share",
  resource in Toolbox::"toolbox-6"
);
@id("policy-478")
permit (
  principal is Agent,
  action == Action::"share",
  resource == Tool::"tool-21"
)
unless { principal.active }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-479")
permit (
  principal in Team::"team-1",
  action,
  resource == Tool::"tool-8"
)
when { context.env == "dev" && resource.sensitivity != "high" }
unless { principal.active };
@id("policy-480")
permit (
  principal in Team::"team-10",
  action in [Action::"read", Action::"upload", Action::"search", Action::"download"],
  resource == Tool::"tool-39"
)
when { resource.name like "se*" && context has approved && context.approved }
unless { principal.active };
@id("policy-481")
permit (
  principal in Team::"team-10",
  action,
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-482")
forbid (
  principal,
  action == Action::"share",
  resource == Tool::"tool-32"
)
when { context.risk_score < 53 };
@id("policy-483")
permit (
  principal,
  action == Action::"fetch",
  resource in Toolbox::"toolbox-7"
)
when { context.risk_score < 35 };
@id("policy-484")
forbid (
  principal in Team::"team-1",
  action == Action::"execute",
  resource in Toolbox::"toolbox-8"
)
unless { principal.active };
@id("policy-485")
permit (
  principal in Team::"team-9",
  action == Action::"share",
  resource in Toolbox::"toolbox-10"
);
@id("policy-486")
permit (
  principal == Agent::"agent-30",
  action == Action::"upload",
  resource in Toolbox::"toolbox-4"
);
@id("policy-487")
forbid (
  principal in Team::"team-9",
  action,
  resource in Toolbox::"toolbox-10"
)
unless { principal.active }
when { context.labels.contains("internal") && principal has owner };
@id("policy-488")
forbid (
  principal == Agent::"agent-3",
  action,
  resource
)
when { context.risk_score < 19 }
unless { context.session_depth > 1 };
@id("policy-489")
forbid (
  principal == Agent::"agent-6",
  action,
  resource == Tool::"tool-12"
);
@id("policy-490")
permit (
  principal in Team::"team-20",
  action == Action::"search",
  resource
)
when { principal.department == "eng" };
@id("policy-491")
permit (
  principal,
  action,
  resource is Tool
)
when { principal.department == "research" };
@id("policy-492")
permit (
  principal == Agent::"agent-192",
  action in [Action::"download", Action::"search"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { principal.trust_level >= 1 && resource.cost <= 15 };
@id("policy-493")
permit (
  principal is Agent,
  action == Action::"write",
  resource == Tool::"tool-1"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-494")
permit (
  principal is Agent,
  action in [Action::"share", Action::"search", Action::"approve", Action::"write"],
  resource == Tool::"tool-35"
);
@id("policy-495")
permit (
  principal,
  action == Action::"write",
  resource == Tool::"tool-43"
)
when { principal.department == "sales" }
when { principal.trust_level >= 3 && resource.cost <= 17 };
@id("policy-496")
permit (
  principal == Agent::"agent-61",
  action in [Action::"download", Action::"fetch"],
  resource == Tool::"tool-39"
)
unless { context.session_depth > 3 };
@id("policy-497")
permit (
  principal,
  action == Action::"delete",
  resource == Tool::"tool-10"
)
when { principal.trust_level >= 5 && resource.cost <= 17 };
@id("policy-498")
permit (
  principal == Agent::"agent-115",
  action,
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
unless { context.session_depth > 1 };
@id("policy-499")
permit (
  principal == Agent::"agent-17",
  action == Action::"write",
  resource == Tool::"tool-28"
)
unless { principal.active }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-500")
permit (
  principal in Team::"team-1",
  action in [Action::"invoke", Action::"read"],
  resource in Toolbox::"toolbox-1"
)
when { context.risk_score < 50 && principal.trust_level >= 2 };
@id("policy-501")
forbid (
  principal in Team::"team-17",
  action,
  resource == Tool::"tool-4"
)
when { principal.department == "ops" };
@id("policy-502")
forbid (
  principal,
  action,
  resource
)
when { context.risk_score < 57 }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-503")
permit (
  principal == Agent::"agent-51",
  action,
  resource == Tool::"tool-42"
)
when { principal.trust_level >= 1 && resource.cost <= 11 };
@id("policy-504")
permit (
  principal is Agent,
  action == Action::"write",
  resource
)
unless { context.session_depth > 2 }
unless { principal.active };
@id("policy-505")
permit (
  principal,
  action == Action::"upload",
  resource in Toolbox::"toolbox-3"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.risk_score < 38 };
@id("policy-506")
permit (
  principal in Team::"team-14",
  action in [Action::"share", Action::"approve"],
  resource in Toolbox::"toolbox-5"
);
@id("policy-507")
permit (
  principal == Agent::"agent-101",
  action in [Action::"download", Action::"upload"],
  resource
)
unless { principal.active }
when { principal.trust_level >= 4 && resource.cost <= 8 };
@id("policy-508")
permit (
  principal in Team::"team-4",
  action == Action::"share",
  resource in Toolbox::"toolbox-2"
)
unless { principal.active };
@id("policy-509")
permit (
  principal == Agent::"agent-50",
  action,
  resource in Toolbox::"toolbox-3"
)
when { principal.department == "legal" }
when { context.risk_score < 58 };
@id("policy-510")
permit (
  principal,
  action == Action::"execute",
  resource in Toolbox::"toolbox-9"
);
@id("policy-511")
permit (
  principal is Agent,
  action == Action::"share",
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-512")
permit (
  principal,
  action == Action::"read",
  resource in Toolbox::"toolbox-4"
)
unless { context.session_depth > 3 };
@id("policy-513")
forbid (
  principal == Agent::"agent-22",
  action == Action::"write",
  resource == Tool::"tool-23"
)
when { context.risk_score < 29 }
unless { context.session_depth > 4 };
@id("policy-514")
permit (
  principal == Agent::"agent-16",
  action == Action::"invoke",
  resource == Tool::"tool-21"
)
when { principal.department == "legal" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-515")
permit (
  principal == Agent::"agent-30",
  action,
  resource is Tool
);
@id("policy-516")
permit (
  principal,
  action == Action::"fetch",
  resource in Toolbox::"toolbox-5"
)
when { principal.department == "legal" };
@id("policy-517")
permit (
  principal in Team::"team-15",
  action == Action::"download",
  resource
)
when { context.labels.contains("internal") && principal has owner }
unless { context.session_depth > 2 };
@id("policy-518")
permit (
  principal,
  action == Action::"share",
  resource == Tool::"tool-4"
)
when { principal.department == "research" }
when { principal.trust_level >= 2 && resource.cost <= 15 };
@id("policy-519")
forbid (
  principal,
  action,
  resource == Tool::"tool-40"
)
when { principal.trust_level >= 3 && resource.cost <= 1 }
unless { context.session_depth > 3 };
@id("policy-520")
forbid (
  principal == Agent::"agent-41",
  action == Action::"list",
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-521")
forbid (
  principal is Agent,
  action == Action::"approve",
  resource == Tool::"tool-2"
)
when { principal.trust_level >= 3 && resource.cost <= 11 }
when { principal.trust_level >= 4 && resource.cost <= 9 };
@id("policy-522")
permit (
  principal,
  action in [Action::"search", Action::"list", Action::"share"],
  resource is Tool
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-523")
forbid (
  principal,
  action,
  resource
);
@id("policy-524")
permit (
  principal,
  action == Action::"write",
  resource
);
@id("policy-525")
permit (
  principal,
  action,
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-526")
forbid (
  principal,
  action == Action::"download",
  resource in Toolbox::"toolbox-6"
)
when { context.labels.contains("internal") && principal has owner }
unless { principal.active };
@id("policy-527")
permit (
  principal,
  action,
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.labels.contains("internal") && principal has owner };
@id("policy-528")
permit (
  principal,
  action in [Action::"fetch", Action::"read"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-529")
permit (
  principal in Team::"team-4",
  action in [Action::"execute", Action::"fetch"],
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-530")
forbid (
  principal == Agent::"agent-43",
  action in [Action::"list", Action::"download", Action::"invoke"],
  resource == Tool::"tool-42"
)
when { context.labels.contains("internal") && principal has owner }
when { principal.department == "sales" };
@id("policy-531")
permit (
  principal == Agent::"agent-2",
  action == Action::"invoke",
  resource in Toolbox::"toolbox-8"
)
unless { context.session_depth > 1 }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-532")
permit (
  principal is Agent,
  action in [Action::"read", Action::"invoke"],
  resource in Toolbox::"toolbox-8"
)
when { context.risk_score < 34 }
unless { context.session_depth > 1 };
@id("policy-533")
permit (
  principal in Team::"team-6",
  action == Action::"execute",
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-534")
permit (
  principal in Team::"team-11",
  action in [Action::"list", Action::"upload"],
  resource in Toolbox::"toolbox-10"
);
@id("policy-535")
permit (
  principal in Team::"team-19",
  action in [Action::"write", Action::"execute", Action::"invoke"],
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { principal.department == "sales" };
@id("policy-536")
permit (
  principal in Team::"team-20",
  action in [Action::"approve", Action::"delete"],
  resource
)
when { principal.department == "legal" };
@id("policy-537")
permit (
  principal is Agent,
  action in [Action::"delete", Action::"approve", Action::"execute"],
  resource in Toolbox::"toolbox-10"
);
@id("policy-538")
permit (
  principal,
  action == Action::"share",
  resource
)
when { principal.department == "eng" }
when { context.risk_score < 17 };
@id("policy-539")
permit (
  principal in Team::"team-19",
  action == Action::"share",
  resource
)
when { context.risk_score < 6 };
@id("policy-540")
forbid (
  principal,
  action,
  resource in Toolbox::"toolbox-8"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-541")
permit (
  principal is Agent,
  action in [Action::"delete", Action::"read", Action::"download", Action::"upload"],
  resource == Tool::"tool-48"
)
when { principal.trust_level >= 3 && resource.cost <= 12 };
@id("policy-542")
permit (
  principal is Agent,
  action in [Action::"execute", Action::"fetch", Action::"delete"],
  resource in Toolbox::"toolbox-8"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.labels.contains("internal") && principal has owner };
@id("policy-543")
permit (
  principal in Team::"team-1",
  action == Action::"write",
  resource == Tool::"tool-45"
);
@id("policy-544")
permit (
  principal == Agent::"agent-114",
  action,
  resource == Tool::"tool-8"
)
when { principal.trust_level >= 1 && resource.cost <= 13 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-545")
permit (
  principal,
  action in [Action::"invoke", Action::"approve", Action::"fetch", Action::"read"],
  resource == Tool::"tool-33"
)
when { principal.department == "sales" };
@id("policy-546")
permit (
  principal in Team::"team-15",
  action in [Action::"delete", Action::"upload"],
  resource in Toolbox::"toolbox-9"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-547")
permit (
  principal in Team::"team-7",
  action in [Action::"read", Action::"delete", Action::"search"],
  resource
)
unless { principal.active };
@id("policy-548")
permit (
  principal in Team::"team-13",
  action == Action::"invoke",
  resource == Tool::"tool-9"
)
when { context.labels.contains("internal") && principal has owner }
when { context.risk_score < 45 };
@id("policy-549")
permit (
  principal == Agent::"agent-94",
  action in [Action::"share", Action::"download"],
  resource is Tool
);
@id("policy-550")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-1"
);
@id("policy-551")
permit (
  principal,
  action,
  resource == Tool::"tool-42"
)
unless { context.session_depth > 3 }
unless { principal.active };
@id("policy-552")
forbid (
  principal in Team::"team-18",
  action == Action::"approve",
  resource == Tool::"tool-30"
);
@id("policy-553")
permit (
  principal,
  action in [Action::"fetch", Action::"delete", Action::"upload"],
  resource in Toolbox::"toolbox-2"
)
unless { context.session_depth > 1 };
@id("policy-554")
forbid (
  principal in Team::"team-4",
  action in [Action::"upload", Action::"execute", Action::"download", Action::"approve"],
  resource
);
@id("policy-555")
permit (
  principal == Agent::"agent-84",
  action in [Action::"list", Action::"share", Action::"fetch"],
  resource in Toolbox::"toolbox-9"
);
@id("policy-556")
permit (
  principal is Agent,
  action == Action::"list",
  resource
)
unless { context.session_depth > 4 };
@id("policy-557")
permit (
  principal in Team::"team-2",
  action == Action::"upload",
  resource
)
unless { context.session_depth > 4 }
when { context.risk_score < 63 };
@id("policy-558")
permit (
  principal == Agent::"agent-37",
  action in [Action::"invoke", Action::"approve", Action::"list"],
  resource == Tool::"tool-43"
)
when { context.risk_score < 32 };
@id("policy-559")
permit (
  principal in Team::"team-9",
  action == Action::"fetch",
  resource in Toolbox::"toolbox-9"
)
when { context.risk_score < 30 };
@id("policy-560")
permit (
  principal == Agent::"agent-49",
  action in [Action::"execute", Action::"download", Action::"delete"],
  resource in Toolbox::"toolbox-4"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-561")
permit (
  principal in Team::"team-20",
  action in [Action::"invoke", Action::"approve", Action::"download"],
  resource in Toolbox::"toolbox-6"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-562")
permit (
  principal,
  action in [Action::"delete", Action::"share", Action::"read"],
  resource in Toolbox::"toolbox-9"
)
when { context.labels.contains("internal") && principal has owner }
when { context.labels.contains("internal") && principal has owner };
@id("policy-563")
forbid (
  principal in Team::"team-19",
  action in [Action::"list", Action::"delete", Action::"search", Action::"share"],
  resource
)
when { context.risk_score < 37 };
@id("policy-564")
permit (
  principal == Agent::"agent-126",
  action in [Action::"approve", Action::"list", Action::"invoke"],
  resource in Toolbox::"toolbox-6"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-565")
permit (
  principal == Agent::"agent-92",
  action == Action::"upload",
  resource == Tool::"tool-11"
)
when { principal.department == "ops" };
@id("policy-566")
forbid (
  principal == Agent::"agent-88",
  action == Action::"download",
  resource in Toolbox::"toolbox-9"
)
when { principal.department == "eng" };
@id("policy-567")
forbid (
  principal == Agent::"agent-152",
  action in [Action::"share", Action::"invoke", Action::"read"],
  resource == Tool::"tool-31"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-568")
permit (
  principal,
  action in [Action::"download", Action::"fetch"],
  resource
);
@id("policy-569")
permit (
  principal == Agent::"agent-134",
  action == Action::"read",
  resource
);
@id("policy-570")
permit (
  principal,
  action in [Action::"execute", Action::"upload", Action::"invoke"],
  resource in Toolbox::"toolbox-10"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-571")
permit (
  principal == Agent::"agent-110",
  action in [Action::"read", Action::"delete"],
  resource
);
@id("policy-572")
permit (
  principal in Team::"team-9",
  action,
  resource in Toolbox::"toolbox-9"
)
when { principal.trust_level >= 5 && resource.cost <= 15 };
@id("policy-573")
permit (
  principal is Agent,
  action,
  resource in Toolbox::"toolbox-2"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-574")
permit (
  principal in Team::"team-4",
  action == Action::"list",
  resource == Tool::"tool-18"
);
@id("policy-575")
forbid (
  principal == Agent::"agent-33",
  action == Action::"execute",
  resource in Toolbox::"toolbox-7"
)
unless { context.session_depth > 3 };
@id("policy-576")
permit (
  principal,
  action in [Action::"share", Action::"write", Action::"upload"],
  resource is Tool
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.risk_score < 54 };
@id("policy-577")
forbid (
  principal in Team::"team-7",
  action == Action::"invoke",
  resource in Toolbox::"toolbox-3"
)
when { context.labels.contains("internal") && principal has owner }
unless { context.session_depth > 3 };
@id("policy-578")
permit (
  principal,
  action in [Action::"search", Action::"write", Action::"read"],
  resource == Tool::"tool-44"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-579")
forbid (
  principal == Agent::"agent-134",
  action,
  resource in Toolbox::"toolbox-10"
)
unless { principal.active }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-580")
permit (
  principal in Team::"team-12",
  action in [Action::"search", Action::"download", Action::"share"],
  resource == Tool::"tool-38"
)
when { principal.trust_level >= 3 && resource.cost <= 9 }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-581")
permit (
  principal in Team::"team-20",
  action in [Action::"search", Action::"share", Action::"read", Action::"execute"],
  resource == Tool::"tool-19"
);
@id("policy-582")
forbid (
  principal == Agent::"agent-147",
  action == Action::"upload",
  resource
);
@id("policy-583")
permit (
  principal in Team::"team-9",
  action == Action::"read",
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-584")
permit (
  principal in Team::"team-2",
  action in [Action::"delete", Action::"fetch"],
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { context.labels.contains("internal") && principal has owner };
@id("policy-585")
forbid (
  principal == Agent::"agent-108",
  action in [Action::"execute", Action::"approve", Action::"fetch"],
  resource is Tool
)
when { context.risk_score < 50 };
@id("policy-586")
permit (
  principal in Team::"team-1",
  action in [Action::"fetch", Action::"list"],
  resource in Toolbox::"toolbox-7"
);
@id("policy-587")
permit (
  principal,
  action,
  resource
)
when { principal.trust_level >= 3 && resource.cost <= 13 };
@id("policy-588")
permit (
  principal == Agent::"agent-176",
  action in [Action::"search", Action::"invoke"],
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner }
when { principal.department == "research" };
@id("policy-589")
permit (
  principal is Agent,
  action,
  resource in Toolbox::"toolbox-2"
)
when { context.risk_score < 53 };
@id("policy-590")
permit (
  principal,
  action == Action::"read",
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-591")
permit (
  principal is Agent,
  action == Action::"list",
  resource in Toolbox::"toolbox-7"
);
@id("policy-592")
forbid (
  principal == Agent::"agent-4",
  action == Action::"search",
  resource in Toolbox::"toolbox-9"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-593")
permit (
  principal in Team::"team-2",
  action == Action::"share",
  resource == Tool::"tool-49"
);
@id("policy-594")
permit (
  principal in Team::"team-9",
  action,
  resource == Tool::"tool-23"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-595")
permit (
  principal,
  action == Action::"approve",
  resource
);
@id("policy-596")
permit (
  principal in Team::"team-10",
  action == Action::"upload",
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-597")
permit (
  principal in Team::"team-20",
  action == Action::"fetch",
  resource == Tool::"tool-4"
)
when { context.env == "staging" && resource.sensitivity != "high" }
unless { principal.active };
@id("policy-598")
forbid (
  principal == Agent::"agent-8",
  action == Action::"list",
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-599")
permit (
  principal in Team::"team-12",
  action in [Action::"read", Action::"upload", Action::"delete"],
  resource == Tool::"tool-17"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-600")
permit (
  principal,
  action in [Action::"delete", Action::"fetch", Action::"upload", Action::"execute"],
  resource == Tool::"tool-24"
)
unless { principal.active };
@id("policy-601")
permit (
  principal,
  action in [Action::"execute", Action::"upload"],
  resource == Tool::"tool-13"
);
@id("policy-602")
permit (
  principal is Agent,
  action,
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-603")
forbid (
  principal == Agent::"agent-129",
  action in [Action::"write", Action::"invoke"],
  resource
);
@id("policy-604")
permit (
  principal in Team::"team-1",
  action,
  resource == Tool::"tool-42"
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { principal.department == "research" };
@id("policy-605")
permit (
  principal in Team::"team-4",
  action == Action::"fetch",
  resource == Tool::"tool-10"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-606")
permit (
  principal is Agent,
  action == Action::"delete",
  resource is Tool
);
@id("policy-607")
permit (
  principal in Team::"team-18",
  action in [Action::"search", Action::"download", Action::"list"],
  resource in Toolbox::"toolbox-5"
);
@id("policy-608")
permit (
  principal,
  action in [Action::"list", Action::"download", Action::"invoke", Action::"search"],
  resource in Toolbox::"toolbox-4"
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-609")
permit (
  principal,
  action in [Action::"execute", Action::"download", Action::"share"],
  resource in Toolbox::"toolbox-5"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-610")
permit (
  principal,
  action,
  resource is Tool
)
unless { context.session_depth > 4 }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-611")
permit (
  principal,
  action in [Action::"upload", Action::"search", Action::"list"],
  resource == Tool::"tool-15"
);
@id("policy-612")
permit (
  principal,
  action in [Action::"approve", Action::"execute"],
  resource is Tool
);
@id("policy-613")
permit (
  principal in Team::"team-7",
  action == Action::"download",
  resource == Tool::"tool-29"
);
@id("policy-614")
permit (
  principal,
  action in [Action::"upload", Action::"approve", Action::"execute", Action::"list"],
  resource
);
@id("policy-615")
forbid (
  principal is Agent,
  action == Action::"execute",
  resource is Tool
);
@id("policy-616")
permit (
  principal == Agent::"agent-57",
  action == Action::"invoke",
  resource == Tool::"tool-4"
);
@id("policy-617")
permit (
  principal,
  action == Action::"list",
  resource in Toolbox::"toolbox-10"
);
@id("policy-618")
permit (
  principal in Team::"team-5",
  action in [Action::"invoke", Action::"read", Action::"execute"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.risk_score < 40 };
@id("policy-619")
permit (
  principal is Agent,
  action,
  resource in Toolbox::"toolbox-6"
)
when { resource.name like "se*" && context has approved && context.approved }
unless { context.session_depth > 1 };
@id("policy-620")
permit (
  principal in Team::"team-17",
  action == Action::"search",
  resource == Tool::"tool-14"
)
when { context.risk_score < 63 }
when { principal.trust_level >= 4 && resource.cost <= 13 };
@id("policy-621")
permit (
  principal == Agent::"agent-189",
  action,
  resource in Toolbox::"toolbox-9"
)
when { resource.name like "se*" && context has approved && context.approved }
unless { principal.active };
@id("policy-622")
permit (
  principal in Team::"team-7",
  action == Action::"execute",
  resource in Toolbox::"toolbox-9"
)
when { principal.department == "legal" };
@id("policy-623")
permit (
  principal == Agent::"agent-162",
  action in [Action::"delete", Action::"fetch"],
  resource in Toolbox::"toolbox-7"
)
when { principal.department == "legal" }
unless { principal.active };
@id("policy-624")
permit (
  principal,
  action == Action::"search",
  resource in Toolbox::"toolbox-2"
);
@id("policy-625")
permit (
  principal,
  action in [Action::"read", Action::"delete"],
  resource in Toolbox::"toolbox-3"
);
@id("policy-626")
forbid (
  principal is Agent,
  action == Action::"download",
  resource
)
unless { principal.active };
@id("policy-627")
permit (
  principal,
  action == Action::"share",
  resource == Tool::"tool-25"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-628")
permit (
  principal == Agent::"agent-3",
  action == Action::"list",
  resource == Tool::"tool-32"
)
unless { principal.active }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-629")
permit (
  principal is Agent,
  action in [Action::"download", Action::"execute", Action::"search", Action::"fetch"],
  resource
)
unless { principal.active };
@id("policy-630")
forbid (
  principal is Agent,
  action == Action::"invoke",
  resource in Toolbox::"toolbox-5"
)
when { principal.trust_level >= 3 && resource.cost <= 7 }
when { principal.department == "ops" };
@id("policy-631")
permit (
  principal in Team::"team-20",
  action == Action::"write",
  resource == Tool::"tool-10"
);
@id("policy-632")
permit (
  principal in Team::"team-12",
  action in [Action::"fetch", Action::"write", Action::"download"],
  resource == Tool::"tool-50"
);
@id("policy-633")
permit (
  principal == Agent::"agent-147",
  action == Action::"approve",
  resource is Tool
);
@id("policy-634")
permit (
  principal is Agent,
  action,
  resource in Toolbox::"toolbox-3"
);
@id("policy-635")
permit (
  principal == Agent::"agent-138",
  action == Action::"download",
  resource in Toolbox::"toolbox-9"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-636")
permit (
  principal,
  action == Action::"approve",
  resource in Toolbox::"toolbox-5"
);
@id("policy-637")
forbid (
  principal is Agent,
  action == Action::"invoke",
  resource in Toolbox::"toolbox-3"
)
when { resource.name like "se*" && context has approved && context.approved }
when { principal.department == "ops" };
@id("policy-638")
permit (
  principal,
  action in [Action::"delete", Action::"read"],
  resource in Toolbox::"toolbox-3"
)
when { principal.department == "legal" }
when { principal.trust_level >= 3 && resource.cost <= 13 };
@id("policy-639")
permit (
  principal == Agent::"agent-74",
  action in [Action::"delete", Action::"download", Action::"list"],
  resource
);
@id("policy-640")
permit (
  principal in Team::"team-20",
  action in [Action::"search", Action::"approve", Action::"list", Action::"invoke"],
  resource == Tool::"tool-6"
);
@id("policy-641")
forbid (
  principal in Team::"team-19",
  action in [Action::"read", Action::"list", Action::"share"],
  resource == Tool::"tool-20"
);
@id("policy-642")
forbid (
  principal == Agent::"agent-12",
  action in [Action::"delete", Action::"download"],
  resource == Tool::"tool-5"
)
unless { context.session_depth > 2 }
unless { context.session_depth > 1 };
@id("policy-643")
permit (
  principal,
  action in [Action::"execute", Action::"write", Action::"fetch"],
  resource
)
when { context.risk_score < 48 };
@id("policy-644")
permit (
  principal == Agent::"agent-188",
  action in [Action::"list", Action::"upload"],
  resource is Tool
)
unless { principal.active };
@id("policy-645")
forbid (
  principal,
  action == Action::"execute",
  resource
)
when { context.risk_score < 24 }
when { principal.department == "sales" };
@id("policy-646")
permit (
  principal in Team::"team-2",
  action == Action::"search",
  resource is Tool
)
when { context.risk_score < 9 };
@id("policy-647")
permit (
  principal,
  action == Action::"download",
  resource
);
@id("policy-648")
permit (
  principal == Agent::"agent-66",
  action == Action::"share",
  resource == Tool::"tool-15"
);
@id("policy-649")
forbid (
  principal in Team::"team-16",
  action == Action::"search",
  resource in Toolbox::"toolbox-6"
)
when { principal.department == "legal" }
unless { context.session_depth > 2 };
@id("policy-650")
forbid (
  principal,
  action,
  resource
)
unless { principal.active };
@id("policy-651")
forbid (
  principal == Agent::"agent-166",
  action == Action::"share",
  resource
)
when { principal.trust_level >= 2 && resource.cost <= 16 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-652")
permit (
  principal in Team::"team-10",
  action,
  resource in Toolbox::"toolbox-8"
)
unless { context.session_depth > 3 };
@id("policy-653")
permit (
  principal in Team::"team-17",
  action == Action::"execute",
  resource
)
when { principal.trust_level >= 5 && resource.cost <= 14 };
@id("policy-654")
permit (
  principal,
  action,
  resource == Tool::"tool-4"
)
when { context.labels.contains("internal") && principal has owner }
when { context.labels.contains("internal") && principal has owner };
@id("policy-655")
permit (
  principal == Agent::"agent-172",
  action == Action::"download",
  resource is Tool
);
@id("policy-656")
permit (
  principal in Team::"team-12",
  action in [Action::"upload", Action::"delete", Action::"download"],
  resource
);
@id("policy-657")
permit (
  principal in Team::"team-16",
  action in [Action::"read", Action::"search"],
  resource
)
when { principal.department == "ops" };
@id("policy-658")
permit (
  principal == Agent::"agent-96",
  action == Action::"search",
  resource in Toolbox::"toolbox-10"
);
@id("policy-659")
permit (
  principal is Agent,
  action == Action::"delete",
  resource == Tool::"tool-50"
);
@id("policy-660")
forbid (
  principal == Agent::"agent-182",
  action == Action::"list",
  resource in Toolbox::"toolbox-6"
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { principal.department == "research" };
@id("policy-661")
permit (
  principal,
  action in [Action::"delete", Action::"fetch"],
  resource in Toolbox::"toolbox-10"
)
when { principal.trust_level >= 3 && resource.cost <= 3 }
when { principal.department == "legal" };
@id("policy-662")
permit (
  principal,
  action == Action::"list",
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-663")
permit (
  principal in Team::"team-6",
  action,
  resource in Toolbox::"toolbox-8"
)
unless { context.session_depth > 2 }
when { principal.department == "sales" };
@id("policy-664")
permit (
  principal is Agent,
  action,
  resource in Toolbox::"toolbox-2"
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-665")
forbid (
  principal == Agent::"agent-84",
  action in [Action::"fetch", Action::"invoke", Action::"search", Action::"execute"],
  resource
)
unless { context.session_depth > 2 }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-666")
permit (
  principal,
  action in [Action::"search", Action::"share", Action::"list", Action::"download"],
  resource
)
unless { principal.active }
when { principal.trust_level >= 2 && resource.cost <= 18 };
@id("policy-667")
forbid (
  principal,
  action == Action::"invoke",
  resource in Toolbox::"toolbox-9"
)
when { context.risk_score < 27 }
unless { context.session_depth > 1 };
@id("policy-668")
permit (
  principal,
  action in [Action::"fetch", Action::"search", Action::"write", Action::"list"],
  resource in Toolbox::"toolbox-7"
)
when { context.labels.contains("internal") && principal has owner }
unless { principal.active };
@id("policy-669")
forbid (
  principal == Agent::"agent-194",
  action == Action::"search",
  resource in Toolbox::"toolbox-10"
);
@id("policy-670")
permit (
  principal in Team::"team-7",
  action in [Action::"list", Action::"search", Action::"read"],
  resource == Tool::"tool-11"
)
unless { principal.active };
@id("policy-671")
permit (
  principal in Team::"team-8",
  action == Action::"list",
  resource == Tool::"tool-24"
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-672")
permit (
  principal,
  action == Action::"invoke",
  resource
);
@id("policy-673")
forbid (
  principal in Team::"team-9",
  action in [Action::"download", Action::"upload", Action::"invoke"],
  resource
);
@id("policy-674")
forbid (
  principal == Agent::"agent-168",
  action in [Action::"share", Action::"read"],
  resource
)
when { principal.department == "eng" };
@id("policy-675")
permit (
  principal,
  action in [Action::"read", Action::"search"],
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-676")
permit (
  principal in Team::"team-16",
  action == Action::"invoke",
  resource == Tool::"tool-12"
);
@id("policy-677")
permit (
  principal is Agent,
  action in [Action::"write", Action::"search", Action::"upload", Action::"read"],
  resource in Toolbox::"toolbox-5"
)
when { context.labels.contains("internal") && principal has owner }
when { context.risk_score < 62 };
@id("policy-678")
permit (
  principal == Agent::"agent-53",
  action == Action::"invoke",
  resource
)
when { principal.department == "legal" }
when { principal.trust_level >= 5 && resource.cost <= 12 };
@id("policy-679")
permit (
  principal in Team::"team-4",
  action == Action::"delete",
  resource
);
@id("policy-680")
permit (
  principal == Agent::"agent-146",
  action == Action::"fetch",
  resource is Tool
);
@id("policy-681")
permit (
  principal == Agent::"agent-12",
  action == Action::"read",
  resource in Toolbox::"toolbox-3"
)
when { principal.department == "legal" };
@id("policy-682")
permit (
  principal,
  action,
  resource == Tool::"tool-40"
)
when { context.risk_score < 49 }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-683")
permit (
  principal in Team::"team-14",
  action == Action::"download",
  resource
);
@id("policy-684")
permit (
  principal,
  action in [Action::"fetch", Action::"read", Action::"list", Action::"approve"],
  resource
);
@id("policy-685")
permit (
  principal,
  action in [Action::"fetch", Action::"read", Action::"approve", Action::"list"],
  resource in Toolbox::"toolbox-10"
);
@id("policy-686")
permit (
  principal in Team::"team-11",
  action in [Action::"invoke", Action::"delete", Action::"list", Action::"read"],
  resource is Tool
)
when { principal.trust_level >= 2 && resource.cost <= 4 };
@id("policy-687")
permit (
  principal is Agent,
  action,
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-688")
permit (
  principal == Agent::"agent-74",
  action == Action::"execute",
  resource in Toolbox::"toolbox-8"
)
when { principal.department == "research" };
@id("policy-689")
forbid (
  principal in Team::"team-10",
  action,
  resource == Tool::"tool-44"
);
@id("policy-690")
permit (
  principal is Agent,
  action in [Action::"list", Action::"download"],
  resource in Toolbox::"toolbox-2"
)
unless { principal.active };
@id("policy-691")
permit (
  principal,
  action in [Action::"approve", Action::"write"],
  resource == Tool::"tool-16"
);
@id("policy-692")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-8"
)
when { principal.trust_level >= 4 && resource.cost <= 19 };
@id("policy-693")
permit (
  principal,
  action in [Action::"download", Action::"share", Action::"read"],
  resource
)
unless { principal.active }
unless { context.session_depth > 4 };
@id("policy-694")
forbid (
  principal is Agent,
  action in [Action::"read", Action::"list", Action::"download", Action::"share"],
  resource == Tool::"tool-38"
)
unless { principal.active }
when { context.labels.contains("internal") && principal has owner };
@id("policy-695")
permit (
  principal in Team::"team-12",
  action,
  resource == Tool::"tool-41"
)
when { resource.name like "se*" && context has approved && context.approved }
unless { context.session_depth > 3 };
@id("policy-696")
permit (
  principal,
  action,
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-697")
forbid (
  principal in Team::"team-12",
  action == Action::"download",
  resource in Toolbox::"toolbox-1"
);
@id("policy-698")
forbid (
  principal == Agent::"agent-165",
  action == Action::"read",
  resource
);
@id("policy-699")
forbid (
  principal == Agent::"agent-120",
  action,
  resource
);
@id("policy-700")
permit (
  principal in Team::"team-3",
  action in [Action::"download", Action::"delete"],
  resource == Tool::"tool-2"
)
unless { principal.active };
@id("policy-701")
permit (
  principal in Team::"team-18",
  action,
  resource in Toolbox::"toolbox-10"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-702")
permit (
  principal == Agent::"agent-67",
  action in [Action::"approve", Action::"share"],
  resource == Tool::"tool-48"
);
@id("policy-703")
permit (
  principal,
  action in [Action::"invoke", Action::"read", Action::"upload"],
  resource is Tool
);
@id("policy-704")
permit (
  principal,
  action in [Action::"read", Action::"download", Action::"list"],
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-705")
forbid (
  principal is Agent,
  action in [Action::"write", Action::"invoke", Action::"download"],
  resource is Tool
)
when { principal.trust_level >= 5 && resource.cost <= 12 }
unless { context.session_depth > 3 };
@id("policy-706")
permit (
  principal,
  action in [Action::"read", Action::"share"],
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-707")
forbid (
  principal in Team::"team-5",
  action,
  resource
)
unless { principal.active }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-708")
permit (
  principal in Team::"team-17",
  action == Action::"read",
  resource in Toolbox::"toolbox-4"
)
unless { principal.active }
unless { context.session_depth > 2 };
@id("policy-709")
permit (
  principal is Agent,
  action == Action::"list",
  resource == Tool::"tool-5"
)
unless { principal.active };
@id("policy-710")
permit (
  principal in Team::"team-8",
  action in [Action::"download", Action::"share", Action::"invoke", Action::"upload"],
  resource in Toolbox::"toolbox-2"
)
when { context.env == "staging" && resource.sensitivity != "high" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-711")
permit (
  principal,
  action in [Action::"approve", Action::"fetch", Action::"download", Action::"delete"],
  resource is Tool
);
@id("policy-712")
forbid (
  principal is Agent,
  action in [Action::"share", Action::"read", Action::"execute", Action::"search"],
  resource == Tool::"tool-29"
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-713")
permit (
  principal,
  action in [Action::"list", Action::"share"],
  resource in Toolbox::"toolbox-7"
);
@id("policy-714")
permit (
  principal == Agent::"agent-108",
  action == Action::"approve",
  resource
);
@id("policy-715")
permit (
  principal is Agent,
  action,
  resource == Tool::"tool-45"
);
@id("policy-716")
permit (
  principal,
  action == Action::"execute",
  resource
);
@id("policy-717")
permit (
  principal,
  action == Action::"list",
  resource in Toolbox::"toolbox-10"
)
when { principal.trust_level >= 3 && resource.cost <= 5 };
@id("policy-718")
permit (
  principal in Team::"team-4",
  action in [Action::"execute", Action::"search", Action::"share", Action::"read"],
  resource
)
when { context.risk_score < 17 };
@id("policy-719")
permit (
  principal in Team::"team-8",
  action,
  resource in Toolbox::"toolbox-3"
)
unless { principal.active };
@id("policy-720")
permit (
  principal in Team::"team-15",
  action in [Action::"execute", Action::"write", Action::"list"],
  resource
)
when { principal.department == "legal" };
@id("policy-721")
forbid (
  principal in Team::"team-2",
  action in [Action::"approve", Action::"download"],
  resource
);
@id("policy-722")
forbid (
  principal == Agent::"agent-108",
  action in [Action::"share", Action::"approve", Action::"delete"],
  resource in Toolbox::"toolbox-6"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-723")
forbid (
  principal,
  action in [Action::"share", Action::"invoke"],
  resource
)
when { principal.department == "eng" }
when { context.risk_score < 59 };
@id("policy-724")
permit (
  principal in Team::"team-3",
  action == Action::"approve",
  resource
);
@id("policy-725")
permit (
  principal,
  action in [Action::"invoke", Action::"share", Action::"fetch", Action::"search"],
  resource in Toolbox::"toolbox-7"
);
@id("policy-726")
permit (
  principal == Agent::"agent-156",
  action == Action::"list",
  resource
);
@id("policy-727")
permit (
  principal == Agent::"agent-24",
  action == Action::"search",
  resource == Tool::"tool-38"
);
@id("policy-728")
permit (
  principal == Agent::"agent-163",
  action == Action::"download",
  resource == Tool::"tool-32"
);
@id("policy-729")
permit (
  principal in Team::"team-10",
  action in [Action::"approve", Action::"download"],
  resource
)
when { context.risk_score < 57 }
when { context.risk_score < 23 };
@id("policy-730")
forbid (
  principal in Team::"team-4",
  action,
  resource == Tool::"tool-32"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-731")
forbid (
  principal == Agent::"agent-162",
  action in [Action::"read", Action::"write", Action::"search"],
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-732")
permit (
  principal in Team::"team-9",
  action in [Action::"invoke", Action::"approve", Action::"delete", Action::"search"],
  resource is Tool
)
unless { context.session_depth > 3 }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-733")
permit (
  principal == Agent::"agent-4",
  action in [Action::"list", Action::"fetch", Action::"delete"],
  resource
)
when { principal.department == "sales" };
@id("policy-734")
permit (
  principal == Agent::"agent-95",
  action in [Action::"upload", Action::"invoke"],
  resource == Tool::"tool-21"
)
when { principal.department == "research" };
@id("policy-735")
permit (
  principal == Agent::"agent-83",
  action,
  resource
);
@id("policy-736")
forbid (
  principal in Team::"team-2",
  action == Action::"read",
  resource == Tool::"tool-42"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-737")
permit (
  principal,
  action == Action::"invoke",
  resource in Toolbox::"toolbox-10"
)
when { principal.trust_level >= 5 && resource.cost <= 15 }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-738")
permit (
  principal is Agent,
  action in [Action::"download", Action::"invoke", Action::"read", Action::"share"],
  resource in Toolbox::"toolbox-10"
)
when { context.risk_score < 55 }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-739")
permit (
  principal == Agent::"agent-95",
  action == Action::"approve",
  resource in Toolbox::"toolbox-4"
);
@id("policy-740")
permit (
  principal is Agent,
  action == Action::"delete",
  resource in Toolbox::"toolbox-2"
);
@id("policy-741")
permit (
  principal in Team::"team-18",
  action in [Action::"share", Action::"delete", Action::"fetch", Action::"approve"],
  resource == Tool::"tool-48"
);
@id("policy-742")
permit (
  principal == Agent::"agent-57",
  action in [Action::"invoke", Action::"share", Action::"delete", Action::"read"],
  resource == Tool::"tool-49"
)
unless { principal.active }
when { context.risk_score < 15 };
@id("policy-743")
permit (
  principal,
  action,
  resource
);
@id("policy-744")
permit (
  principal is Agent,
  action == Action::"upload",
  resource
);
@id("policy-745")
permit (
  principal == Agent::"agent-33",
  action == Action::"download",
  resource is Tool
)
when { principal.trust_level >= 4 && resource.cost <= 18 };
@id("policy-746")
permit (
  principal in Team::"team-11",
  action in [Action::"approve", Action::"download", Action::"write"],
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-747")
permit (
  principal,
  action,
  resource is Tool
)
when { context.risk_score < 48 }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-748")
permit (
  principal in Team::"team-18",
  action == Action::"search",
  resource is Tool
)
when { principal.department == "legal" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-749")
forbid (
  principal in Team::"team-8",
  action,
  resource is Tool
);
@id("policy-750")
permit (
  principal is Agent,
  action,
  resource == Tool::"tool-11"
)
unless { principal.active };
@id("policy-751")
permit (
  principal == Agent::"agent-132",
  action in [Action::"execute", Action::"delete", Action::"read", Action::"share"],
  resource is Tool
);
@id("policy-752")
permit (
  principal in Team::"team-15",
  action in [Action::"share", Action::"download", Action::"write"],
  resource == Tool::"tool-34"
);
@id("policy-753")
permit (
  principal == Agent::"agent-1",
  action == Action::"upload",
  resource in Toolbox::"toolbox-4"
);
@id("policy-754")
permit (
  principal in Team::"team-7",
  action in [Action::"list", Action::"delete", Action::"write"],
  resource == Tool::"tool-8"
)
when { principal.department == "legal" }
unless { context.session_depth > 1 };
@id("policy-755")
forbid (
  principal == Agent::"agent-82",
  action in [Action::"fetch", Action::"share", Action::"upload", Action::"invoke"],
  resource == Tool::"tool-38"
)
unless { context.session_depth > 3 };
@id("policy-756")
permit (
  principal in Team::"team-2",
  action in [Action::"upload", Action::"fetch", Action::"delete", Action::"approve"],
  resource
);
@id("policy-757")
forbid (
  principal in Team::"team-16",
  action in [Action::"share", Action::"list", Action::"download"],
  resource == Tool::"tool-7"
);
@id("policy-758")
forbid (
  principal == Agent::"agent-57",
  action == Action::"execute",
  resource is Tool
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-759")
forbid (
  principal,
  action == Action::"fetch",
  resource in Toolbox::"toolbox-10"
)
when { principal.department == "legal" }
unless { principal.active };
@id("policy-760")
permit (
  principal == Agent::"agent-141",
  action in [Action::"approve", Action::"fetch"],
  resource in Toolbox::"toolbox-7"
)
unless { context.session_depth > 4 };
@id("policy-761")
permit (
  principal in Team::"team-10",
  action in [Action::"invoke", Action::"upload", Action::"read"],
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-762")
permit (
  principal,
  action in [Action::"delete", Action::"fetch", Action::"execute"],
  resource == Tool::"tool-34"
)
when { principal.trust_level >= 4 && resource.cost <= 16 }
when { context.risk_score < 42 };
@id("policy-763")
permit (
  principal in Team::"team-14",
  action in [Action::"approve", Action::"search", Action::"invoke", Action::"execute"],
  resource == Tool::"tool-16"
);
@id("policy-764")
permit (
  principal == Agent::"agent-67",
  action,
  resource in Toolbox::"toolbox-7"
);
@id("policy-765")
permit (
  principal in Team::"team-11",
  action,
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-766")
permit (
  principal,
  action == Action::"write",
  resource in Toolbox::"toolbox-7"
);
@id("policy-767")
permit (
  principal,
  action,
  resource
);
@id("policy-768")
permit (
  principal,
  action == Action::"invoke",
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-769")
permit (
  principal,
  action in [Action::"download", Action::"upload", Action::"execute"],
  resource in Toolbox::"toolbox-8"
)
when { principal.department == "legal" };
@id("policy-770")
permit (
  principal in Team::"team-4",
  action,
  resource in Toolbox::"toolbox-9"
);
@id("policy-771")
permit (
  principal == Agent::"agent-144",
  action,
  resource
)
when { context.risk_score < 26 };
@id("policy-772")
permit (
  principal in Team::"team-9",
  action == Action::"delete",
  resource is Tool
)
when { principal.trust_level >= 4 && resource.cost <= 20 };
@id("policy-773")
forbid (
  principal in Team::"team-13",
  action == Action::"delete",
  resource == Tool::"tool-36"
)
when { context.labels.contains("internal") && principal has owner }
unless { principal.active };
@id("policy-774")
permit (
  principal,
  action == Action::"approve",
  resource in Toolbox::"toolbox-7"
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-775")
permit (
  principal == Agent::"agent-81",
  action in [Action::"search", Action::"fetch", Action::"download", Action::"invoke"],
  resource in Toolbox::"toolbox-4"
)
unless { principal.active }
when { principal.department == "ops" };
@id("policy-776")
permit (
  principal,
  action in [Action::"read", Action::"invoke", Action::"share"],
  resource
);
@id("policy-777")
forbid (
  principal == Agent::"agent-84",
  action == Action::"delete",
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-778")
forbid (
  principal == Agent::"agent-152",
  action in [Action::"execute", Action::"share", Action::"approve", Action::"delete"],
  resource == Tool::"tool-24"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-779")
permit (
  principal == Agent::"agent-172",
  action == Action::"write",
  resource == Tool::"tool-43"
)
unless { principal.active }
when { principal.department == "research" };
@id("policy-780")
permit (
  principal is Agent,
  action in [Action::"write", Action::"upload", Action::"download", Action::"approve"],
  resource == Tool::"tool-24"
)
unless { principal.active }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-781")
permit (
  principal == Agent::"agent-161",
  action == Action::"fetch",
  resource is Tool
);
@id("policy-782")
permit (
  principal,
  action == Action::"upload",
  resource in Toolbox::"toolbox-10"
)
when { resource.name like "se*" && context has approved && context.approved }
when { principal.trust_level >= 1 && resource.cost <= 14 };
@id("policy-783")
permit (
  principal in Team::"team-3",
  action in [Action::"write", Action::"delete"],
  resource in Toolbox::"toolbox-6"
)
when { principal.department == "ops" };
@id("policy-784")
permit (
  principal is Agent,
  action == Action::"upload",
  resource
)
when { context.risk_score < 24 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-785")
permit (
  principal in Team::"team-20",
  action == Action::"invoke",
  resource in Toolbox::"toolbox-3"
)
when { principal.trust_level >= 2 && resource.cost <= 14 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-786")
permit (
  principal,
  action == Action::"write",
  resource == Tool::"tool-37"
);
@id("policy-787")
permit (
  principal,
  action in [Action::"fetch", Action::"upload", Action::"delete"],
  resource is Tool
)
when { context.env == "dev" && resource.sensitivity != "high" }
unless { context.session_depth > 4 };
@id("policy-788")
permit (
  principal == Agent::"agent-135",
  action == Action::"read",
  resource == Tool::"tool-23"
)
unless { context.session_depth > 2 };
@id("policy-789")
forbid (
  principal == Agent::"agent-78",
  action in [Action::"list", Action::"execute"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-790")
permit (
  principal in Team::"team-11",
  action in [Action::"invoke", Action::"search"],
  resource
);
@id("policy-791")
permit (
  principal in Team::"team-4",
  action,
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-792")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-9"
)
when { resource.name like "se*" && context has approved && context.approved }
when { principal.department == "legal" };
@id("policy-793")
permit (
  principal == Agent::"agent-27",
  action == Action::"download",
  resource in Toolbox::"toolbox-8"
)
when { principal.department == "legal" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-794")
permit (
  principal,
  action == Action::"share",
  resource in Toolbox::"toolbox-1"
)
unless { context.session_depth > 2 };
@id("policy-795")
permit (
  principal == Agent::"agent-189",
  action,
  resource
)
when { context.risk_score < 18 }
when { context.risk_score < 42 };
@id("policy-796")
permit (
  principal is Agent,
  action in [Action::"invoke", Action::"approve"],
  resource
)
unless { principal.active }
when { context.labels.contains("internal") && principal has owner };
@id("policy-797")
permit (
  principal == Agent::"agent-71",
  action == Action::"share",
  resource == Tool::"tool-45"
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-798")
permit (
  principal is Agent,
  action in [Action::"invoke", Action::"list", Action::"delete"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { principal.department == "research" };
@id("policy-799")
permit (
  principal,
  action == Action::"fetch",
  resource is Tool
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-800")
permit (
  principal in Team::"team-16",
  action in [Action::"share", Action::"invoke", Action::"fetch", Action::"delete"],
  resource
);
@id("policy-801")
permit (
  principal == Agent::"agent-85",
  action in [Action::"upload", Action::"share"],
  resource
);
@id("policy-802")
permit (
  principal is Agent,
  action,
  resource
)
unless { principal.active };
@id("policy-803")
permit (
  principal == Agent::"agent-197",
  action in [Action::"download", Action::"upload"],
  resource
)
when { principal.trust_level >= 3 && resource.cost <= 4 };
@id("policy-804")
permit (
  principal is Agent,
  action == Action::"upload",
  resource == Tool::"tool-11"
);
@id("policy-805")
permit (
  principal in Team::"team-11",
  action == Action::"approve",
  resource == Tool::"tool-1"
);
@id("policy-806")
permit (
  principal,
  action == Action::"execute",
  resource in Toolbox::"toolbox-9"
)
when { context.risk_score < 59 };
@id("policy-807")
permit (
  principal in Team::"team-6",
  action == Action::"read",
  resource
)
unless { principal.active }
when { principal.department == "ops" };
@id("policy-808")
permit (
  principal in Team::"team-1",
  action == Action::"download",
  resource in Toolbox::"toolbox-6"
)
when { principal.trust_level >= 1 && resource.cost <= 1 };
@id("policy-809")
permit (
  principal in Team::"team-1",
  action in [Action::"share", Action::"delete", Action::"download", Action::"fetch"],
  resource
)
unless { context.session_depth > 1 };
@id("policy-810")
permit (
  principal in Team::"team-5",
  action,
  resource in Toolbox::"toolbox-1"
)
when { principal.department == "eng" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-811")
permit (
  principal == Agent::"agent-26",
  action == Action::"invoke",
  resource == Tool::"tool-28"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-812")
forbid (
  principal in Team::"team-3",
  action in [Action::"share", Action::"execute"],
  resource == Tool::"tool-44"
);
@id("policy-813")
permit (
  principal in Team::"team-9",
  action == Action::"search",
  resource in Toolbox::"toolbox-2"
)
unless { principal.active };
@id("policy-814")
forbid (
  principal,
  action in [Action::"share", Action::"upload"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-815")
permit (
  principal is Agent,
  action,
  resource
)
when { principal.department == "eng" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-816")
forbid (
  principal == Agent::"agent-103",
  action,
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-817")
permit (
  principal in Team::"team-3",
  action == Action::"read",
  resource in Toolbox::"toolbox-1"
);
@id("policy-818")
permit (
  principal in Team::"team-5",
  action in [Action::"list", Action::"write", Action::"download"],
  resource
);
@id("policy-819")
permit (
  principal == Agent::"agent-58",
  action,
  resource
)
when { principal.department == "research" };
@id("policy-820")
permit (
  principal is Agent,
  action == Action::"fetch",
  resource == Tool::"tool-13"
)
unless { context.session_depth > 1 }
when { principal.department == "research" };
@id("policy-821")
permit (
  principal,
  action == Action::"upload",
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-822")
permit (
  principal in Team::"team-7",
  action in [Action::"read", Action::"share", Action::"search"],
  resource
)
unless { context.session_depth > 2 };
@id("policy-823")
permit (
  principal in Team::"team-5",
  action == Action::"invoke",
  resource
)
when { principal.trust_level >= 1 && resource.cost <= 17 };
@id("policy-824")
permit (
  principal == Agent::"agent-37",
  action == Action::"list",
  resource in Toolbox::"toolbox-5"
)
unless { principal.active }
when { principal.trust_level >= 4 && resource.cost <= 3 };
@id("policy-825")
permit (
  principal == Agent::"agent-98",
  action == Action::"upload",
  resource == Tool::"tool-44"
)
when { principal.trust_level >= 1 && resource.cost <= 17 };
@id("policy-826")
permit (
  principal == Agent::"agent-3",
  action == Action::"invoke",
  resource
);
@id("policy-827")
forbid (
  principal == Agent::"agent-24",
  action,
  resource
)
when { principal.department == "legal" };
@id("policy-828")
permit (
  principal is Agent,
  action,
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { principal.trust_level >= 1 && resource.cost <= 6 };
@id("policy-829")
permit (
  principal,
  action,
  resource is Tool
)
unless { principal.active }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-830")
forbid (
  principal,
  action,
  resource in Toolbox::"toolbox-6"
);
@id("policy-831")
forbid (
  principal in Team::"team-14",
  action == Action::"search",
  resource
)
when { principal.department == "eng" }
unless { principal.active };
@id("policy-832")
permit (
  principal in Team::"team-11",
  action in [Action::"fetch", Action::"approve", Action::"execute"],
  resource
)
unless { principal.active };
@id("policy-833")
permit (
  principal in Team::"team-13",
  action in [Action::"share", Action::"execute"],
  resource == Tool::"tool-30"
)
when { principal.trust_level >= 5 && resource.cost <= 11 }
when { principal.department == "eng" };
@id("policy-834")
permit (
  principal,
  action == Action::"execute",
  resource == Tool::"tool-22"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.risk_score < 36 };
@id("policy-835")
permit (
  principal in Team::"team-19",
  action,
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-836")
permit (
  principal == Agent::"agent-187",
  action,
  resource in Toolbox::"toolbox-10"
);
@id("policy-837")
permit (
  principal,
  action in [Action::"upload", Action::"invoke", Action::"download"],
  resource in Toolbox::"toolbox-5"
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-838")
permit (
  principal in Team::"team-20",
  action,
  resource is Tool
)
when { principal.department == "eng" };
@id("policy-839")
permit (
  principal is Agent,
  action in [Action::"invoke", Action::"delete", Action::"share", Action::"search"],
  resource is Tool
)
unless { context.session_depth > 3 };
@id("policy-840")
permit (
  principal,
  action == Action::"share",
  resource
)
when { context.risk_score < 33 };
@id("policy-841")
permit (
  principal == Agent::"agent-150",
  action == Action::"fetch",
  resource in Toolbox::"toolbox-6"
);
@id("policy-842")
permit (
  principal,
  action == Action::"upload",
  resource is Tool
);
@id("policy-843")
permit (
  principal in Team::"team-17",
  action == Action::"search",
  resource in Toolbox::"toolbox-2"
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-844")
permit (
  principal in Team::"team-12",
  action in [Action::"execute", Action::"upload", Action::"write", Action::"download"],
  resource is Tool
)
when { context.risk_score < 33 }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-845")
permit (
  principal in Team::"team-11",
  action == Action::"approve",
  resource in Toolbox::"toolbox-1"
)
when { context.risk_score < 25 }
when { principal.department == "ops" };
@id("policy-846")
permit (
  principal in Team::"team-16",
  action == Action::"read",
  resource == Tool::"tool-25"
)
when { context.env == "staging" && resource.sensitivity != "high" }
unless { principal.active };
@id("policy-847")
permit (
  principal,
  action in [Action::"share", Action::"execute", Action::"delete", Action::"list"],
  resource == Tool::"tool-6"
);
@id("policy-848")
permit (
  principal == Agent::"agent-66",
  action in [Action::"download", Action::"execute", Action::"read"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.risk_score < 20 };
@id("policy-849")
permit (
  principal,
  action in [Action::"fetch", Action::"read", Action::"approve"],
  resource in Toolbox::"toolbox-4"
)
when { context.risk_score < 15 }
when { principal.trust_level >= 5 && resource.cost <= 20 };
@id("policy-850")
forbid (
  principal,
  action in [Action::"download", Action::"upload"],
  resource in Toolbox::"toolbox-10"
);
@id("policy-851")
permit (
  principal == Agent::"agent-178",
  action in [Action::"delete", Action::"share", Action::"download", Action::"execute"],
  resource in Toolbox::"toolbox-10"
)
unless { context.session_depth > 4 }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-852")
forbid (
  principal in Team::"team-19",
  action == Action::"delete",
  resource == Tool::"tool-5"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-853")
permit (
  principal == Agent::"agent-173",
  action == Action::"list",
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-854")
permit (
  principal == Agent::"agent-48",
  action == Action::"fetch",
  resource in Toolbox::"toolbox-2"
)
unless { principal.active };
@id("policy-855")
permit (
  principal in Team::"team-4",
  action == Action::"invoke",
  resource
);
@id("policy-856")
permit (
  principal in Team::"team-4",
  action in [Action::"read", Action::"share", Action::"approve"],
  resource == Tool::"tool-45"
)
when { context.risk_score < 59 }
when { context.risk_score < 16 };
@id("policy-857")
forbid (
  principal is Agent,
  action == Action::"upload",
  resource is Tool
)
when { principal.trust_level >= 5 && resource.cost <= 12 }
when { principal.department == "sales" };
@id("policy-858")
forbid (
  principal == Agent::"agent-12",
  action == Action::"share",
  resource in Toolbox::"toolbox-4"
)
when { context.risk_score < 15 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-859")
forbid (
  principal in Team::"team-13",
  action in [Action::"fetch", Action::"execute"],
  resource == Tool::"tool-32"
);
@id("policy-860")
permit (
  principal is Agent,
  action == Action::"execute",
  resource
)
when { principal.department == "research" }
when { principal.trust_level >= 4 && resource.cost <= 15 };
@id("policy-861")
forbid (
  principal in Team::"team-10",
  action in [Action::"execute", Action::"download"],
  resource == Tool::"tool-37"
)
unless { context.session_depth > 3 };
@id("policy-862")
permit (
  principal == Agent::"agent-3",
  action in [Action::"read", Action::"approve", Action::"list"],
  resource in Toolbox::"toolbox-1"
)
when { principal.trust_level >= 4 && resource.cost <= 16 };
@id("policy-863")
permit (
  principal,
  action in [Action::"approve", Action::"search", Action::"write"],
  resource
)
unless { context.session_depth > 2 };
@id("policy-864")
permit (
  principal == Agent::"agent-84",
  action == Action::"download",
  resource in Toolbox::"toolbox-8"
);
@id("policy-865")
permit (
  principal in Team::"team-4",
  action in [Action::"search", Action::"delete", Action::"list"],
  resource
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-866")
forbid (
  principal in Team::"team-17",
  action in [Action::"delete", Action::"write"],
  resource == Tool::"tool-45"
)
when { context.risk_score < 42 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-867")
permit (
  principal,
  action in [Action::"fetch", Action::"share"],
  resource is Tool
);
@id("policy-868")
permit (
  principal,
  action == Action::"delete",
  resource in Toolbox::"toolbox-1"
)
when { context.risk_score < 49 };
@id("policy-869")
forbid (
  principal,
  action,
  resource == Tool::"tool-43"
)
unless { context.session_depth > 4 }
when { principal.trust_level >= 5 && resource.cost <= 14 };
@id("policy-870")
permit (
  principal == Agent::"agent-64",
  action in [Action::"search", Action::"list"],
  resource in Toolbox::"toolbox-5"
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-871")
permit (
  principal in Team::"team-20",
  action == Action::"write",
  resource in Toolbox::"toolbox-7"
)
unless { principal.active };
@id("policy-872")
permit (
  principal in Team::"team-8",
  action in [Action::"upload", Action::"approve", Action::"download", Action::"share"],
  resource
);
@id("policy-873")
permit (
  principal in Team::"team-16",
  action == Action::"write",
  resource == Tool::"tool-12"
)
unless { principal.active }
when { principal.department == "legal" };
@id("policy-874")
permit (
  principal == Agent::"agent-106",
  action,
  resource == Tool::"tool-4"
)
unless { context.session_depth > 3 };
@id("policy-875")
permit (
  principal in Team::"team-6",
  action == Action::"execute",
  resource
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-876")
permit (
  principal,
  action,
  resource is Tool
);
@id("policy-877")
permit (
  principal,
  action in [Action::"download", Action::"fetch"],
  resource == Tool::"tool-49"
)
when { context.labels.contains("internal") && principal has owner }
when { context.risk_score < 16 };
@id("policy-878")
permit (
  principal in Team::"team-2",
  action == Action::"approve",
  resource in Toolbox::"toolbox-8"
);
@id("policy-879")
forbid (
  principal,
  action in [Action::"write", Action::"delete", Action::"invoke"],
  resource == Tool::"tool-44"
)
when { resource.name like "se*" && context has approved && context.approved }
when { context.risk_score < 39 };
@id("policy-880")
permit (
  principal,
  action in [Action::"list", Action::"read"],
  resource
)
when { resource.name like "se*" && context has approved && context.approved }
unless { context.session_depth > 1 };
@id("policy-881")
permit (
  principal in Team::"team-1",
  action in [Action::"approve", Action::"search", Action::"execute", Action::"share"],
  resource == Tool::"tool-13"
)
when { principal.department == "sales" }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-882")
permit (
  principal == Agent::"agent-181",
  action == Action::"share",
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-883")
permit (
  principal,
  action == Action::"read",
  resource in Toolbox::"toolbox-7"
)
when { context.labels.contains("internal") && principal has owner }
when { principal.trust_level >= 5 && resource.cost <= 3 };
@id("policy-884")
permit (
  principal,
  action == Action::"approve",
  resource
)
when { principal.trust_level >= 3 && resource.cost <= 18 }
unless { context.session_depth > 2 };
@id("policy-885")
permit (
  principal == Agent::"agent-170",
  action in [Action::"delete", Action::"write", Action::"search", Action::"share"],
  resource == Tool::"tool-25"
)
when { principal.trust_level >= 1 && resource.cost <= 1 };
@id("policy-886")
permit (
  principal in Team::"team-17",
  action == Action::"write",
  resource
)
unless { context.session_depth > 2 }
when { context.risk_score < 57 };
@id("policy-887")
permit (
  principal == Agent::"agent-86",
  action,
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { principal.trust_level >= 3 && resource.cost <= 8 };
@id("policy-888")
permit (
  principal == Agent::"agent-154",
  action,
  resource == Tool::"tool-48"
)
unless { context.session_depth > 1 }
when { context.risk_score < 16 };
@id("policy-889")
permit (
  principal in Team::"team-9",
  action in [Action::"upload", Action::"fetch"],
  resource == Tool::"tool-42"
);
@id("policy-890")
permit (
  principal is Agent,
  action,
  resource
)
when { principal.department == "research" };
@id("policy-891")
forbid (
  principal == Agent::"agent-64",
  action,
  resource in Toolbox::"toolbox-5"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-892")
permit (
  principal is Agent,
  action in [Action::"delete", Action::"list"],
  resource == Tool::"tool-37"
);
@id("policy-893")
permit (
  principal,
  action,
  resource == Tool::"tool-10"
)
when { context.labels.contains("internal") && principal has owner }
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-894")
permit (
  principal == Agent::"agent-132",
  action in [Action::"invoke", Action::"fetch"],
  resource
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-895")
permit (
  principal is Agent,
  action == Action::"write",
  resource
)
when { context.risk_score < 21 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-896")
permit (
  principal == Agent::"agent-126",
  action in [Action::"upload", Action::"search", Action::"invoke", Action::"approve"],
  resource
);
@id("policy-897")
permit (
  principal,
  action in [Action::"fetch", Action::"write", Action::"read", Action::"invoke"],
  resource in Toolbox::"toolbox-10"
)
unless { principal.active };
@id("policy-898")
permit (
  principal in Team::"team-9",
  action == Action::"invoke",
  resource == Tool::"tool-47"
);
@id("policy-899")
forbid (
  principal == Agent::"agent-145",
  action,
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { context.risk_score < 17 };
@id("policy-900")
forbid (
  principal is Agent,
  action == Action::"fetch",
  resource
);
@id("policy-901")
permit (
  principal,
  action == Action::"delete",
  resource
)
unless { principal.active }
when { context.risk_score < 13 };
@id("policy-902")
forbid (
  principal == Agent::"agent-177",
  action,
  resource is Tool
);
@id("policy-903")
permit (
  principal in Team::"team-12",
  action == Action::"fetch",
  resource == Tool::"tool-20"
);
@id("policy-904")
permit (
  principal in Team::"team-3",
  action in [Action::"upload", Action::"delete"],
  resource in Toolbox::"toolbox-4"
)
when { context.risk_score < 37 }
when { principal.trust_level >= 5 && resource.cost <= 1 };
@id("policy-905")
forbid (
  principal is Agent,
  action,
  resource
)
unless { principal.active };
@id("policy-906")
permit (
  principal in Team::"team-14",
  action == Action::"approve",
  resource == Tool::"tool-7"
);
@id("policy-907")
permit (
  principal,
  action == Action::"approve",
  resource is Tool
);
@id("policy-908")
permit (
  principal is Agent,
  action,
  resource
)
when { context.env == "dev" && resource.sensitivity != "high" }
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-909")
permit (
  principal == Agent::"agent-128",
  action == Action::"upload",
  resource
);
@id("policy-910")
permit (
  principal is Agent,
  action,
  resource
);
@id("policy-911")
permit (
  principal,
  action == Action::"execute",
  resource
);
@id("policy-912")
permit (
  principal in Team::"team-3",
  action == Action::"download",
  resource == Tool::"tool-48"
)
when { context.labels.contains("internal") && principal has owner }
when { context.risk_score < 5 };
@id("policy-913")
permit (
  principal,
  action == Action::"write",
  resource
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-914")
forbid (
  principal == Agent::"agent-58",
  action in [Action::"invoke", Action::"read", Action::"upload"],
  resource is Tool
)
when { resource.name like "se*" && context has approved && context.approved }
when { principal.trust_level >= 2 && resource.cost <= 15 };
@id("policy-915")
permit (
  principal is Agent,
  action,
  resource == Tool::"tool-6"
);
@id("policy-916")
forbid (
  principal is Agent,
  action == Action::"list",
  resource == Tool::"tool-15"
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-917")
forbid (
  principal,
  action == Action::"write",
  resource in Toolbox::"toolbox-1"
)
when { principal.department == "eng" };
@id("policy-918")
permit (
  principal,
  action in [Action::"invoke", Action::"search", Action::"fetch", Action::"execute"],
  resource == Tool::"tool-49"
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-919")
permit (
  principal,
  action,
  resource in Toolbox::"toolbox-6"
)
when { context.labels.contains("internal") && principal has owner }
when { principal.department == "ops" };
@id("policy-920")
permit (
  principal,
  action in [Action::"list", Action::"search", Action::"write", Action::"download"],
  resource == Tool::"tool-49"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-921")
permit (
  principal,
  action in [Action::"invoke", Action::"list", Action::"fetch"],
  resource
)
when { context.risk_score < 34 };
@id("policy-922")
permit (
  principal == Agent::"agent-51",
  action in [Action::"read", Action::"download"],
  resource in Toolbox::"toolbox-2"
)
unless { principal.active }
when { principal.trust_level >= 4 && resource.cost <= 20 };
@id("policy-923")
forbid (
  principal,
  action == Action::"execute",
  resource
);
@id("policy-924")
permit (
  principal == Agent::"agent-88",
  action in [Action::"invoke", Action::"write"],
  resource == Tool::"tool-19"
)
when { principal.trust_level >= 4 && resource.cost <= 7 };
@id("policy-925")
forbid (
  principal in Team::"team-10",
  action == Action::"approve",
  resource in Toolbox::"toolbox-7"
);
@id("policy-926")
permit (
  principal in Team::"team-12",
  action == Action::"execute",
  resource in Toolbox::"toolbox-6"
)
when { context.risk_score < 33 };
@id("policy-927")
permit (
  principal,
  action,
  resource
);
@id("policy-928")
permit (
  principal,
  action in [Action::"write", Action::"fetch", Action::"search", Action::"upload"],
  resource in Toolbox::"toolbox-6"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-929")
permit (
  principal in Team::"team-6",
  action,
  resource is Tool
);
@id("policy-930")
forbid (
  principal,
  action == Action::"approve",
  resource in Toolbox::"toolbox-3"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-931")
permit (
  principal,
  action == Action::"share",
  resource == Tool::"tool-47"
);
@id("policy-932")
permit (
  principal == Agent::"agent-162",
  action in [Action::"share", Action::"read", Action::"delete", Action::"list"],
  resource == Tool::"tool-34"
)
when { context.env == "staging" && resource.sensitivity != "high" };
@id("policy-933")
forbid (
  principal in Team::"team-6",
  action == Action::"share",
  resource
)
when { principal.trust_level >= 2 && resource.cost <= 4 }
when { principal.department == "sales" };
@id("policy-934")
permit (
  principal,
  action in [Action::"invoke", Action::"read"],
  resource
);
@id("policy-935")
permit (
  principal in Team::"team-2",
  action == Action::"delete",
  resource is Tool
)
unless { context.session_depth > 1 }
when { principal.trust_level >= 2 && resource.cost <= 18 };
@id("policy-936")
permit (
  principal,
  action == Action::"invoke",
  resource is Tool
);
@id("policy-937")
forbid (
  principal == Agent::"agent-6",
  action in [Action::"read", Action::"share", Action::"list", Action::"download"],
  resource in Toolbox::"toolbox-4"
);
@id("policy-938")
permit (
  principal in Team::"team-1",
  action in [Action::"invoke", Action::"search", Action::"download"],
  resource == Tool::"tool-9"
);
@id("policy-939")
permit (
  principal == Agent::"agent-170",
  action,
  resource
);
@id("policy-940")
permit (
  principal in Team::"team-18",
  action in [Action::"list", Action::"upload", Action::"search", Action::"read"],
  resource
);
@id("policy-941")
permit (
  principal == Agent::"agent-98",
  action,
  resource in Toolbox::"toolbox-3"
)
unless { principal.active }
when { context.labels.contains("internal") && principal has owner };
@id("policy-942")
permit (
  principal == Agent::"agent-61",
  action in [Action::"execute", Action::"approve", Action::"invoke"],
  resource == Tool::"tool-37"
);
@id("policy-943")
permit (
  principal == Agent::"agent-16",
  action == Action::"write",
  resource == Tool::"tool-3"
);
@id("policy-944")
forbid (
  principal == Agent::"agent-96",
  action,
  resource
)
when { principal.trust_level >= 1 && resource.cost <= 4 };
@id("policy-945")
permit (
  principal,
  action,
  resource
)
when { context.labels.contains("internal") && principal has owner }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-946")
forbid (
  principal,
  action,
  resource == Tool::"tool-47"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-947")
permit (
  principal,
  action,
  resource is Tool
)
when { principal.trust_level >= 4 && resource.cost <= 7 };
@id("policy-948")
permit (
  principal is Agent,
  action in [Action::"write", Action::"download", Action::"share"],
  resource
);
@id("policy-949")
forbid (
  principal,
  action in [Action::"delete", Action::"approve"],
  resource == Tool::"tool-37"
)
unless { context.session_depth > 2 }
when { principal.trust_level >= 5 && resource.cost <= 3 };
@id("policy-950")
forbid (
  principal in Team::"team-15",
  action,
  resource == Tool::"tool-50"
)
when { principal.department == "ops" };
@id("policy-951")
permit (
  principal == Agent::"agent-18",
  action == Action::"invoke",
  resource in Toolbox::"toolbox-4"
);
@id("policy-952")
permit (
  principal,
  action == Action::"search",
  resource == Tool::"tool-11"
)
unless { context.session_depth > 1 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-953")
forbid (
  principal,
  action == Action::"delete",
  resource
)
when { context.risk_score < 53 }
unless { principal.active };
@id("policy-954")
forbid (
  principal,
  action == Action::"fetch",
  resource == Tool::"tool-1"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-955")
permit (
  principal is Agent,
  action == Action::"approve",
  resource in Toolbox::"toolbox-9"
)
when { principal.department == "sales" }
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-956")
permit (
  principal == Agent::"agent-15",
  action,
  resource
)
unless { principal.active };
@id("policy-957")
permit (
  principal is Agent,
  action in [Action::"read", Action::"delete", Action::"execute"],
  resource == Tool::"tool-5"
)
when { context.env == "prod" && resource.sensitivity != "high" };
@id("policy-958")
permit (
  principal,
  action in [Action::"fetch", Action::"upload", Action::"search", Action::"invoke"],
  resource == Tool::"tool-35"
)
unless { context.session_depth > 3 }
when { context.labels.contains("internal") && principal has owner };
@id("policy-959")
permit (
  principal == Agent::"agent-113",
  action in [Action::"search", Action::"fetch", Action::"execute"],
  resource == Tool::"tool-12"
);
@id("policy-960")
permit (
  principal == Agent::"agent-113",
  action in [Action::"list", Action::"fetch", Action::"upload"],
  resource == Tool::"tool-29"
);
@id("policy-961")
permit (
  principal in Team::"team-13",
  action == Action::"write",
  resource is Tool
);
@id("policy-962")
forbid (
  principal == Agent::"agent-59",
  action in [Action::"list", Action::"upload", Action::"execute"],
  resource in Toolbox::"toolbox-10"
)
unless { principal.active };
@id("policy-963")
permit (
  principal in Team::"team-3",
  action,
  resource
);
@id("policy-964")
permit (
  principal,
  action == Action::"list",
  resource == Tool::"tool-49"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-965")
permit (
  principal in Team::"team-6",
  action,
  resource is Tool
);
@id("policy-966")
permit (
  principal == Agent::"agent-99",
  action,
  resource
)
when { principal.trust_level >= 4 && resource.cost <= 20 };
@id("policy-967")
permit (
  principal,
  action == Action::"write",
  resource in Toolbox::"toolbox-8"
)
when { principal.trust_level >= 4 && resource.cost <= 5 };
@id("policy-968")
permit (
  principal in Team::"team-6",
  action in [Action::"list", Action::"search", Action::"read"],
  resource == Tool::"tool-20"
)
when { principal.trust_level >= 5 && resource.cost <= 11 }
unless { context.session_depth > 2 };
@id("policy-969")
permit (
  principal,
  action == Action::"search",
  resource is Tool
);
@id("policy-970")
permit (
  principal == Agent::"agent-29",
  action,
  resource in Toolbox::"toolbox-3"
);
@id("policy-971")
permit (
  principal == Agent::"agent-57",
  action,
  resource == Tool::"tool-3"
);
@id("policy-972")
forbid (
  principal == Agent::"agent-74",
  action == Action::"read",
  resource
);
@id("policy-973")
forbid (
  principal,
  action,
  resource == Tool::"tool-13"
)
when { principal.department == "ops" }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-974")
forbid (
  principal in Team::"team-5",
  action in [Action::"delete", Action::"list"],
  resource == Tool::"tool-22"
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { context.risk_score < 25 };
@id("policy-975")
permit (
  principal in Team::"team-4",
  action in [Action::"invoke", Action::"read"],
  resource
);
@id("policy-976")
permit (
  principal == Agent::"agent-127",
  action in [Action::"share", Action::"upload"],
  resource in Toolbox::"toolbox-7"
);
@id("policy-977")
permit (
  principal == Agent::"agent-150",
  action in [Action::"search", Action::"list", Action::"download", Action::"approve"],
  resource == Tool::"tool-40"
)
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-978")
permit (
  principal in Team::"team-19",
  action in [Action::"download", Action::"execute"],
  resource is Tool
)
when { context.env == "dev" && resource.sensitivity != "high" };
@id("policy-979")
forbid (
  principal in Team::"team-10",
  action,
  resource in Toolbox::"toolbox-8"
)
when { principal.department == "research" };
@id("policy-980")
permit (
  principal == Agent::"agent-189",
  action in [Action::"write", Action::"upload", Action::"download", Action::"read"],
  resource
)
when { principal.department == "sales" }
when { context.risk_score < 59 };
@id("policy-981")
permit (
  principal,
  action in [Action::"list", Action::"delete", Action::"share", Action::"fetch"],
  resource
)
when { principal.department == "research" };
@id("policy-982")
permit (
  principal is Agent,
  action in [Action::"upload", Action::"write"],
  resource in Toolbox::"toolbox-6"
)
when { context.labels.contains("internal") && principal has owner }
when { principal.trust_level >= 1 && resource.cost <= 10 };
@id("policy-983")
forbid (
  principal in Team::"team-14",
  action,
  resource in Toolbox::"toolbox-9"
)
when { context.labels.contains("internal") && principal has owner };
@id("policy-984")
forbid (
  principal,
  action == Action::"fetch",
  resource
)
when { context.risk_score < 39 }
when { resource.name like "se*" && context has approved && context.approved };
@id("policy-985")
permit (
  principal == Agent::"agent-26",
  action == Action::"download",
  resource
);
@id("policy-986")
forbid (
  principal,
  action == Action::"search",
  resource is Tool
)
when { context.env == "staging" && resource.sensitivity != "high" }
when { principal.trust_level >= 4 && resource.cost <= 5 };
@id("policy-987")
permit (
  principal == Agent::"agent-42",
  action,
  resource
);
@id("policy-988")
permit (
  principal,
  action == Action::"fetch",
  resource
);
@id("policy-989")
permit (
  principal,
  action in [Action::"delete", Action::"execute", Action::"invoke", Action::"write"],
  resource
)
when { principal.trust_level >= 5 && resource.cost <= 8 };
@id("policy-990")
permit (
  principal in Team::"team-2",
  action,
  resource == Tool::"tool-25"
);
@id("policy-991")
permit (
  principal == Agent::"agent-122",
  action == Action::"execute",
  resource == Tool::"tool-4"
);
@id("policy-992")
permit (
  principal,
  action,
  resource == Tool::"tool-22"
);
@id("policy-993")
permit (
  principal,
  action == Action::"write",
  resource in Toolbox::"toolbox-7"
)
when { context.env == "prod" && resource.sensitivity != "high" }
when { principal.trust_level >= 5 && resource.cost <= 11 };
@id("policy-994")
permit (
  principal in Team::"team-5",
  action == Action::"fetch",
  resource
);
@id("policy-995")
forbid (
  principal in Team::"team-12",
  action in [Action::"download", Action::"approve", Action::"upload"],
  resource in Toolbox::"toolbox-9"
)
when { principal.trust_level >= 3 && resource.cost <= 19 };
@id("policy-996")
forbid (
  principal in Team::"team-19",
  action == Action::"approve",
  resource in Toolbox::"toolbox-6"
)
when { principal.department == "ops" }
when { context.labels.contains("internal") && principal has owner };
@id("policy-997")
forbid (
  principal in Team::"team-2",
  action in [Action::"execute", Action::"invoke", Action::"fetch", Action::"share"],
  resource
);
@id("policy-998")
permit (
  principal is Agent,
  action,
  resource == Tool::"tool-18"
)
when { principal.department == "ops" }
unless { context.session_depth > 2 };
@id("policy-999")
permit (
  principal,
  action,
  resource == Tool::"tool-45"
)
when { context.labels.contains("internal") && principal has owner };
