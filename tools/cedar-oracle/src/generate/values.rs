//! Generated values, each rendered two ways: as Cedar expression text (for policies) and as
//! Cedar entity JSON (for entity attributes, tags and context).

use serde_json::{json, Map, Value};

use super::vocabulary::{Ty, LONGS, STRINGS, VALID_DATETIMES, VALID_DECIMALS, VALID_DURATIONS, VALID_IPS};
use crate::rng::Rng;

#[derive(Clone, Debug, PartialEq)]
pub struct Uid {
    pub type_name: String,
    pub id: String,
}

impl Uid {
    pub fn new(type_name: &str, id: &str) -> Self {
        Uid { type_name: type_name.to_owned(), id: id.to_owned() }
    }

    pub fn cedar(&self) -> String {
        format!("{}::{}", self.type_name, quote(&self.id))
    }

    pub fn json(&self) -> Value {
        json!({"type": self.type_name, "id": self.id})
    }
}

#[derive(Clone, Debug)]
pub enum Val {
    Bool(bool),
    Long(i64),
    Str(String),
    Set(Vec<Val>),
    Record(Vec<(String, Val)>),
    Entity(Uid),
    /// An extension value: constructor name and its string argument.
    Ext(&'static str, String),
}

impl Val {
    pub fn cedar(&self) -> String {
        match self {
            Val::Bool(b) => b.to_string(),
            Val::Long(n) => n.to_string(),
            Val::Str(s) => quote(s),
            Val::Set(items) => format!("[{}]", items.iter().map(Val::cedar).collect::<Vec<_>>().join(", ")),
            Val::Record(fields) => format!("{{{}}}", fields.iter().map(|(k, v)| format!("{}: {}", record_key(k), v.cedar())).collect::<Vec<_>>().join(", ")),
            Val::Entity(uid) => uid.cedar(),
            Val::Ext(function, arg) => format!("{function}({})", quote(arg)),
        }
    }

    pub fn json(&self) -> Value {
        match self {
            Val::Bool(b) => json!(b),
            Val::Long(n) => json!(n),
            Val::Str(s) => json!(s),
            Val::Set(items) => Value::Array(items.iter().map(Val::json).collect()),
            Val::Record(fields) => Value::Object(fields.iter().map(|(k, v)| (k.clone(), v.json())).collect::<Map<_, _>>()),
            Val::Entity(uid) => json!({"__entity": uid.json()}),
            Val::Ext(function, arg) => json!({"__extn": {"fn": function, "arg": arg}}),
        }
    }
}

impl Val {
    /// JSON as data parsed against a schema may spell it: entity references and extension
    /// values sometimes without their `__entity` / `__extn` escapes.
    pub fn json_implicit(&self, rng: &mut Rng) -> Value {
        match self {
            Val::Set(items) => Value::Array(items.iter().map(|v| v.json_implicit(rng)).collect()),
            Val::Record(fields) => Value::Object(fields.iter().map(|(k, v)| (k.clone(), v.json_implicit(rng))).collect::<Map<_, _>>()),
            Val::Entity(uid) if rng.percent(50) => uid.json(),
            Val::Ext(_, arg) if rng.percent(35) => json!(arg),
            Val::Ext(function, arg) if rng.percent(15) => json!({"fn": function, "arg": arg}),
            other => other.json(),
        }
    }
}

/// A record key: an identifier when it is one, else a string literal.
pub fn record_key(key: &str) -> String {
    if is_identifier(key) {
        key.to_owned()
    } else {
        quote(key)
    }
}

pub fn is_identifier(text: &str) -> bool {
    const RESERVED: &[&str] = &["true", "false", "if", "then", "else", "in", "like", "has", "is", "__cedar"];
    let mut chars = text.chars();
    matches!(chars.next(), Some(c) if c == '_' || c.is_ascii_alphabetic())
        && chars.all(|c| c == '_' || c.is_ascii_alphanumeric())
        && !RESERVED.contains(&text)
}

/// A Cedar string literal, written so that policy text exercises every form the lexer
/// reads: raw UTF-8, `\u{..}`, `\x..`, `\'` and the one-letter escapes.
pub fn quote(text: &str) -> String {
    let mut out = String::with_capacity(text.len() + 2);
    out.push('"');
    text.chars().for_each(|c| push_escaped(&mut out, c));
    out.push('"');
    out
}

/// Appends `c` as it is written inside a string literal. Which spelling a character gets
/// depends only on the character, so the same value always prints the same way.
pub fn push_escaped(out: &mut String, c: char) {
    match c {
        '"' => out.push_str("\\\""),
        '\\' => out.push_str("\\\\"),
        '\n' => out.push_str("\\n"),
        '\r' => out.push_str("\\r"),
        '\t' => out.push_str("\\t"),
        '\0' => out.push_str("\\0"),
        '\'' => out.push_str("\\'"),
        'q' => out.push_str("\\x71"),
        c if c.is_ascii() && !c.is_ascii_control() => out.push(c),
        // Odd code points beyond ASCII are escaped, even ones written raw.
        c if !c.is_ascii_control() && (c as u32).is_multiple_of(2) => out.push(c),
        c => out.push_str(&format!("\\u{{{:x}}}", c as u32)),
    }
}

/// A random well-formed value of `ty`; entity references are drawn from `uids`.
pub fn random_value(rng: &mut Rng, ty: &Ty, uids: &[Uid]) -> Val {
    match ty {
        Ty::Bool => Val::Bool(rng.percent(50)),
        Ty::Long => Val::Long(random_long(rng)),
        Ty::Str => Val::Str((*rng.pick(STRINGS)).to_owned()),
        Ty::Set(element) => Val::Set((0..rng.between(0, 3)).map(|_| random_value(rng, element, uids)).collect()),
        Ty::Record(fields) => Val::Record(fields.iter().map(|(name, t)| ((*name).to_owned(), random_value(rng, t, uids))).collect()),
        Ty::Entity => Val::Entity(rng.pick(uids).clone()),
        Ty::Decimal => Val::Ext("decimal", (*rng.pick(VALID_DECIMALS)).to_owned()),
        Ty::Ip => Val::Ext("ip", (*rng.pick(VALID_IPS)).to_owned()),
        Ty::Datetime => Val::Ext("datetime", (*rng.pick(VALID_DATETIMES)).to_owned()),
        Ty::Duration => Val::Ext("duration", (*rng.pick(VALID_DURATIONS)).to_owned()),
    }
}

/// Mostly small numbers, sometimes a boundary.
pub fn random_long(rng: &mut Rng) -> i64 {
    if rng.percent(70) {
        rng.between(0, 20) as i64 - 5
    } else {
        *rng.pick(LONGS)
    }
}
