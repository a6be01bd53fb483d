//! `bench`: the official engine's time on the shared workloads.
//!
//! For each workload directory (policies.cedar, entities.json, request.json and optionally
//! workload.json; see tools/cedar-workloads/README.md) the policy set is parsed once. What is
//! timed depends on the workload's measure: by default each authorization parses the entity
//! JSON and the request JSON, builds the request and asks for the decision, as the system
//! does per request; with "decision" the entities and request are built once and only the
//! decision is timed; with "remove" the listed policies are removed one by one from the set
//! as parsed (each operation parses the set again outside the timing, since a copy may be
//! laid out otherwise than a parse leaves it). Samples are batches long enough to time
//! reliably (a removal pass is one operation per sample, as it parses many policies); the
//! reported figure is the median of the per-operation times of the samples.
//! `--only NAME` measures that workload alone. One JSON line per workload goes to standard
//! output.

use std::fs;
use std::hint::black_box;
use std::path::{Path, PathBuf};
use std::str::FromStr;
use std::time::{Duration, Instant};

use cedar_policy::{Authorizer, Context, Decision, Entities, PolicyId, PolicySet, Request};
use serde_json::{json, Value};

use crate::engine::entity_uid;

/// A batch should run at least this long, so that timer overhead does not count.
const TARGET_SAMPLE: Duration = Duration::from_millis(2);
const WARM_UP: Duration = Duration::from_millis(200);

pub struct Settings {
    pub samples: usize,
    pub min_time: Duration,
    pub only: Option<String>,
}

/// What one timed operation of a workload is.
enum Measure {
    /// Entity and request JSON read, then the decision (the default).
    FromJson,
    /// The decision alone, over entities and a request built beforehand.
    Decision(Entities, Request),
    /// The listed policies removed one by one from the set as parsed.
    Remove(Vec<PolicyId>),
}

struct Workload {
    name: String,
    policy_text: String,
    policies: PolicySet,
    entities_json: String,
    request_json: String,
    measure: Measure,
}

pub fn run(dir: &str, settings: &Settings) -> Result<bool, String> {
    let mut folders = workload_folders(Path::new(dir))?;
    if let Some(only) = &settings.only {
        folders.retain(|folder| folder.file_name().is_some_and(|name| name == only.as_str()));
    }
    if folders.is_empty() {
        return Err(format!("no workloads (folders with policies.cedar) in {dir}"));
    }
    for folder in folders {
        let workload = load(&folder)?;
        let line = measure(&workload, settings)?;
        println!("{line}");
    }
    Ok(true)
}

fn workload_folders(dir: &Path) -> Result<Vec<PathBuf>, String> {
    let entries = fs::read_dir(dir).map_err(|e| format!("cannot list {}: {e}", dir.display()))?;
    let mut folders: Vec<PathBuf> = entries
        .filter_map(Result::ok)
        .map(|entry| entry.path())
        .filter(|path| path.join("policies.cedar").is_file())
        .collect();
    folders.sort();
    Ok(folders)
}

fn load(folder: &Path) -> Result<Workload, String> {
    let read = |file: &str| fs::read_to_string(folder.join(file)).map_err(|e| format!("cannot read {}: {e}", folder.join(file).display()));
    let policy_text = read("policies.cedar")?;
    let policies = PolicySet::from_str(&policy_text).map_err(|e| format!("{}: policies do not parse: {e}", folder.display()))?;
    let name = folder.file_name().map(|n| n.to_string_lossy().into_owned()).unwrap_or_default();
    let mut workload = Workload {
        name,
        policy_text,
        policies,
        entities_json: read("entities.json")?,
        request_json: read("request.json")?,
        measure: Measure::FromJson,
    };
    if folder.join("workload.json").is_file() {
        let settings: Value = serde_json::from_str(&read("workload.json")?).map_err(|e| format!("{}: workload.json: {e}", folder.display()))?;
        workload.measure = match settings.get("measure").and_then(Value::as_str) {
            Some("decision") => {
                let (entities, request) = build(&workload)?;
                Measure::Decision(entities, request)
            }
            Some("remove") => {
                let ids = settings.get("remove").and_then(Value::as_array).ok_or("workload.json: \"remove\" lists no ids")?;
                Measure::Remove(ids.iter().filter_map(Value::as_str).map(PolicyId::new).collect())
            }
            other => return Err(format!("{}: unknown measure {other:?}", folder.display())),
        };
    }
    Ok(workload)
}

/// The entity store and request of a workload, from its JSON texts.
fn build(workload: &Workload) -> Result<(Entities, Request), String> {
    let entities = Entities::from_json_str(&workload.entities_json, None).map_err(|e| format!("entities do not parse: {e}"))?;
    let mut request: Value = serde_json::from_str(&workload.request_json).map_err(|e| format!("request is not JSON: {e}"))?;
    let principal = entity_uid(request.get("principal"))?;
    let action = entity_uid(request.get("action"))?;
    let resource = entity_uid(request.get("resource"))?;
    let context = Context::from_json_value(request["context"].take(), None).map_err(|e| format!("context does not parse: {e}"))?;
    let request = Request::new(principal, action, resource, context, None).map_err(|e| format!("request is not valid: {e}"))?;
    Ok((entities, request))
}

/// One timed operation; returns what the workload reports as its "decision".
fn run_once(workload: &Workload, authorizer: &Authorizer) -> Result<String, String> {
    let decide = |request: &Request, entities: &Entities| {
        let decision = authorizer.is_authorized(request, &workload.policies, entities).decision();
        (if decision == Decision::Allow { "allow" } else { "deny" }).to_owned()
    };
    match &workload.measure {
        Measure::FromJson => {
            let (entities, request) = build(workload)?;
            Ok(decide(&request, &entities))
        }
        Measure::Decision(entities, request) => Ok(decide(request, entities)),
        Measure::Remove(_) => Err("a removal is timed by time_removals".to_owned()),
    }
}

/// The time of removing the listed policies one by one from the set as parsed afresh.
fn time_removals(workload: &Workload, ids: &[PolicyId]) -> Result<(Duration, String), String> {
    let mut parsed = PolicySet::from_str(&workload.policy_text).map_err(|e| format!("policies do not parse: {e}"))?;
    let start = Instant::now();
    for id in ids {
        parsed.remove_static(id.clone()).map_err(|e| format!("cannot remove {id}: {e}"))?;
    }
    let elapsed = start.elapsed();
    let left = format!("{} left", parsed.policies().count());
    drop(black_box(parsed));
    Ok((elapsed, left))
}

/// Per-operation times of samples: each sample times `batch` operations, enough of them to
/// last `target` together.
fn sample(settings: &Settings, target: Duration, mut once: impl FnMut() -> Duration) -> (Vec<f64>, usize) {
    let warm_up_end = Instant::now() + WARM_UP;
    let mut single = Duration::MAX;
    while Instant::now() < warm_up_end {
        single = single.min(once());
    }
    let batch = (target.as_nanos() / single.as_nanos().max(1)).max(1) as usize;
    let mut per_call_ns: Vec<f64> = Vec::new();
    let started = Instant::now();
    while per_call_ns.len() < settings.samples || started.elapsed() < settings.min_time {
        let mut total = Duration::ZERO;
        for _ in 0..batch {
            total += once();
        }
        per_call_ns.push(total.as_nanos() as f64 / batch as f64);
    }
    per_call_ns.sort_by(f64::total_cmp);
    (per_call_ns, batch)
}

fn measure(workload: &Workload, settings: &Settings) -> Result<Value, String> {
    let authorizer = Authorizer::new();
    let (decision, (per_call_ns, batch)) = match &workload.measure {
        Measure::Remove(ids) => {
            let (_, left) = time_removals(workload, ids).map_err(|e| format!("{}: {e}", workload.name))?;
            let once = || time_removals(workload, ids).map(|(elapsed, _)| elapsed).unwrap_or(Duration::MAX);
            (left, sample(settings, Duration::ZERO, once))
        }
        _ => {
            let decision = run_once(workload, &authorizer).map_err(|e| format!("{}: {e}", workload.name))?;
            let once = || {
                let start = Instant::now();
                black_box(run_once(workload, &authorizer).ok());
                start.elapsed()
            };
            (decision, sample(settings, TARGET_SAMPLE, once))
        }
    };
    Ok(json!({
        "workload": workload.name,
        "engine": "cedar-policy 4.10.0",
        "policies": workload.policies.policies().count(),
        "decision": decision,
        "median_ns": per_call_ns[per_call_ns.len() / 2].round(),
        "samples": per_call_ns.len(),
        "batch": batch,
    }))
}

