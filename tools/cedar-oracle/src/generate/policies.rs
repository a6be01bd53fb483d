//! Random policy sets: a few policies, each with optional annotations and comments, a scope
//! in every form the grammar allows, and zero to two `when`/`unless` conditions.

use super::exprs::ExprGen;
use super::values::quote;
use super::vocabulary::{Role, Vocabulary};
use super::world::World;
use crate::rng::Rng;

/// How often a case holds a larger policy set (17 to 40 policies) instead of 0 to 4: engines
/// may take another path for large sets (a scope index), and it must agree as well.
const LARGE_SET_PERCENT: u32 = 8;

pub fn policy_set(rng: &mut Rng, vocab: &Vocabulary, world: &World) -> String {
    let count = if rng.percent(LARGE_SET_PERCENT) { rng.between(17, 40) } else { rng.weighted(&[1, 6, 6, 4, 2]) };
    (0..count).map(|index| policy(rng, vocab, world, index)).collect()
}

fn policy(rng: &mut Rng, vocab: &Vocabulary, world: &World, index: usize) -> String {
    let mut text = String::new();
    if rng.percent(10) {
        text += &format!("// policy {index}: generated\n");
    }
    text += &annotations(rng, index);
    text += if rng.percent(70) { "permit" } else { "forbid" };
    let principal = head_constraint(rng, vocab, world, Head::Principal);
    let action = action_constraint(rng, vocab, world);
    let resource = head_constraint(rng, vocab, world, Head::Resource);
    text += &format!(" (\n  {principal},\n  {action},\n  {resource}\n)");
    let uids = world.all_uids();
    let mut exprs = ExprGen { rng, vocab, uids: &uids };
    for _ in 0..exprs.rng.weighted(&[4, 5, 1]) {
        let keyword = if exprs.rng.percent(75) { "when" } else { "unless" };
        text += &format!("\n{keyword} {{ {} }}", exprs.condition());
    }
    text += ";\n";
    text
}

fn annotations(rng: &mut Rng, index: usize) -> String {
    let mut text = String::new();
    if rng.percent(20) {
        text += &format!("@id(\"rule-{index}\")\n");
    }
    if rng.percent(10) {
        text += &format!("@advice({})\n", quote("say \"no\"\tpolitely — ok"));
    }
    if rng.percent(10) {
        text += "@flag\n";
    }
    text
}

#[derive(Clone, Copy)]
enum Head {
    Principal,
    Resource,
}

/// How often a scope names one of the requests' own entities (or their ancestors) rather
/// than any entity: high enough that policies apply and conditions get evaluated.
const AIM_PERCENT: u32 = 75;

/// `principal` / `resource` with no constraint, `==`, `in`, `is` or `is … in`.
fn head_constraint(rng: &mut Rng, vocab: &Vocabulary, world: &World, head: Head) -> String {
    let (var, which, own, containers): (&str, usize, &[Role], &[Role]) = match head {
        Head::Principal => ("principal", 0, &[Role::Principal], &[Role::Group, Role::Principal]),
        Head::Resource => ("resource", 2, &[Role::Resource], &[Role::Container, Role::Resource]),
    };
    let target = |rng: &mut Rng, above: bool, roles: &[Role]| {
        if rng.percent(AIM_PERCENT) { world.request_target(rng, vocab, which, above) } else { world.uid_in_roles(rng, vocab, roles) }
    };
    match rng.weighted(&[4, 2, 2, 1, 1]) {
        0 => var.to_owned(),
        1 => format!("{var} == {}", target(rng, false, own).cedar()),
        2 => format!("{var} in {}", target(rng, true, containers).cedar()),
        3 => format!("{var} is {}", scope_type(rng, vocab, world, which)),
        _ => {
            let type_name = scope_type(rng, vocab, world, which);
            format!("{var} is {type_name} in {}", target(rng, true, containers).cedar())
        }
    }
}

fn scope_type(rng: &mut Rng, vocab: &Vocabulary, world: &World, which: usize) -> String {
    if rng.percent(AIM_PERCENT) {
        world.request_target(rng, vocab, which, false).type_name
    } else {
        rng.pick(&vocab.kinds).type_name.to_owned()
    }
}

fn action_constraint(rng: &mut Rng, vocab: &Vocabulary, world: &World) -> String {
    let target = |rng: &mut Rng, above: bool| {
        if rng.percent(AIM_PERCENT) { world.request_target(rng, vocab, 1, above) } else { world.action(rng) }
    };
    match rng.weighted(&[4, 3, 2, 2]) {
        0 => "action".to_owned(),
        1 => format!("action == {}", target(rng, false).cedar()),
        2 => format!("action in {}", target(rng, true).cedar()),
        _ => {
            let count = rng.between(1, 3);
            let list: Vec<String> = (0..count).map(|_| target(rng, true).cedar()).collect();
            format!("action in [{}]", list.join(", "))
        }
    }
}
