//! `bench`: the official engine's authorization time on the shared workloads.
//!
//! For each workload directory (policies.cedar, entities.json, request.json; see
//! tools/cedar-workloads/README.md) the policy set is parsed once; then each timed
//! authorization parses the entity JSON and the request JSON, builds the request and asks
//! for the decision, as the system does per request. Samples are batches of authorizations
//! long enough to time reliably; the reported figure is the median of the per-authorization
//! times of the samples. One JSON line per workload goes to standard output.

use std::fs;
use std::hint::black_box;
use std::path::{Path, PathBuf};
use std::str::FromStr;
use std::time::{Duration, Instant};

use cedar_policy::{Authorizer, Context, Decision, Entities, PolicySet, Request};
use serde_json::{json, Value};

use crate::engine::entity_uid;

/// A batch should run at least this long, so that timer overhead does not count.
const TARGET_SAMPLE: Duration = Duration::from_millis(2);
const WARM_UP: Duration = Duration::from_millis(200);

pub struct Settings {
    pub samples: usize,
    pub min_time: Duration,
}

struct Workload {
    name: String,
    policies: PolicySet,
    entities_json: String,
    request_json: String,
}

pub fn run(dir: &str, settings: &Settings) -> Result<bool, String> {
    let folders = workload_folders(Path::new(dir))?;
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
    let policies = PolicySet::from_str(&read("policies.cedar")?).map_err(|e| format!("{}: policies do not parse: {e}", folder.display()))?;
    let name = folder.file_name().map(|n| n.to_string_lossy().into_owned()).unwrap_or_default();
    Ok(Workload { name, policies, entities_json: read("entities.json")?, request_json: read("request.json")? })
}

/// One authorization from JSON text, as timed.
fn authorize_once(workload: &Workload, authorizer: &Authorizer) -> Result<Decision, String> {
    let entities = Entities::from_json_str(&workload.entities_json, None).map_err(|e| format!("entities do not parse: {e}"))?;
    let mut request: Value = serde_json::from_str(&workload.request_json).map_err(|e| format!("request is not JSON: {e}"))?;
    let principal = entity_uid(request.get("principal"))?;
    let action = entity_uid(request.get("action"))?;
    let resource = entity_uid(request.get("resource"))?;
    let context = Context::from_json_value(request["context"].take(), None).map_err(|e| format!("context does not parse: {e}"))?;
    let request = Request::new(principal, action, resource, context, None).map_err(|e| format!("request is not valid: {e}"))?;
    Ok(authorizer.is_authorized(&request, &workload.policies, &entities).decision())
}

fn measure(workload: &Workload, settings: &Settings) -> Result<Value, String> {
    let authorizer = Authorizer::new();
    let decision = authorize_once(workload, &authorizer).map_err(|e| format!("{}: {e}", workload.name))?;
    let warm_up_end = Instant::now() + WARM_UP;
    let mut single = Duration::MAX;
    while Instant::now() < warm_up_end {
        let start = Instant::now();
        black_box(authorize_once(workload, &authorizer).ok());
        single = single.min(start.elapsed());
    }
    let batch = (TARGET_SAMPLE.as_nanos() / single.as_nanos().max(1)).max(1) as usize;
    let mut per_call_ns: Vec<f64> = Vec::new();
    let started = Instant::now();
    while per_call_ns.len() < settings.samples || started.elapsed() < settings.min_time {
        let start = Instant::now();
        for _ in 0..batch {
            black_box(authorize_once(workload, &authorizer).ok());
        }
        per_call_ns.push(start.elapsed().as_nanos() as f64 / batch as f64);
    }
    per_call_ns.sort_by(f64::total_cmp);
    Ok(json!({
        "workload": workload.name,
        "engine": "cedar-policy 4.10.0",
        "policies": workload.policies.policies().count(),
        "decision": if decision == Decision::Allow { "allow" } else { "deny" },
        "median_ns": per_call_ns[per_call_ns.len() / 2].round(),
        "samples": per_call_ns.len(),
        "batch": batch,
    }))
}

