//! Random Cedar expressions of a requested type (the boolean forms are in booleans.rs).
//! Every compound expression comes back in parentheses, so any result is safe as an
//! operand; precedence itself is exercised by the unparenthesised `&&`/`||` and arithmetic
//! chains. A few percent of subexpressions are deliberately of the wrong type, and literals
//! come from pools with boundaries, escapes and malformed extension strings, so evaluation
//! errors of every kind occur.

use super::values::{quote, random_long, random_value, record_key, Uid};
use super::vocabulary::{
    Attr, Ty, Vocabulary, BAD_DATETIMES, BAD_DECIMALS, BAD_DURATIONS, BAD_IPS, VALID_DATETIMES,
    VALID_DECIMALS, VALID_DURATIONS, VALID_IPS,
};
use crate::rng::Rng;

pub struct ExprGen<'a> {
    pub rng: &'a mut Rng,
    pub vocab: &'a Vocabulary,
    /// The uids entity literals are drawn from.
    pub uids: &'a [Uid],
}

const WRONG_TYPE_PERCENT: u32 = 4;

impl ExprGen<'_> {
    /// A condition for a `when` or `unless` clause.
    pub fn condition(&mut self) -> String {
        let depth = self.rng.between(1, 3);
        self.boolean(depth)
    }

    /// An expression meant to have type `ty`, occasionally of another type on purpose.
    pub fn of(&mut self, ty: &Ty, depth: usize) -> String {
        if self.rng.percent(WRONG_TYPE_PERCENT) {
            let other = self.rng.pick(&Ty::scalars()).clone();
            return self.exactly(&other, depth);
        }
        self.exactly(ty, depth)
    }

    fn exactly(&mut self, ty: &Ty, depth: usize) -> String {
        match ty {
            Ty::Bool => self.boolean(depth),
            Ty::Long => self.long(depth),
            Ty::Str => self.string(depth),
            Ty::Entity => self.entity(depth),
            Ty::Set(element) => self.set(element, depth),
            Ty::Record(_) => self.record(ty, depth),
            Ty::Decimal => self.extension(ty, "decimal", VALID_DECIMALS, BAD_DECIMALS, depth),
            Ty::Ip => self.extension(ty, "ip", VALID_IPS, BAD_IPS, depth),
            Ty::Datetime => self.datetime(depth),
            Ty::Duration => self.duration(depth),
        }
    }

    pub(super) fn literal(&mut self, ty: &Ty) -> String {
        random_value(self.rng, ty, self.uids).cedar()
    }

    /// A literal or an attribute of that type.
    pub(super) fn leaf(&mut self, ty: &Ty) -> String {
        if self.rng.percent(50) {
            if let Some(access) = self.access(ty) {
                return access;
            }
        }
        self.literal(ty)
    }

    pub(super) fn if_then_else(&mut self, ty: &Ty, depth: usize) -> String {
        let condition = self.boolean(depth - 1);
        let then = self.of(ty, depth - 1);
        let otherwise = self.of(ty, depth - 1);
        format!("(if {condition} then {then} else {otherwise})")
    }

    pub(super) fn long(&mut self, depth: usize) -> String {
        if depth == 0 {
            return self.leaf(&Ty::Long);
        }
        let d = depth - 1;
        match self.rng.weighted(&[3, 3, 5, 2, 3, 2, 1]) {
            0 => self.literal(&Ty::Long),
            6 => self.record_field(&Ty::Long, d),
            1 => self.access(&Ty::Long).unwrap_or_else(|| self.literal(&Ty::Long)),
            2 => self.arithmetic_chain(d),
            3 => format!("({}{})", self.unary_run("-"), self.long(d)),
            4 => {
                let unit = *self.rng.pick(&["toDays", "toHours", "toMinutes", "toSeconds", "toMilliseconds"]);
                format!("({}.{unit}())", self.of(&Ty::Duration, d))
            }
            _ => self.if_then_else(&Ty::Long, depth),
        }
    }

    /// One to four copies of a prefix operator, the most the grammar allows in a row,
    /// sometimes spaced apart.
    pub(super) fn unary_run(&mut self, op: &str) -> String {
        let separator = if self.rng.percent(30) { " " } else { "" };
        vec![op; self.rng.between(1, 4)].join(separator)
    }

    fn arithmetic_chain(&mut self, d: usize) -> String {
        let count = self.rng.between(2, 3);
        let mut text = self.of(&Ty::Long, d);
        for _ in 1..count {
            let op = *self.rng.pick(&["+", "-", "*"]);
            let operand = if self.rng.percent(50) { random_long(self.rng).to_string() } else { self.of(&Ty::Long, d) };
            text = format!("{text} {op} {operand}");
        }
        format!("({text})")
    }

    pub(super) fn string(&mut self, depth: usize) -> String {
        if depth == 0 {
            return self.leaf(&Ty::Str);
        }
        match self.rng.below(6) {
            0 | 1 => self.leaf(&Ty::Str),
            5 => self.record_field(&Ty::Str, depth - 1),
            2 => format!("{}.getTag({})", self.entity(depth - 1), self.tag_key()),
            3 => self.access(&Ty::Str).unwrap_or_else(|| self.literal(&Ty::Str)),
            _ => self.if_then_else(&Ty::Str, depth),
        }
    }

    pub(super) fn entity(&mut self, depth: usize) -> String {
        let pick = if depth == 0 { self.rng.below(4) } else { self.rng.below(6) };
        match pick {
            0 => (*self.rng.pick(&["principal", "resource", "action"])).to_owned(),
            1 | 2 => self.rng.pick(self.uids).cedar(),
            3 => self.access(&Ty::Entity).unwrap_or_else(|| "principal".to_owned()),
            4 => format!("({}.owner)", self.entity(depth - 1)),
            _ => self.if_then_else(&Ty::Entity, depth),
        }
    }

    pub(super) fn set(&mut self, element: &Ty, depth: usize) -> String {
        if self.rng.percent(35) {
            if let Some(access) = self.access(&Ty::Set(Box::new(element.clone()))) {
                return access;
            }
        }
        let count = if self.rng.percent(10) { self.rng.between(4, 8) } else { self.rng.between(0, 3) };
        let items: Vec<String> = (0..count).map(|_| self.of(element, depth.saturating_sub(1))).collect();
        format!("[{}]", items.join(", "))
    }

    pub(super) fn record(&mut self, ty: &Ty, depth: usize) -> String {
        let Ty::Record(fields) = ty else { unreachable!("record() is only asked for record types") };
        if self.rng.percent(40) {
            if let Some(access) = self.access(ty) {
                return access;
            }
        }
        let mut parts: Vec<String> = fields.iter().map(|(name, t)| format!("{}: {}", record_key(name), self.of(t, depth.saturating_sub(1)))).collect();
        if self.rng.percent(20) {
            parts.push(format!("\"odd key\": {}", self.literal(&Ty::Long)));
        }
        format!("{{{}}}", parts.join(", "))
    }

    /// A field of a record expression (`.k`/`.v` of a meta-shaped record, or a missing one).
    fn record_field(&mut self, ty: &Ty, d: usize) -> String {
        let record = self.record(&self.meta_type(), d);
        let field = match (ty, self.rng.percent(85)) {
            (Ty::Long, true) => "v",
            (_, true) => "k",
            (_, false) => "x",
        };
        format!("({record}.{field})")
    }

    fn extension(&mut self, ty: &Ty, function: &str, valid: &[&str], bad: &[&str], depth: usize) -> String {
        if self.rng.percent(2) {
            return self.wrong_arity_call(function, valid);
        }
        match self.rng.below(10) {
            0..=4 => format!("{function}({})", quote(*self.rng.pick(valid))),
            5 => format!("{function}({})", quote(*self.rng.pick(bad))),
            6 if depth > 0 => format!("{function}({})", self.string(depth - 1)),
            6 | 7 => self.access(ty).unwrap_or_else(|| self.literal(ty)),
            _ if depth > 0 => self.if_then_else(ty, depth),
            _ => self.literal(ty),
        }
    }

    /// An extension constructor called with too few or too many arguments: this parses and
    /// fails only when evaluated.
    fn wrong_arity_call(&mut self, function: &str, valid: &[&str]) -> String {
        let count = *self.rng.pick(&[0, 2, 4]);
        let args: Vec<String> = (0..count).map(|_| quote(*self.rng.pick(valid))).collect();
        format!("{function}({})", args.join(", "))
    }

    /// A datetime: a constructor call or attribute, or arithmetic on other datetimes.
    fn datetime(&mut self, depth: usize) -> String {
        if depth == 0 || self.rng.percent(50) {
            return self.extension(&Ty::Datetime, "datetime", VALID_DATETIMES, BAD_DATETIMES, depth);
        }
        let start = self.of(&Ty::Datetime, depth - 1);
        if self.rng.percent(50) {
            format!("({start}.offset({}))", self.of(&Ty::Duration, depth - 1))
        } else {
            format!("({start}.toDate())")
        }
    }

    /// A duration: a constructor call or attribute, or derived from datetimes.
    fn duration(&mut self, depth: usize) -> String {
        if depth == 0 || self.rng.percent(50) {
            return self.extension(&Ty::Duration, "duration", VALID_DURATIONS, BAD_DURATIONS, depth);
        }
        let end = self.of(&Ty::Datetime, depth - 1);
        if self.rng.percent(50) {
            format!("({end}.durationSince({}))", self.of(&Ty::Datetime, depth - 1))
        } else {
            format!("({end}.toTime())")
        }
    }

    /// The record type of the `meta` context attribute.
    pub(super) fn meta_type(&self) -> Ty {
        self.vocab.context_attrs.iter().find(|a| a.name == "meta").map(|a| a.ty.clone()).expect("meta is a context attribute")
    }

    /// A tag name: usually a declared key, sometimes a missing one or a computed one.
    pub(super) fn tag_key(&mut self) -> String {
        match self.rng.below(8) {
            0 => "context.s".to_owned(),
            1 => quote("missing"),
            _ => quote(*self.rng.pick(self.vocab.tag_keys)),
        }
    }

    /// An attribute access whose declared type is `ty`, on principal, resource, context, an
    /// entity literal, or a nested record; `None` when no attribute has that type.
    pub(super) fn access(&mut self, ty: &Ty) -> Option<String> {
        let mut choices: Vec<String> = Vec::new();
        let bracket = self.rng.percent(10);
        for holder in ["principal", "resource"] {
            collect_accesses(holder, &self.vocab.entity_attrs, ty, bracket, &mut choices);
        }
        collect_accesses("context", &self.vocab.context_attrs, ty, bracket, &mut choices);
        let literal = self.rng.pick(self.uids).cedar();
        collect_accesses(&literal, &self.vocab.entity_attrs, ty, bracket, &mut choices);
        if choices.is_empty() {
            None
        } else {
            Some(self.rng.pick(&choices).clone())
        }
    }
}

fn collect_accesses(holder: &str, attrs: &[Attr], ty: &Ty, bracket: bool, out: &mut Vec<String>) {
    for attr in attrs {
        let path = format!("{holder}{}", accessor(attr.name, bracket));
        if attr.ty == *ty {
            out.push(path.clone());
        }
        if let Ty::Record(fields) = &attr.ty {
            out.extend(fields.iter().filter(|(_, t)| t == ty).map(|(name, _)| format!("{path}.{name}")));
        }
    }
}

/// `.name`, or `["name"]` when the name is not an identifier or `bracket` asks for it.
pub(super) fn accessor(name: &str, bracket: bool) -> String {
    if bracket || !super::values::is_identifier(name) {
        format!("[{}]", quote(name))
    } else {
        format!(".{name}")
    }
}

pub(super) fn has_name(name: &str) -> String {
    record_key(name)
}
