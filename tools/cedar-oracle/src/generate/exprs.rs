//! Random Cedar expressions of a requested type. Every compound expression comes back in
//! parentheses, so any result is safe as an operand; precedence itself is exercised by the
//! unparenthesised `&&`/`||` and arithmetic chains. A few percent of subexpressions are
//! deliberately of the wrong type, and literals come from pools with boundaries, escapes and
//! malformed extension strings, so evaluation errors of every kind occur.

use super::values::{push_escaped, quote, random_long, random_value, record_key, Uid};
use super::vocabulary::{
    Attr, Ty, Vocabulary, BAD_DATETIMES, BAD_DECIMALS, BAD_DURATIONS, BAD_IPS, STRINGS, VALID_DATETIMES,
    VALID_DECIMALS, VALID_DURATIONS, VALID_IPS,
};
use crate::rng::Rng;

pub struct ExprGen<'a> {
    pub rng: &'a mut Rng,
    pub vocab: &'a Vocabulary,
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

    fn literal(&mut self, ty: &Ty) -> String {
        random_value(self.rng, ty, self.uids).cedar()
    }

    /// A literal, an attribute of that type, or (for booleans) a variable-free leaf.
    fn leaf(&mut self, ty: &Ty) -> String {
        if self.rng.percent(50) {
            if let Some(access) = self.access(ty) {
                return access;
            }
        }
        self.literal(ty)
    }

    fn if_then_else(&mut self, ty: &Ty, depth: usize) -> String {
        let condition = self.boolean(depth - 1);
        let then = self.of(ty, depth - 1);
        let otherwise = self.of(ty, depth - 1);
        format!("(if {condition} then {then} else {otherwise})")
    }

    pub fn boolean(&mut self, depth: usize) -> String {
        if depth == 0 {
            return self.leaf(&Ty::Bool);
        }
        let d = depth - 1;
        match self.rng.weighted(&[2, 6, 2, 6, 5, 4, 5, 5, 3, 4, 6, 3, 2, 6, 2, 1]) {
            0 => self.literal(&Ty::Bool),
            1 => self.and_or_chain(d),
            2 => format!("(!{})", self.boolean(d)),
            3 => self.comparison(&Ty::Long, d),
            4 => self.equality(d),
            5 => self.like(d),
            6 => self.has(d),
            7 => self.membership(d),
            8 => self.is_type(d),
            9 => self.set_test(d),
            10 => self.extension_test(d),
            11 => self.tag_test(d),
            12 => self.if_then_else(&Ty::Bool, depth),
            13 => self.guarded_access(d),
            15 => self.set_reordered(d),
            _ => {
                let ty = self.rng.pick(&Ty::scalars()).clone();
                self.comparison(&ty, d)
            }
        }
    }

    fn and_or_chain(&mut self, d: usize) -> String {
        let count = self.rng.between(2, 4);
        let mut text = self.maybe_negated(d);
        for _ in 1..count {
            let op = if self.rng.percent(50) { "&&" } else { "||" };
            text = format!("{text} {op} {}", self.maybe_negated(d));
        }
        format!("({text})")
    }

    fn maybe_negated(&mut self, d: usize) -> String {
        let operand = self.boolean(d);
        if self.rng.percent(15) { format!("!{operand}") } else { operand }
    }

    fn comparison(&mut self, ty: &Ty, d: usize) -> String {
        let op = *self.rng.pick(&["<", "<=", ">", ">=", "==", "!="]);
        format!("({} {op} {})", self.of(ty, d), self.of(ty, d))
    }

    fn equality(&mut self, d: usize) -> String {
        let ty = self.any_type();
        let other = if self.rng.percent(10) { self.any_type() } else { ty.clone() };
        let op = if self.rng.percent(75) { "==" } else { "!=" };
        format!("({} {op} {})", self.of(&ty, d), self.of(&other, d))
    }

    /// A set literal compared with a reordered copy that repeats an element: sets are equal
    /// regardless of order and duplicates.
    fn set_reordered(&mut self, d: usize) -> String {
        let element = self.rng.pick(&[Ty::Long, Ty::Str, Ty::Entity, Ty::Decimal]).clone();
        let items: Vec<String> = (0..self.rng.between(1, 3)).map(|_| self.of(&element, d)).collect();
        let mut copy = items.clone();
        copy.reverse();
        copy.push(items[0].clone());
        format!("([{}] == [{}])", items.join(", "), copy.join(", "))
    }

    fn any_type(&mut self) -> Ty {
        match self.rng.below(12) {
            0 => Ty::Set(Box::new(Ty::Long)),
            1 => Ty::Set(Box::new(Ty::Entity)),
            2 => self.vocab.context_attrs.iter().find(|a| a.name == "meta").map(|a| a.ty.clone()).unwrap_or(Ty::Long),
            _ => self.rng.pick(&Ty::scalars()).clone(),
        }
    }

    fn like(&mut self, d: usize) -> String {
        let subject = self.string(d);
        let base = *self.rng.pick(STRINGS);
        format!("({subject} like {})", self.pattern(base))
    }

    /// A pattern derived from `base`: some characters replaced by wildcards, literal stars
    /// escaped, and sometimes a leading or trailing wildcard.
    fn pattern(&mut self, base: &str) -> String {
        let mut body = String::new();
        if self.rng.percent(30) {
            body.push('*');
        }
        for c in base.chars() {
            if self.rng.percent(15) {
                body.push('*');
                continue;
            }
            match c {
                '*' => body.push_str("\\*"),
                c => push_escaped(&mut body, c),
            }
        }
        if self.rng.percent(30) {
            body.push('*');
        }
        format!("\"{body}\"")
    }

    fn has(&mut self, d: usize) -> String {
        match self.rng.below(4) {
            0 => {
                let attr = self.rng.pick(&self.vocab.context_attrs);
                format!("(context has {})", has_name(attr.name))
            }
            1 => format!("({} has profile.{})", self.entity(d), if self.rng.percent(50) { "dept" } else { "missing" }),
            2 => format!("({} has {})", self.record(&self.meta_type(), d), if self.rng.percent(50) { "k" } else { "x" }),
            _ => {
                let attr = self.rng.pick(&self.vocab.entity_attrs);
                format!("({} has {})", self.entity(d), has_name(attr.name))
            }
        }
    }

    fn meta_type(&self) -> Ty {
        self.vocab.context_attrs.iter().find(|a| a.name == "meta").map(|a| a.ty.clone()).expect("meta is a context attribute")
    }

    fn membership(&mut self, d: usize) -> String {
        let subject = self.entity(d);
        if self.rng.percent(30) {
            let count = self.rng.between(0, 3);
            let items: Vec<String> = (0..count).map(|_| self.entity(d)).collect();
            format!("({subject} in [{}])", items.join(", "))
        } else {
            format!("({subject} in {})", self.entity(d))
        }
    }

    fn is_type(&mut self, d: usize) -> String {
        let types = ["User", "Agent", "Group", "Doc", "Folder", "Tools::Api", "Action", "Nope"];
        let type_name = *self.rng.pick(&types);
        let subject = self.entity(d);
        if self.rng.percent(40) {
            format!("({subject} is {type_name} in {})", self.entity(d))
        } else {
            format!("({subject} is {type_name})")
        }
    }

    fn set_test(&mut self, d: usize) -> String {
        let element = self.rng.pick(&[Ty::Long, Ty::Str, Ty::Entity]).clone();
        let set = self.set(&element, d);
        match self.rng.below(4) {
            0 => format!("({set}.contains({}))", self.of(&element, d)),
            1 => format!("({set}.containsAll({}))", self.set(&element, d)),
            2 => format!("({set}.containsAny({}))", self.set(&element, d)),
            _ => format!("({set}.isEmpty())"),
        }
    }

    fn extension_test(&mut self, d: usize) -> String {
        match self.rng.below(4) {
            0 => {
                let method = *self.rng.pick(&["lessThan", "lessThanOrEqual", "greaterThan", "greaterThanOrEqual"]);
                let (a, b) = (self.of(&Ty::Decimal, d), self.of(&Ty::Decimal, d));
                format!("({a}.{method}({b}))")
            }
            1 => {
                let ip = self.of(&Ty::Ip, d);
                match self.rng.below(5) {
                    0 => format!("({ip}.isIpv4())"),
                    1 => format!("({ip}.isIpv6())"),
                    2 => format!("({ip}.isLoopback())"),
                    3 => format!("({ip}.isMulticast())"),
                    _ => format!("({ip}.isInRange({}))", self.of(&Ty::Ip, d)),
                }
            }
            2 => self.comparison(&Ty::Datetime, d),
            _ => self.comparison(&Ty::Duration, d),
        }
    }

    fn tag_key(&mut self) -> String {
        match self.rng.below(8) {
            0 => "context.s".to_owned(),
            1 => quote("missing"),
            _ => quote(*self.rng.pick(self.vocab.tag_keys)),
        }
    }

    fn tag_test(&mut self, d: usize) -> String {
        let subject = self.entity(d);
        let key = self.tag_key();
        match self.rng.below(3) {
            0 => format!("({subject}.hasTag({key}))"),
            1 => format!("({subject}.hasTag({key}) && {subject}.getTag({key}) == {})", self.string(d)),
            _ => format!("({subject}.getTag({key}) == {})", self.string(d)),
        }
    }

    /// `X has a && <test of X.a>`: the usual way policies avoid missing-attribute errors.
    fn guarded_access(&mut self, d: usize) -> String {
        let (holder, attrs) = if self.rng.percent(40) {
            ("context".to_owned(), &self.vocab.context_attrs)
        } else {
            (self.rng.pick(&["principal", "resource"]).to_string(), &self.vocab.entity_attrs)
        };
        let attr: &Attr = self.rng.pick(attrs);
        let access = format!("{holder}{}", accessor(attr.name, self.rng.percent(15)));
        let test = self.test_of(&access, &attr.ty.clone(), d);
        format!("({holder} has {} && {test})", has_name(attr.name))
    }

    /// A boolean test of a term of type `ty`.
    fn test_of(&mut self, term: &str, ty: &Ty, d: usize) -> String {
        match ty {
            Ty::Bool => term.to_owned(),
            Ty::Long | Ty::Datetime | Ty::Duration => {
                let op = *self.rng.pick(&["<", "<=", ">", ">=", "==", "!="]);
                format!("{term} {op} {}", self.of(ty, d))
            }
            Ty::Str => {
                let base = *self.rng.pick(STRINGS);
                format!("{term} like {}", self.pattern(base))
            }
            Ty::Set(element) => format!("{term}.contains({})", self.of(element, d)),
            Ty::Entity => format!("{term} in {}", self.entity(d)),
            Ty::Decimal => format!("{term}.greaterThan({})", self.of(ty, d)),
            Ty::Ip => format!("{term}.isInRange({})", self.of(ty, d)),
            Ty::Record(fields) => format!("{term} has {}", fields[0].0),
        }
    }

    pub fn long(&mut self, depth: usize) -> String {
        if depth == 0 {
            return self.leaf(&Ty::Long);
        }
        let d = depth - 1;
        match self.rng.weighted(&[3, 3, 5, 2, 3, 2, 1]) {
            0 => self.literal(&Ty::Long),
            6 => self.record_field(&Ty::Long, d),
            1 => self.access(&Ty::Long).unwrap_or_else(|| self.literal(&Ty::Long)),
            2 => self.arithmetic_chain(d),
            3 => format!("(-{})", self.long(d)),
            4 => {
                let unit = *self.rng.pick(&["toDays", "toHours", "toMinutes", "toSeconds", "toMilliseconds"]);
                format!("({}.{unit}())", self.of(&Ty::Duration, d))
            }
            _ => self.if_then_else(&Ty::Long, depth),
        }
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

    pub fn string(&mut self, depth: usize) -> String {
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

    pub fn entity(&mut self, depth: usize) -> String {
        let pick = if depth == 0 { self.rng.below(4) } else { self.rng.below(6) };
        match pick {
            0 => (*self.rng.pick(&["principal", "resource", "action"])).to_owned(),
            1 | 2 => self.rng.pick(self.uids).cedar(),
            3 => self.access(&Ty::Entity).unwrap_or_else(|| "principal".to_owned()),
            4 => format!("({}.owner)", self.entity(depth - 1)),
            _ => self.if_then_else(&Ty::Entity, depth),
        }
    }

    fn set(&mut self, element: &Ty, depth: usize) -> String {
        if self.rng.percent(35) {
            if let Some(access) = self.access(&Ty::Set(Box::new(element.clone()))) {
                return access;
            }
        }
        let count = self.rng.between(0, 3);
        let items: Vec<String> = (0..count).map(|_| self.of(element, depth.saturating_sub(1))).collect();
        format!("[{}]", items.join(", "))
    }

    fn record(&mut self, ty: &Ty, depth: usize) -> String {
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
        match self.rng.below(10) {
            0..=4 => format!("{function}({})", quote(*self.rng.pick(valid))),
            5 => format!("{function}({})", quote(*self.rng.pick(bad))),
            6 if depth > 0 => format!("{function}({})", self.string(depth - 1)),
            6 | 7 => self.access(ty).unwrap_or_else(|| self.literal(ty)),
            _ if depth > 0 => self.if_then_else(ty, depth),
            _ => self.literal(ty),
        }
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

    /// An attribute access whose declared type is `ty`, on principal, resource, context, an
    /// entity literal, or a nested record; `None` when no attribute has that type.
    fn access(&mut self, ty: &Ty) -> Option<String> {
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
fn accessor(name: &str, bracket: bool) -> String {
    if bracket || !super::values::is_identifier(name) {
        format!("[{}]", quote(name))
    } else {
        format!(".{name}")
    }
}

fn has_name(name: &str) -> String {
    record_key(name)
}
