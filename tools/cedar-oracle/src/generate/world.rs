//! The entities of one case and the requests against them. Entities are few (so that a
//! disagreement is easy to read), form a hierarchy without cycles (parents are only chosen
//! among entities listed later), and carry random subsets of the attributes and tags, so
//! that `has` and missing-attribute errors both occur. Some uids are "ghosts": referenced by
//! policies, attributes and requests but absent from the store.

use serde_json::{json, Map, Value};

use super::schema::{SchemaPlan, REFERENCED_TYPE};
use super::values::{random_value, Uid, Val};
use super::vocabulary::{Role, Ty, Vocabulary};
use crate::rng::Rng;

pub struct EntityData {
    pub uid: Uid,
    pub attrs: Vec<(String, Val)>,
    pub parents: Vec<Uid>,
    pub tags: Vec<(String, Val)>,
}

pub struct World {
    pub entities: Vec<EntityData>,
    pub ghosts: Vec<Uid>,
    pub actions: Vec<Uid>,
    /// Principal, action and resource of each request, chosen before the policies so that
    /// policy scopes can aim at them; otherwise almost every scope would miss.
    pub requests: Vec<(Uid, Uid, Uid)>,
}

impl World {
    /// A world; with a schema plan, one whose data conforms to that schema.
    pub fn generate(rng: &mut Rng, vocab: &Vocabulary, plan: Option<&SchemaPlan>) -> World {
        let (present, ghosts) = choose_uids(rng, vocab);
        let everyone: Vec<Uid> = present.iter().chain(ghosts.iter()).cloned().collect();
        // Under a schema, entity-valued attributes all name one entity type.
        let references: Vec<Uid> = match plan {
            Some(_) => everyone.iter().filter(|u| u.type_name == REFERENCED_TYPE).cloned().collect(),
            None => everyone.clone(),
        };
        let mut entities = Vec::new();
        for (position, uid) in present.iter().enumerate() {
            let parents = choose_parents(rng, vocab, uid, &present[position + 1..], &ghosts);
            let (attrs, tags) = match plan {
                Some(plan) => conforming_attrs_and_tags(rng, vocab, plan, &uid.type_name, &references),
                None => free_attrs_and_tags(rng, vocab, &references),
            };
            entities.push(EntityData { uid: uid.clone(), attrs, parents, tags });
        }
        let actions = vocab.actions.iter().map(|(name, _)| Uid::new("Action", name)).collect();
        let mut world = World { entities, ghosts, actions, requests: Vec::new() };
        world.requests = (0..rng.between(2, 5))
            .map(|_| match plan {
                Some(plan) => world.conforming_request_uids(rng, plan),
                None => world.request_uids(rng, vocab),
            })
            .collect();
        world
    }

    /// Request uids the schema admits: a non-group action and principal and resource types
    /// it applies to (present entities or ghosts).
    fn conforming_request_uids(&self, rng: &mut Rng, plan: &SchemaPlan) -> (Uid, Uid, Uid) {
        let applies = rng.pick(&plan.applies);
        let of_types = |rng: &mut Rng, types: &[&str]| {
            let candidates: Vec<Uid> = self.entities.iter().map(|e| &e.uid).chain(&self.ghosts).filter(|u| types.contains(&u.type_name.as_str())).cloned().collect();
            rng.pick(&candidates).clone()
        };
        let principal = of_types(rng, &applies.principals);
        let resource = of_types(rng, &applies.resources);
        (principal, Uid::new("Action", applies.action), resource)
    }

    /// `uid` and everything above it in the hierarchy (action groups included).
    pub fn self_and_ancestors(&self, vocab: &Vocabulary, uid: &Uid) -> Vec<Uid> {
        let mut found = vec![uid.clone()];
        let mut next = 0;
        while next < found.len() {
            let current = found[next].clone();
            next += 1;
            for parent in self.parents_of(vocab, &current) {
                if !found.contains(&parent) {
                    found.push(parent);
                }
            }
        }
        found
    }

    fn parents_of(&self, vocab: &Vocabulary, uid: &Uid) -> Vec<Uid> {
        if uid.type_name == "Action" {
            let groups = vocab.actions.iter().find(|(name, _)| *name == uid.id).map(|(_, groups)| *groups).unwrap_or(&[]);
            return groups.iter().map(|g| Uid::new("Action", g)).collect();
        }
        self.entities.iter().find(|e| e.uid == *uid).map(|e| e.parents.clone()).unwrap_or_default()
    }

    /// One of the requests' principals (`which` = 0), actions (1) or resources (2), or, with
    /// `above`, one of its ancestors.
    pub fn request_target(&self, rng: &mut Rng, vocab: &Vocabulary, which: usize, above: bool) -> Uid {
        let triple = rng.pick(&self.requests);
        let uid = [&triple.0, &triple.1, &triple.2][which];
        if above {
            rng.pick(&self.self_and_ancestors(vocab, uid)).clone()
        } else {
            uid.clone()
        }
    }

    /// Every uid a policy or request may name: present, ghost, or action.
    pub fn all_uids(&self) -> Vec<Uid> {
        self.entities.iter().map(|e| e.uid.clone()).chain(self.ghosts.iter().cloned()).chain(self.actions.iter().cloned()).collect()
    }

    /// A uid whose type has one of `roles`: usually present, sometimes a ghost.
    pub fn uid_in_roles(&self, rng: &mut Rng, vocab: &Vocabulary, roles: &[Role]) -> Uid {
        let fits = |uid: &&Uid| roles.contains(&vocab.kind(&uid.type_name).role);
        let present: Vec<&Uid> = self.entities.iter().map(|e| &e.uid).filter(fits).collect();
        let ghosts: Vec<&Uid> = self.ghosts.iter().filter(fits).collect();
        if !present.is_empty() && (ghosts.is_empty() || rng.percent(80)) {
            (*rng.pick(&present)).clone()
        } else if !ghosts.is_empty() {
            (*rng.pick(&ghosts)).clone()
        } else {
            rng.pick(&self.all_uids()).clone()
        }
    }

    /// Principal, action and resource of a request: usually of the expected roles.
    fn request_uids(&self, rng: &mut Rng, vocab: &Vocabulary) -> (Uid, Uid, Uid) {
        let principal = if rng.percent(85) { self.uid_in_roles(rng, vocab, &[Role::Principal]) } else { rng.pick(&self.all_uids()).clone() };
        let action = self.action(rng);
        let resource = if rng.percent(85) { self.uid_in_roles(rng, vocab, &[Role::Resource]) } else { rng.pick(&self.all_uids()).clone() };
        (principal, action, resource)
    }

    pub fn action(&self, rng: &mut Rng) -> Uid {
        if rng.percent(3) {
            Uid::new("Action", "ghost")
        } else {
            rng.pick(&self.actions).clone()
        }
    }

    /// The store as entity JSON, with action entities (their groups as parents) when asked.
    /// With `implicit`, values are spelled as schema-based parsing allows (see
    /// `Val::json_implicit`).
    pub fn entities_json(&self, vocab: &Vocabulary, with_actions: bool, implicit: Option<&mut Rng>) -> Value {
        let mut list: Vec<Value> = match implicit {
            Some(rng) => self.entities.iter().map(|e| entity_json(e, &mut |v: &Val| v.json_implicit(rng))).collect(),
            None => self.entities.iter().map(|e| entity_json(e, &mut Val::json)).collect(),
        };
        if with_actions {
            for (name, groups) in vocab.actions {
                let parents: Vec<Value> = groups.iter().map(|g| Uid::new("Action", g).json()).collect();
                list.push(json!({"uid": Uid::new("Action", name).json(), "attrs": {}, "parents": parents}));
            }
        }
        Value::Array(list)
    }
}

fn entity_json(entity: &EntityData, render: &mut dyn FnMut(&Val) -> Value) -> Value {
    let attrs: Map<String, Value> = entity.attrs.iter().map(|(k, v)| (k.clone(), render(v))).collect();
    let parents: Vec<Value> = entity.parents.iter().map(Uid::json).collect();
    let mut object = json!({"uid": entity.uid.json(), "attrs": attrs, "parents": parents});
    if !entity.tags.is_empty() {
        object["tags"] = Value::Object(entity.tags.iter().map(|(k, v)| (k.clone(), render(v))).collect());
    }
    object
}

type AttrsAndTags = (Vec<(String, Val)>, Vec<(String, Val)>);

/// Any attributes, of their usual types; tags mostly strings, sometimes longs.
fn free_attrs_and_tags(rng: &mut Rng, vocab: &Vocabulary, references: &[Uid]) -> AttrsAndTags {
    let attrs = vocab
        .entity_attrs
        .iter()
        .filter_map(|a| rng.percent(55).then(|| (a.name.to_owned(), random_value(rng, &a.ty, references))))
        .collect();
    let tags = vocab
        .tag_keys
        .iter()
        .filter_map(|k| {
            let ty = if rng.percent(90) { Ty::Str } else { Ty::Long };
            rng.percent(40).then(|| ((*k).to_owned(), random_value(rng, &ty, references)))
        })
        .collect();
    (attrs, tags)
}

/// The attributes the schema declares for the type (required ones always, optional ones
/// often) and string tags where the type declares tags.
fn conforming_attrs_and_tags(rng: &mut Rng, vocab: &Vocabulary, plan: &SchemaPlan, type_name: &str, references: &[Uid]) -> AttrsAndTags {
    let shape = plan.shape(type_name);
    let attrs = shape
        .attrs
        .iter()
        .filter_map(|d| {
            let attr = &vocab.entity_attrs[d.attr];
            (d.required || rng.percent(60)).then(|| (attr.name.to_owned(), random_value(rng, &attr.ty, references)))
        })
        .collect();
    let tags = if shape.tagged {
        vocab.tag_keys.iter().filter_map(|k| rng.percent(40).then(|| ((*k).to_owned(), random_value(rng, &Ty::Str, references)))).collect()
    } else {
        Vec::new()
    };
    (attrs, tags)
}

/// Picks which ids of each type are present (at least one principal and one resource);
/// the ids left over become ghosts.
fn choose_uids(rng: &mut Rng, vocab: &Vocabulary) -> (Vec<Uid>, Vec<Uid>) {
    let mut present = Vec::new();
    let mut ghosts = Vec::new();
    for kind in &vocab.kinds {
        let wanted = rng.between(0, 2);
        for (index, id) in kind.ids.iter().enumerate() {
            let uid = Uid::new(kind.type_name, id);
            if index < wanted { present.push(uid) } else { ghosts.push(uid) }
        }
    }
    for role in [Role::Principal, Role::Resource] {
        if !present.iter().any(|u| vocab.kind(&u.type_name).role == role) {
            let kind = vocab.kinds_with_role(role)[0];
            let uid = Uid::new(kind.type_name, kind.ids[kind.ids.len() - 1]);
            ghosts.retain(|g| *g != uid);
            present.insert(0, uid);
        }
    }
    (present, ghosts)
}

fn choose_parents(rng: &mut Rng, vocab: &Vocabulary, uid: &Uid, later: &[Uid], ghosts: &[Uid]) -> Vec<Uid> {
    let allowed = vocab.kind(&uid.type_name).parent_types;
    let mut candidates: Vec<&Uid> = later.iter().filter(|u| allowed.contains(&u.type_name.as_str())).collect();
    if rng.percent(15) {
        candidates.extend(ghosts.iter().filter(|u| allowed.contains(&u.type_name.as_str())));
    }
    candidates.into_iter().filter(|_| rng.percent(50)).cloned().collect()
}

/// A context record: without a plan most attributes, sometimes one of a wrong type; with a
/// plan the declared attributes (required ones always), each of its declared type.
pub fn random_context(rng: &mut Rng, vocab: &Vocabulary, uids: &[Uid], plan: Option<&SchemaPlan>) -> Vec<(String, Val)> {
    let Some(plan) = plan else {
        return vocab
            .context_attrs
            .iter()
            .filter_map(|a| {
                let ty = if rng.percent(5) { rng.pick(&Ty::scalars()).clone() } else { a.ty.clone() };
                rng.percent(70).then(|| (a.name.to_owned(), random_value(rng, &ty, uids)))
            })
            .collect();
    };
    let references: Vec<Uid> = uids.iter().filter(|u| u.type_name == REFERENCED_TYPE).cloned().collect();
    plan.context
        .iter()
        .filter_map(|d| {
            let attr = &vocab.context_attrs[d.attr];
            (d.required || rng.percent(70)).then(|| (attr.name.to_owned(), random_value(rng, &attr.ty, &references)))
        })
        .collect()
}
