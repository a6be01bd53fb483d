//! The official engine behind a small facade: builds its policy set, schema, entity store,
//! context and request from conformance-format JSON, and answers one request.

use std::str::FromStr;

use cedar_policy::{
    AuthorizationError, Authorizer, Context, Decision, Entities, EntityId, EntityTypeName, EntityUid, PolicySet,
    Request, Schema, ValidationMode, Validator,
};
use serde_json::{json, Value};

/// One test's shared parts, built once and reused for each of its requests.
pub struct CaseModel {
    pub policies: PolicySet,
    pub schema: Option<Schema>,
    pub entities: Entities,
}

/// The official answer to one request.
#[derive(Debug, Clone, PartialEq, Eq)]
pub struct Answer {
    pub allow: bool,
    pub reason: Vec<String>,
    pub errors: Vec<String>,
}

impl Answer {
    /// Writes the answer into a request object as `decision`, `reason` and `errors`.
    pub fn store_into(&self, request: &mut Value) {
        request["decision"] = json!(if self.allow { "allow" } else { "deny" });
        request["reason"] = json!(self.reason);
        request["errors"] = json!(self.errors);
    }

    /// Reads the expected answer a request carries; `None` when it carries none.
    pub fn expected_in(request: &Value) -> Option<Answer> {
        let allow = match request.get("decision")?.as_str()? {
            "allow" => true,
            "deny" => false,
            _ => return None,
        };
        Some(Answer { allow, reason: sorted_ids(request.get("reason")), errors: sorted_ids(request.get("errors")) })
    }
}

fn sorted_ids(list: Option<&Value>) -> Vec<String> {
    let mut ids: Vec<String> = list
        .and_then(Value::as_array)
        .map(|items| items.iter().filter_map(|v| v.as_str().map(str::to_owned)).collect())
        .unwrap_or_default();
    ids.sort();
    ids
}

/// Parses the test-level parts of a case. Policies get the ids "policy0", "policy1", … in
/// source order; entities are parsed against the schema when the case has one.
pub fn build_case(case: &Value) -> Result<CaseModel, String> {
    let text = case.get("policies").and_then(Value::as_str).ok_or("case has no \"policies\" text")?;
    let policies = PolicySet::from_str(text).map_err(|e| format!("policies do not parse: {}", describe(&e)))?;
    let schema = match case.get("schema") {
        None | Some(Value::Null) => None,
        Some(value) => Some(Schema::from_json_value(value.clone()).map_err(|e| format!("schema does not parse: {}", describe(&e)))?),
    };
    let entities_json = case.get("entities").cloned().unwrap_or_else(|| json!([]));
    let entities = Entities::from_json_value(entities_json, schema.as_ref())
        .map_err(|e| format!("entities do not parse: {}", describe(&e)))?;
    Ok(CaseModel { policies, schema, entities })
}

/// Whether the policies pass the official validator against the schema (strict mode).
pub fn policies_validate(model: &CaseModel) -> bool {
    match &model.schema {
        None => false,
        Some(schema) => Validator::new(schema.clone()).validate(&model.policies, ValidationMode::Strict).validation_passed(),
    }
}

/// Builds an entity uid from `{"type": ..., "id": ...}`.
pub fn entity_uid(value: Option<&Value>) -> Result<EntityUid, String> {
    let value = value.ok_or("missing entity reference")?;
    let type_name = value.get("type").and_then(Value::as_str).ok_or_else(|| format!("entity reference without \"type\": {value}"))?;
    let id = value.get("id").and_then(Value::as_str).ok_or_else(|| format!("entity reference without \"id\": {value}"))?;
    let type_name = EntityTypeName::from_str(type_name).map_err(|e| format!("bad entity type {type_name:?}: {e}"))?;
    Ok(EntityUid::from_type_name_and_id(type_name, EntityId::new(id)))
}

/// Builds the request of a request object; context and (when asked) the request itself are
/// checked against the schema.
pub fn build_request(model: &CaseModel, request: &Value) -> Result<Request, String> {
    let principal = entity_uid(request.get("principal")).map_err(|e| format!("principal: {e}"))?;
    let action = entity_uid(request.get("action")).map_err(|e| format!("action: {e}"))?;
    let resource = entity_uid(request.get("resource")).map_err(|e| format!("resource: {e}"))?;
    let context_json = request.get("context").cloned().unwrap_or_else(|| json!({}));
    let context = Context::from_json_value(context_json, model.schema.as_ref().map(|s| (s, &action)))
        .map_err(|e| format!("context does not parse: {}", describe(&e)))?;
    let validate = request.get("validateRequest").and_then(Value::as_bool).unwrap_or(false);
    let schema = if validate { model.schema.as_ref() } else { None };
    Request::new(principal, action, resource, context, schema).map_err(|e| format!("request is not valid: {}", describe(&e)))
}

/// Authorizes one request; ids are returned sorted.
pub fn authorize(model: &CaseModel, request: &Request) -> Answer {
    let response = Authorizer::new().is_authorized(request, &model.policies, &model.entities);
    let mut reason: Vec<String> = response.diagnostics().reason().map(ToString::to_string).collect();
    let mut errors: Vec<String> = response.diagnostics().errors().map(erroring_policy).collect();
    reason.sort();
    errors.sort();
    errors.dedup();
    Answer { allow: response.decision() == Decision::Allow, reason, errors }
}

fn erroring_policy(error: &AuthorizationError) -> String {
    match error {
        AuthorizationError::PolicyEvaluationError(failure) => failure.policy_id().to_string(),
    }
}

/// An error with its chain of causes: the engine's top-level messages are often generic.
pub fn describe(error: &dyn std::error::Error) -> String {
    let mut text = error.to_string();
    let mut cause = error.source();
    while let Some(inner) = cause {
        let message = inner.to_string();
        if !text.contains(&message) {
            text += ": ";
            text += &message;
        }
        cause = inner.source();
    }
    text
}
