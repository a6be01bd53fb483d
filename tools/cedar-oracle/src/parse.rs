//! `parse`: whether the official engine accepts policy texts. Each input line is a JSON
//! string holding a policy-set text; each output line is `{"text", "parses", "error"}` with
//! the engine's first error message for a refused text ("" for an accepted one). Used to
//! compare which texts our parser accepts, which the conformance format cannot express.

use std::io::{self, BufWriter, Write};
use std::str::FromStr;

use cedar_policy::PolicySet;
use serde_json::{json, Value};

use crate::cases::{for_each_case, open_lines, write_case};
use crate::engine::describe;

pub fn run(input: Option<&str>) -> Result<bool, String> {
    let lines = open_lines(input)?;
    let stdout = io::stdout();
    let mut out = BufWriter::new(stdout.lock());
    for_each_case(lines, |line, text| {
        let Value::String(text) = text else {
            return Err(format!("line {line}: expected a JSON string"));
        };
        let (parses, error) = match PolicySet::from_str(&text) {
            Ok(_) => (true, String::new()),
            Err(e) => (false, describe(&e)),
        };
        write_case(&mut out, &json!({"text": text, "parses": parses, "error": error}))
    })?;
    out.flush().map_err(|e| format!("cannot write output: {e}"))?;
    Ok(true)
}
