//! The fixed world the generator draws from: entity types, ids, attributes with their
//! types, actions, tag keys, and pools of interesting literals (boundaries, escapes,
//! valid and invalid extension strings).
//!
//! Attribute types are fixed per name so that most generated expressions are well typed
//! and evaluate to something; type errors are injected deliberately, not by accident.

#[derive(Clone, Debug, PartialEq)]
pub enum Ty {
    Bool,
    Long,
    Str,
    Set(Box<Ty>),
    Record(Vec<(&'static str, Ty)>),
    Entity,
    Decimal,
    Ip,
    Datetime,
    Duration,
}

impl Ty {
    /// The simple types an expression generator asks for most often.
    pub fn scalars() -> [Ty; 8] {
        [Ty::Bool, Ty::Long, Ty::Str, Ty::Entity, Ty::Decimal, Ty::Ip, Ty::Datetime, Ty::Duration]
    }
}

pub struct Attr {
    pub name: &'static str,
    pub ty: Ty,
}

fn attr(name: &'static str, ty: Ty) -> Attr {
    Attr { name, ty }
}

/// An entity type with the ids entities of it may have and the types its parents may have.
pub struct EntityKind {
    pub type_name: &'static str,
    pub ids: &'static [&'static str],
    pub parent_types: &'static [&'static str],
    pub role: Role,
}

#[derive(Clone, Copy, PartialEq, Eq, Debug)]
pub enum Role {
    Principal,
    Group,
    Resource,
    Container,
}

pub struct Vocabulary {
    pub kinds: Vec<EntityKind>,
    pub entity_attrs: Vec<Attr>,
    pub context_attrs: Vec<Attr>,
    pub tag_keys: &'static [&'static str],
    /// Actions and the action groups each belongs to.
    pub actions: &'static [(&'static str, &'static [&'static str])],
}

impl Vocabulary {
    pub fn new() -> Self {
        let profile = Ty::Record(vec![("dept", Ty::Str), ("rank", Ty::Long)]);
        let meta = Ty::Record(vec![("k", Ty::Str), ("v", Ty::Long)]);
        Vocabulary {
            kinds: vec![
                EntityKind { type_name: "User", ids: &["alice", "bob", ""], parent_types: &["Group"], role: Role::Principal },
                EntityKind { type_name: "Agent", ids: &["a-1", "a 2", "émile"], parent_types: &["Group"], role: Role::Principal },
                EntityKind { type_name: "Group", ids: &["admins", "eng", "all"], parent_types: &["Group"], role: Role::Group },
                EntityKind { type_name: "Doc", ids: &["d1", "d2", "q\"uote"], parent_types: &["Folder"], role: Role::Resource },
                EntityKind { type_name: "Tools::Api", ids: &["search", "exec"], parent_types: &["Folder"], role: Role::Resource },
                EntityKind { type_name: "Folder", ids: &["root", "sub", "a::b"], parent_types: &["Folder"], role: Role::Container },
            ],
            entity_attrs: vec![
                attr("level", Ty::Long),
                attr("name", Ty::Str),
                attr("active", Ty::Bool),
                attr("labels", Ty::Set(Box::new(Ty::Str))),
                attr("owner", Ty::Entity),
                attr("profile", profile),
                attr("quota", Ty::Decimal),
                attr("net", Ty::Ip),
                attr("since", Ty::Datetime),
                attr("ttl", Ty::Duration),
                attr("display name", Ty::Str),
            ],
            context_attrs: vec![
                attr("n", Ty::Long),
                attr("s", Ty::Str),
                attr("ok", Ty::Bool),
                attr("ids", Ty::Set(Box::new(Ty::Long))),
                attr("src", Ty::Ip),
                attr("amount", Ty::Decimal),
                attr("at", Ty::Datetime),
                attr("elapsed", Ty::Duration),
                attr("meta", meta),
                attr("actor", Ty::Entity),
                attr("path", Ty::Str),
            ],
            tag_keys: &["env", "team", "tier"],
            actions: &[
                ("read", &["readOnly", "all"]),
                ("list", &["readOnly"]),
                ("write", &["all"]),
                ("delete", &["all"]),
                ("readOnly", &["all"]),
                ("all", &[]),
            ],
        }
    }

    pub fn kinds_with_role(&self, role: Role) -> Vec<&EntityKind> {
        self.kinds.iter().filter(|k| k.role == role).collect()
    }

    pub fn kind(&self, type_name: &str) -> &EntityKind {
        self.kinds.iter().find(|k| k.type_name == type_name).expect("entity type is in the vocabulary")
    }
}

pub const LONGS: &[i64] = &[
    0, 1, -1, 2, 3, 7, 10, 42, 100, -100, 1000,
    i64::MAX, i64::MAX - 1, i64::MIN, i64::MIN + 1,
    4_611_686_018_427_387_904, 3_037_000_499, 3_037_000_500, 9_007_199_254_740_993,
];

pub const STRINGS: &[&str] = &[
    "", "a", "alpha", "Alpha", "a*b", "x\\y", "tab\there", "ü", "party 🎉", "line\nbreak",
    "quote\"d", "s3://bucket/key", "/home/user/file.txt", "eng", "prod", "*", "\u{0}",
    "it's", "çà", "日本", "\u{1F600}x",
];

// The VALID_* pools also appear in entity and context data, which must parse. The BAD_* pools
// (malformed or borderline strings) appear only in policy text, where the engine decides.
pub const VALID_DECIMALS: &[&str] = &[
    "0.0", "1.5", "-1.25", "12.3456", "00.010", "922337203685477.5807", "-922337203685477.5808", "3.0",
    "1.50", "01.5000", "-0.0",
];
pub const BAD_DECIMALS: &[&str] = &[
    "1", "1.", ".5", "1.23456", "922337203685477.5808", "abc", "1.0.0", "-.", "+1.0", " 1.0", "",
];

pub const VALID_IPS: &[&str] = &[
    "127.0.0.1", "10.0.0.0/8", "192.168.1.10", "::1", "2001:db8::/32", "ff02::1", "224.0.0.1",
    "0.0.0.0/0", "10.1.2.3/24", "127.255.0.1/16", "fe80::1/128", "10.9.9.9/8",
    "0:0:0:0:0:0:0:1",
];
pub const BAD_IPS: &[&str] = &[
    "256.1.1.1", "1.2.3", "::1/129", "10.0.0.0/33", "abc", "1.2.3.4/", "01.2.3.4", "::1%eth0", "::ffff:1.2.3.4", "10.0.0.0/08", "",
];

pub const VALID_DATETIMES: &[&str] = &[
    "2024-10-15", "2024-10-15T11:35:00Z", "2024-10-15T11:35:00.123Z", "2024-10-15T11:35:00+0100",
    "2024-10-15T23:59:59.999-2359", "1970-01-01", "0001-01-01", "9999-12-31T23:59:59Z", "2024-02-29",
    "2024-10-15T10:35:00Z", "2024-10-15T10:35:00.000+0000", "1969-12-31T23:59:59.999Z",
];
pub const BAD_DATETIMES: &[&str] = &[
    "2023-02-30", "2024-13-01", "2024-10-15Z", "2024-10-15T11:35:00", "2024-10-15 11:35:00Z",
    "2024-10-15T24:00:00Z", "2016-12-31T23:59:60Z", "2024-1-5", "2024-10-15T11:35:00+2400", "",
];

pub const VALID_DURATIONS: &[&str] = &[
    "0ms", "1d", "2h30m", "-1d12h", "1h30m45s", "4s100ms", "9223372036854775807ms",
    "106751991167d", "90m", "-2s", "1h30m", "5400000ms", "0d", "-9223372036854775807ms",
];
pub const BAD_DURATIONS: &[&str] = &[
    "1s1d", "1s1s", "d", "1d ", "", "1.5h", "1d9223372036854775807ms", "106751991168d", "-", "1h-30m", "1D", "-9223372036854775808ms",
];
