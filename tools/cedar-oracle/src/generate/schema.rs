//! Schema mode: a random schema over the vocabulary (which attributes each entity type
//! declares, required or optional; which types carry tags; what each action applies to;
//! the context's shape), written in Cedar's JSON schema format with its alternative
//! spellings (`EntityOrCommon`, common types, a second namespace), and the rules that make
//! the generated data conform to it.

use serde_json::{json, Map, Value};

use super::vocabulary::{Attr, Ty, Vocabulary};
use crate::rng::Rng;

/// The entity type that entity-valued attributes name in schema mode.
pub const REFERENCED_TYPE: &str = "User";

/// Actions that requests may use; the rest are groups only.
pub const REQUEST_ACTIONS: &[&str] = &["read", "list", "write", "delete"];

pub struct Declared {
    pub attr: usize,
    pub required: bool,
}

pub struct EntityShape {
    pub type_name: &'static str,
    pub attrs: Vec<Declared>,
    pub tagged: bool,
}

pub struct AppliesTo {
    pub action: &'static str,
    pub principals: Vec<&'static str>,
    pub resources: Vec<&'static str>,
}

pub struct SchemaPlan {
    pub shapes: Vec<EntityShape>,
    pub context: Vec<Declared>,
    pub applies: Vec<AppliesTo>,
    /// Whether the context type is written once as a common type.
    context_as_common_type: bool,
}

impl SchemaPlan {
    pub fn generate(rng: &mut Rng, vocab: &Vocabulary) -> SchemaPlan {
        let shapes = vocab
            .kinds
            .iter()
            .map(|kind| EntityShape { type_name: kind.type_name, attrs: declare(rng, &vocab.entity_attrs, 45), tagged: rng.percent(50) })
            .collect();
        let context = declare(rng, &vocab.context_attrs, 70);
        let principal_types = ["User", "Agent"];
        let resource_types = ["Doc", "Tools::Api", "Folder"];
        let applies = REQUEST_ACTIONS
            .iter()
            .map(|action| AppliesTo { action, principals: subset(rng, &principal_types), resources: subset(rng, &resource_types) })
            .collect();
        SchemaPlan { shapes, context, applies, context_as_common_type: rng.percent(50) }
    }

    pub fn shape(&self, type_name: &str) -> &EntityShape {
        self.shapes.iter().find(|s| s.type_name == type_name).expect("every vocabulary type has a shape")
    }

    pub fn to_json(&self, rng: &mut Rng, vocab: &Vocabulary) -> Value {
        let mut root_types = Map::new();
        let mut tools_types = Map::new();
        for (shape, kind) in self.shapes.iter().zip(&vocab.kinds) {
            let mut declaration = json!({
                "memberOfTypes": kind.parent_types,
                "shape": record_type(rng, &vocab.entity_attrs, &shape.attrs),
            });
            if shape.tagged {
                declaration["tags"] = type_json(rng, &Ty::Str);
            }
            match shape.type_name.strip_prefix("Tools::") {
                Some(local) => tools_types.insert(local.to_owned(), declaration),
                None => root_types.insert(shape.type_name.to_owned(), declaration),
            };
        }
        let context = record_type(rng, &vocab.context_attrs, &self.context);
        let mut common_types = Map::new();
        let context_ref = if self.context_as_common_type {
            common_types.insert("RequestContext".to_owned(), context);
            json!({"type": "RequestContext"})
        } else {
            context
        };
        json!({
            "": {"commonTypes": common_types, "entityTypes": root_types, "actions": self.actions_json(vocab, &context_ref)},
            "Tools": {"entityTypes": tools_types, "actions": {}},
        })
    }

    fn actions_json(&self, vocab: &Vocabulary, context: &Value) -> Value {
        let mut actions = Map::new();
        for (name, groups) in vocab.actions {
            let member_of: Vec<Value> = groups.iter().map(|g| json!({"id": g})).collect();
            let mut declaration = json!({"memberOf": member_of});
            if let Some(applies) = self.applies.iter().find(|a| a.action == *name) {
                declaration["appliesTo"] = json!({"principalTypes": applies.principals, "resourceTypes": applies.resources, "context": context});
            }
            actions.insert((*name).to_owned(), declaration);
        }
        Value::Object(actions)
    }
}

fn declare(rng: &mut Rng, attrs: &[Attr], percent: u32) -> Vec<Declared> {
    (0..attrs.len()).filter_map(|attr| rng.percent(percent).then(|| Declared { attr, required: rng.percent(50) })).collect()
}

/// A non-empty subset, in the given order.
fn subset(rng: &mut Rng, items: &[&'static str]) -> Vec<&'static str> {
    let chosen: Vec<&'static str> = items.iter().copied().filter(|_| rng.percent(60)).collect();
    if chosen.is_empty() { vec![*rng.pick(items)] } else { chosen }
}

fn record_type(rng: &mut Rng, attrs: &[Attr], declared: &[Declared]) -> Value {
    let mut attributes = Map::new();
    for d in declared {
        let mut spec = type_json(rng, &attrs[d.attr].ty);
        if !d.required {
            spec["required"] = json!(false);
        } else if rng.percent(20) {
            spec["required"] = json!(true);
        }
        attributes.insert(attrs[d.attr].name.to_owned(), spec);
    }
    json!({"type": "Record", "attributes": attributes})
}

/// A type in one of its JSON spellings, chosen at random where there are several.
fn type_json(rng: &mut Rng, ty: &Ty) -> Value {
    let either = |rng: &mut Rng, plain: Value, name: &str| if rng.percent(30) { json!({"type": "EntityOrCommon", "name": name}) } else { plain };
    match ty {
        Ty::Bool => either(rng, json!({"type": "Boolean"}), "Bool"),
        Ty::Long => either(rng, json!({"type": "Long"}), "Long"),
        Ty::Str => either(rng, json!({"type": "String"}), "String"),
        Ty::Entity => either(rng, json!({"type": "Entity", "name": REFERENCED_TYPE}), REFERENCED_TYPE),
        Ty::Decimal => either(rng, json!({"type": "Extension", "name": "decimal"}), "decimal"),
        Ty::Ip => either(rng, json!({"type": "Extension", "name": "ipaddr"}), "ipaddr"),
        Ty::Datetime => either(rng, json!({"type": "Extension", "name": "datetime"}), "datetime"),
        Ty::Duration => either(rng, json!({"type": "Extension", "name": "duration"}), "duration"),
        Ty::Set(element) => json!({"type": "Set", "element": type_json(rng, element)}),
        Ty::Record(fields) => {
            let attributes: Map<String, Value> = fields.iter().map(|(name, t)| ((*name).to_owned(), type_json(rng, t))).collect();
            json!({"type": "Record", "attributes": attributes})
        }
    }
}
