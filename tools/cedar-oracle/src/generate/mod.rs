//! `generate`: random cases in the conformance format with the official engine's answers.
//!
//! Case `i` of seed `s` depends only on `(s, i)`, so `--count` can grow without changing the
//! cases before it, and a failing case is reproduced from its name ("generated/s/i"). A
//! candidate the official engine refuses (a policy that does not parse, data that does not
//! fit) is replaced by the next candidate from the same random stream and counted.

mod booleans;
mod exprs;
mod policies;
mod schema;
mod values;
mod vocabulary;
mod world;

use std::io::{self, BufWriter, Write};

use serde_json::{json, Value};

use crate::cases::write_case;
use crate::engine::{authorize, build_case, build_request, policies_validate};
use crate::rng::Rng;
use schema::SchemaPlan;
use values::Val;
use vocabulary::Vocabulary;
use world::{random_context, World};

const ATTEMPTS_PER_CASE: usize = 200;

#[derive(Default)]
struct Stats {
    requests: usize,
    allow: usize,
    with_errors: usize,
    rejected: usize,
}

pub struct Settings {
    pub seed: u64,
    /// Index of the first case: a single case is reproduced with `from = i, count = 1`.
    pub from: u64,
    pub count: u64,
    pub with_schema: bool,
    /// Report each refused candidate with its policies.
    pub verbose: bool,
}

pub fn run(settings: &Settings) -> Result<bool, String> {
    let Settings { seed, from, count, with_schema, verbose } = *settings;
    let vocab = Vocabulary::new();
    let stdout = io::stdout();
    let mut out = BufWriter::new(stdout.lock());
    let mut stats = Stats::default();
    for index in from..from.saturating_add(count) {
        let case = generate_answered(&vocab, seed, index, with_schema, verbose, &mut stats)?;
        write_case(&mut out, &case)?;
    }
    out.flush().map_err(|e| format!("cannot write output: {e}"))?;
    eprintln!(
        "generate: {count} cases, {} requests ({} allow, {} with errors); {} candidates refused by the engine and replaced",
        stats.requests, stats.allow, stats.with_errors, stats.rejected
    );
    Ok(true)
}

fn generate_answered(vocab: &Vocabulary, seed: u64, index: u64, with_schema: bool, verbose: bool, stats: &mut Stats) -> Result<Value, String> {
    let mut rng = Rng::for_item(seed, index);
    let family = if with_schema { "generated-schema" } else { "generated" };
    for _ in 0..ATTEMPTS_PER_CASE {
        let mut case = candidate(&mut rng, vocab, format!("{family}/{seed}/{index}"), with_schema);
        match answer(&mut case, stats) {
            Ok(()) => return Ok(case),
            Err(message) => {
                stats.rejected += 1;
                if verbose {
                    eprintln!("generate: refused candidate for case {index}: {message}\n{}", case["policies"].as_str().unwrap_or(""));
                }
            }
        }
    }
    Err(format!("case {index}: no acceptable candidate in {ATTEMPTS_PER_CASE} attempts (rerun with --verbose)"))
}

fn candidate(rng: &mut Rng, vocab: &Vocabulary, name: String, with_schema: bool) -> Value {
    let plan = with_schema.then(|| SchemaPlan::generate(rng, vocab));
    let world = World::generate(rng, vocab, plan.as_ref());
    let policies = policies::policy_set(rng, vocab, &world);
    let uids = world.all_uids();
    let mut requests = Vec::new();
    for (n, (principal, action, resource)) in world.requests.iter().enumerate() {
        let context = Val::Record(random_context(rng, vocab, &uids, plan.as_ref()));
        let mut request = json!({
            "description": format!("request {n}"),
            "principal": principal.json(),
            "action": action.json(),
            "resource": resource.json(),
            "context": if plan.is_some() { context.json_implicit(rng) } else { context.json() },
        });
        if plan.is_some() {
            request["validateRequest"] = json!(true);
        }
        requests.push(request);
    }
    let (schema, entities) = match &plan {
        // Under a schema the action entities come from it; listing them as well is allowed.
        Some(plan) => (plan.to_json(rng, vocab), world.entities_json(vocab, rng.percent(30), Some(&mut *rng))),
        None => (Value::Null, world.entities_json(vocab, true, None)),
    };
    json!({
        "name": name,
        "policies": policies,
        "schema": schema,
        "entities": entities,
        "shouldValidate": false,
        "requests": requests,
    })
}

/// Fills in the official answers; fails when the engine refuses any part of the case.
fn answer(case: &mut Value, stats: &mut Stats) -> Result<(), String> {
    let model = build_case(case)?;
    case["shouldValidate"] = json!(policies_validate(&model));
    let requests = case["requests"].as_array_mut().ok_or("case without requests")?;
    let mut answers = Vec::with_capacity(requests.len());
    for request in requests.iter() {
        answers.push(authorize(&model, &build_request(&model, request)?));
    }
    for (request, answer) in requests.iter_mut().zip(answers) {
        stats.requests += 1;
        stats.allow += usize::from(answer.allow);
        stats.with_errors += usize::from(!answer.errors.is_empty());
        answer.store_into(request);
    }
    Ok(())
}
