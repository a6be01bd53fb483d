#!/usr/bin/env python3
"""Writes the Cedar authorization benchmark workloads into a directory.

Usage: generate.py OUTDIR

Each workload is a directory OUTDIR/<name>/ with policies.cedar, entities.json and
request.json (format in README.md). The output depends on nothing but this file: the same
bytes on every machine and Python 3 release (a private SplitMix64, not the random module).
"""

import json
import os
import sys

from folder_argument import folder_argument

MASK = (1 << 64) - 1


class Rng:
    """SplitMix64: tiny, seeded, and stable across Python releases."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def pick(self, items):
        return items[self.below(len(items))]

    def sample(self, items, count):
        chosen = []
        while len(chosen) < count:
            item = self.pick(items)
            if item not in chosen:
                chosen.append(item)
        return chosen


AGENTS = 200
TEAMS = 20
TOOLS = 50
TOOLBOXES = 10
ACTIONS = ["invoke", "read", "write", "delete", "list", "search", "fetch", "upload",
           "download", "execute", "approve", "share"]
DEPARTMENTS = ["eng", "sales", "ops", "legal", "research"]
ENVIRONMENTS = ["prod", "staging", "dev"]

# The one request every workload asks: agent-1 of team-1 invokes the search tool of toolbox-1.
REQUEST = {
    "principal": {"type": "Agent", "id": "agent-1"},
    "action": {"type": "Action", "id": "invoke"},
    "resource": {"type": "Tool", "id": "tool-1"},
    "context": {
        "risk_score": 12,
        "env": "prod",
        "session_depth": 2,
        "source_ip": "10.0.0.7",
        "labels": ["internal", "read-only"],
        "approved": True,
    },
}

ENTITIES = [
    {
        "uid": {"type": "Agent", "id": "agent-1"},
        "attrs": {"trust_level": 3, "department": "eng", "active": True, "owner": "alice",
                  "model": "planner-v2"},
        "parents": [{"type": "Team", "id": "team-1"}],
    },
    {
        "uid": {"type": "Tool", "id": "tool-1"},
        "attrs": {"sensitivity": "low", "cost": 5, "name": "search", "owner_team": "team-1",
                  "tags": ["web", "read"]},
        "parents": [{"type": "Toolbox", "id": "toolbox-1"}],
    },
]


def uid(type_name, index):
    return '%s::"%s-%d"' % (type_name, type_name.lower(), index)


def action(name):
    return 'Action::"%s"' % name


def entity_scope(rng, variable, type_name, count, group_type, group_count):
    """Unconstrained, == one entity, in one group, or is the type: 3/3/3/1 in ten."""
    roll = rng.below(10)
    if roll < 3:
        return variable
    if roll < 6:
        return "%s == %s" % (variable, uid(type_name, 1 + rng.below(count)))
    if roll < 9:
        return "%s in %s" % (variable, uid(group_type, 1 + rng.below(group_count)))
    return "%s is %s" % (variable, type_name)


def principal_scope(rng):
    return entity_scope(rng, "principal", "Agent", AGENTS, "Team", TEAMS)


def action_scope(rng):
    roll = rng.below(10)
    if roll < 2:
        return "action"
    if roll < 6:
        return "action == " + action(rng.pick(ACTIONS))
    names = rng.sample(ACTIONS, 2 + rng.below(3))
    return "action in [%s]" % ", ".join(action(n) for n in names)


def resource_scope(rng):
    return entity_scope(rng, "resource", "Tool", TOOLS, "Toolbox", TOOLBOXES)


def condition(rng):
    """One when/unless clause on context and attributes, as agent policies write them."""
    forms = [
        lambda: "when { context.risk_score < %d }" % (5 + rng.below(60)),
        lambda: 'when { context.env == "%s" && resource.sensitivity != "high" }' % rng.pick(ENVIRONMENTS),
        lambda: "when { principal.trust_level >= %d && resource.cost <= %d }" % (1 + rng.below(5), 1 + rng.below(20)),
        lambda: 'when { principal.department == "%s" }' % rng.pick(DEPARTMENTS),
        lambda: "unless { context.session_depth > %d }" % (1 + rng.below(4)),
        lambda: "unless { principal.active }",
        lambda: 'when { context.labels.contains("internal") && principal has owner }',
        lambda: 'when { resource.name like "se*" && context has approved && context.approved }',
    ]
    return rng.pick(forms)()


def typical_policy(rng, index):
    effect = "forbid" if rng.below(5) == 0 else "permit"
    clauses = [condition(rng) for _ in range(rng.below(3))]
    head = '@id("policy-%d")\n%s (\n  %s,\n  %s,\n  %s\n)' % (
        index, effect, principal_scope(rng), action_scope(rng), resource_scope(rng))
    return head + "".join("\n" + c for c in clauses) + ";\n"


def granting_policy(index):
    """A permit that matches the request, so every workload decides Allow."""
    return ('@id("policy-%d")\npermit (\n  principal in Team::"team-1",\n  action in [Action::"invoke", Action::"read"],\n'
            '  resource in Toolbox::"toolbox-1"\n)\nwhen { context.risk_score < 50 && principal.trust_level >= 2 };\n' % index)


def typical(count, seed):
    rng = Rng(seed)
    policies = [typical_policy(rng, i) for i in range(count)]
    policies[count // 2] = granting_policy(count // 2)
    return policies


def matching_scope(rng):
    """Action and resource constraints that the request satisfies."""
    actions = ["action", 'action == Action::"invoke"', 'action in [Action::"invoke", Action::"read"]']
    resources = ["resource", 'resource == Tool::"tool-1"', 'resource in Toolbox::"toolbox-1"', "resource is Tool"]
    return rng.pick(actions), rng.pick(resources)


def scoped(count, matching, seed):
    """`count` policies, each naming one agent; exactly `matching` of them have a scope the
    request satisfies, and the other agents never make a request."""
    rng = Rng(seed)
    chosen = sorted(rng.sample(range(count), matching))
    policies = []
    for i in range(count):
        if i in chosen:
            agent = 1
            action_part, resource_part = matching_scope(rng)
        else:
            agent = 2 + rng.below(AGENTS * 50)
            action_part, resource_part = action_scope(rng), resource_scope(rng)
        clauses = [condition(rng) for _ in range(rng.below(2))]
        head = '@id("policy-%d")\npermit (\n  principal == %s,\n  %s,\n  %s\n)' % (
            i, uid("Agent", agent), action_part, resource_part)
        policies.append(head + "".join("\n" + c for c in clauses) + ";\n")
    # One of the ten grants unconditionally, so the decision is Allow.
    policies[chosen[0]] = '@id("policy-%d")\npermit (\n  principal == Agent::"agent-1",\n  action == Action::"invoke",\n  resource in Toolbox::"toolbox-1"\n);\n' % chosen[0]
    return policies


def principal_in_groups(count, parents):
    """`count` policies `principal in Group::"g-N"`, each naming a group the principal (with
    `parents` groups) is in; all but one have a condition the request does not meet."""
    policies = []
    for i in range(count):
        group = i * (parents // count)
        condition = "context.risk_score < 50" if i == count // 2 else "context.risk_score > %d" % (60 + i % 20)
        effect = "forbid" if i % 5 == 4 else "permit"
        policies.append('@id("policy-%d")\n%s (\n  principal in Group::"g-%d",\n  action == Action::"invoke",\n'
                        '  resource\n)\nwhen { %s };\n' % (i, effect, group, condition))
    return policies


def agent_in_groups(parents):
    agent = dict(ENTITIES[0])
    agent["parents"] = [{"type": "Group", "id": "g-%d" % i} for i in range(parents)]
    return [agent, ENTITIES[1]]


def labelled_agent(labels):
    agent = dict(ENTITIES[0])
    agent["attrs"] = dict(agent["attrs"], labels=["l-%d" % i for i in range(labels)])
    return [agent, ENTITIES[1]]


def set_queries():
    return ['@id("policy-0")\npermit (principal, action == Action::"invoke", resource)\n'
            'when { principal.labels.containsAll(["l-5", "l-50000", "l-99999"]) };\n',
            '@id("policy-1")\nforbid (principal, action, resource)\n'
            'when { principal.labels.containsAny(["x-1", "x-2", "x-3"]) };\n']


def group_chain(depth):
    """The request's entities and a chain of `depth` groups: g-I is in g-(I+1), g-(depth-1) in
    none."""
    chain = [{"uid": {"type": "Group", "id": "g-%d" % i}, "attrs": {},
              "parents": [{"type": "Group", "id": "g-%d" % (i + 1)}] if i + 1 < depth else []}
             for i in range(depth)]
    return ENTITIES + chain


def chain_members(count, depth):
    """`count` permits, each asking whether another group of the chain is in its top group."""
    return ['@id("policy-%d")\npermit (principal, action, resource)\n'
            'when { Group::"g-%d" in Group::"g-%d" };\n' % (i, i * (depth // count), depth - 1)
            for i in range(count)]


def chain_sharing_groups(depth):
    """A chain of `depth` groups whose every other member is also in two top groups."""
    entities = group_chain(depth)
    for entity in entities[len(ENTITIES)::2]:
        entity["parents"] = entity["parents"] + [{"type": "Group", "id": "top-a"}, {"type": "Group", "id": "top-b"}]
    return entities + [{"uid": {"type": "Group", "id": top}, "attrs": {}, "parents": []} for top in ("top-a", "top-b")]


def layered_groups(levels, width, each_in):
    """Levels of `width` groups, g-(L*width+I) in `each_in` groups of level L+1."""
    def parents(level, i):
        if level + 1 == levels:
            return []
        return [{"type": "Group", "id": "g-%d" % ((level + 1) * width + (i + 7 * k) % width)} for k in range(each_in)]
    return ENTITIES + [{"uid": {"type": "Group", "id": "g-%d" % (level * width + i)}, "attrs": {},
                        "parents": parents(level, i)} for level in range(levels) for i in range(width)]


def layered_members(count, levels, width):
    """`count` permits, each asking whether a group is in one three levels up (or in the top level)."""
    def question(i):
        member = i * (levels * width // count)
        above = min(levels - 1, member // width + 3) * width + (i * 13) % width
        return 'Group::"g-%d" in Group::"g-%d"' % (member, above)
    return ['@id("policy-%d")\npermit (principal, action, resource)\nwhen { %s };\n' % (i, question(i))
            for i in range(count)]


# name: (policies, entities, how it is measured: see README.md)
WORKLOADS = {
    "typical_10": (lambda: typical(10, 10), lambda: ENTITIES, None),
    "typical_100": (lambda: typical(100, 100), lambda: ENTITIES, None),
    "typical_1000": (lambda: typical(1000, 1000), lambda: ENTITIES, None),
    "typical_10000": (lambda: typical(10000, 10000), lambda: ENTITIES, None),
    "scoped_10000_match_10": (lambda: scoped(10000, 10, 7), lambda: ENTITIES, None),
    "principal_in_1000_parents_30000": (lambda: principal_in_groups(1000, 30000), lambda: agent_in_groups(30000),
                                        {"measure": "decision"}),
    "contains_all_any_100000": (set_queries, lambda: labelled_agent(100000), {"measure": "decision"}),
    "chain_2000_in_200": (lambda: chain_members(200, 2000), lambda: group_chain(2000), {"measure": "decision"}),
    "chain_sharing_2000_in_200": (lambda: chain_members(200, 2000), lambda: chain_sharing_groups(2000),
                                  {"measure": "decision"}),
    "layered_2_in_1000": (lambda: layered_members(1000, 50, 40), lambda: layered_groups(50, 40, 2),
                          {"measure": "decision"}),
    "layered_15_in_1000": (lambda: layered_members(1000, 50, 40), lambda: layered_groups(50, 40, 15),
                           {"measure": "decision"}),
    "layered_30_in_1000": (lambda: layered_members(1000, 50, 40), lambda: layered_groups(50, 40, 30),
                           {"measure": "decision"}),
    "remove_1000_of_10000": (lambda: typical(10000, 10000), lambda: ENTITIES,
                             {"measure": "remove", "remove": ["policy%d" % i for i in range(0, 10000, 10)]}),
}


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def main(argv):
    root, status = folder_argument(argv, __doc__)
    if root is None:
        return status
    for name, (policies, entities, measure) in WORKLOADS.items():
        folder = os.path.join(root, name)
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, "policies.cedar"), "".join(policies()))
        write(os.path.join(folder, "entities.json"), json.dumps(entities(), indent=1) + "\n")
        write(os.path.join(folder, "request.json"), json.dumps(REQUEST, indent=1) + "\n")
        measure_file = os.path.join(folder, "workload.json")
        if measure:
            write(measure_file, json.dumps(measure) + "\n")
        elif os.path.exists(measure_file):
            os.remove(measure_file)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
