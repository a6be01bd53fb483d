//! `generate`: random cases in the conformance format with the official engine's answers.
//!
//! Case `i` of seed `s` depends only on `(s, i)`, so `--count` can grow without changing the
//! cases before it, and a failing case is reproduced from its name ("generated/s/i"). A
//! candidate the official engine refuses (a policy that does not parse, data that does not
//! fit) is replaced by the next candidate from the same random stream and counted.

mod exprs;
mod policies;
mod values;
mod vocabulary;
mod world;

use std::io::{self, BufWriter, Write};

use serde_json::{json, Value};

use crate::cases::write_case;
use crate::engine::{authorize, build_case, build_request};
use crate::rng::Rng;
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
    if with_schema {
        return Err("--schema is not available yet".to_owned());
    }
    let vocab = Vocabulary::new();
    let stdout = io::stdout();
    let mut out = BufWriter::new(stdout.lock());
    let mut stats = Stats::default();
    for index in from..from.saturating_add(count) {
        let case = generate_answered(&vocab, seed, index, verbose, &mut stats)?;
        write_case(&mut out, &case)?;
    }
    out.flush().map_err(|e| format!("cannot write output: {e}"))?;
    eprintln!(
        "generate: {count} cases, {} requests ({} allow, {} with errors); {} candidates refused by the engine and replaced",
        stats.requests, stats.allow, stats.with_errors, stats.rejected
    );
    Ok(true)
}

fn generate_answered(vocab: &Vocabulary, seed: u64, index: u64, verbose: bool, stats: &mut Stats) -> Result<Value, String> {
    let mut rng = Rng::for_item(seed, index);
    for _ in 0..ATTEMPTS_PER_CASE {
        let mut case = candidate(&mut rng, vocab, format!("generated/{seed}/{index}"));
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

fn candidate(rng: &mut Rng, vocab: &Vocabulary, name: String) -> Value {
    let world = World::generate(rng, vocab);
    let policies = policies::policy_set(rng, vocab, &world);
    let uids = world.all_uids();
    let requests: Vec<Value> = world
        .requests
        .iter()
        .enumerate()
        .map(|(n, (principal, action, resource))| {
            let context = Val::Record(random_context(rng, vocab, &uids));
            json!({
                "description": format!("request {n}"),
                "principal": principal.json(),
                "action": action.json(),
                "resource": resource.json(),
                "context": context.json(),
            })
        })
        .collect();
    json!({
        "name": name,
        "policies": policies,
        "schema": null,
        "entities": world.entities_json(vocab, true),
        "shouldValidate": false,
        "requests": requests,
    })
}

/// Fills in the official answers; fails when the engine refuses any part of the case.
fn answer(case: &mut Value, stats: &mut Stats) -> Result<(), String> {
    let model = build_case(case)?;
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
