//! The boolean forms of the expression generator: connectives, comparisons, `like`, `has`,
//! `in`, `is`, set and extension tests, tags, and the guarded attribute access that real
//! policies use to avoid missing-attribute errors.

use super::exprs::{accessor, has_name, ExprGen};
use super::values::push_escaped;
use super::vocabulary::{Attr, Ty, STRINGS};

impl ExprGen<'_> {
    /// A boolean expression nested at most `depth` levels deep.
    pub fn boolean(&mut self, depth: usize) -> String {
        if depth == 0 {
            return self.leaf(&Ty::Bool);
        }
        let d = depth - 1;
        match self.rng.weighted(&[2, 6, 2, 6, 5, 4, 5, 5, 3, 4, 6, 3, 2, 6, 2, 1]) {
            0 => self.literal(&Ty::Bool),
            1 => self.and_or_chain(d),
            2 => format!("({}{})", self.unary_run("!"), self.boolean(d)),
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
            _ /* 14 */ => {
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
                match self.rng.below(6) {
                    // Methods of extension types check their arity only when evaluated.
                    5 => format!("({ip}.isIpv4({}))", self.of(&Ty::Ip, d)),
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
}
