//! `decide`: recomputes every request's answer with the official engine. With `--check` it
//! also compares each recomputed answer with the one the input carried and fails on any
//! difference, which is how the tool is checked against the shared conformance file.

use std::io::{self, BufWriter, Write};

use serde_json::{json, Value};

use crate::cases::{for_each_case, open_lines, write_case};
use crate::engine::{authorize, build_case, build_request, policies_validate, Answer};

#[derive(Default)]
struct Tally {
    tests: usize,
    requests: usize,
    agree: usize,
    differ: usize,
    unbuildable: usize,
    validation_differs: usize,
}

pub fn run(input: Option<&str>, check: bool) -> Result<bool, String> {
    let lines = open_lines(input)?;
    let stdout = io::stdout();
    let mut out = BufWriter::new(stdout.lock());
    let mut tally = Tally::default();
    for_each_case(lines, |line, mut case| {
        decide_case(line, &mut case, check, &mut tally);
        if !check {
            write_case(&mut out, &case)?;
        }
        Ok(())
    })?;
    out.flush().map_err(|e| format!("cannot write output: {e}"))?;
    report(&tally, check);
    Ok(!check || (tally.differ == 0 && tally.unbuildable == 0))
}

fn decide_case(line: usize, case: &mut Value, check: bool, tally: &mut Tally) {
    tally.tests += 1;
    let name = case.get("name").and_then(Value::as_str).unwrap_or("").to_owned();
    let model = build_case(case);
    if let Ok(model) = &model {
        if model.schema.is_some() && case.get("shouldValidate").and_then(Value::as_bool) != Some(policies_validate(model)) {
            tally.validation_differs += 1;
        }
    }
    let Some(requests) = case.get_mut("requests").and_then(Value::as_array_mut) else {
        return;
    };
    for request in requests.iter_mut() {
        tally.requests += 1;
        let expected = Answer::expected_in(request);
        let answer = model.as_ref().map_err(Clone::clone).and_then(|m| Ok(authorize(m, &build_request(m, request)?)));
        match answer {
            Ok(answer) => {
                if check {
                    count_agreement(&name, line, request, expected.as_ref(), &answer, tally);
                }
                answer.store_into(request);
            }
            Err(message) => {
                tally.unbuildable += 1;
                eprintln!("decide: line {line} ({name}): {message}");
                Answer { allow: false, reason: vec![], errors: vec![] }.store_into(request);
                request["oracleError"] = json!(message);
            }
        }
    }
}

fn count_agreement(name: &str, line: usize, request: &Value, expected: Option<&Answer>, answer: &Answer, tally: &mut Tally) {
    if expected == Some(answer) {
        tally.agree += 1;
        return;
    }
    tally.differ += 1;
    let description = request.get("description").and_then(Value::as_str).unwrap_or("");
    eprintln!("decide: line {line} ({name}) request {description:?}: expected {expected:?}, official engine says {answer:?}");
}

fn report(tally: &Tally, check: bool) {
    let mut summary = format!("decide: {} tests, {} requests", tally.tests, tally.requests);
    if check {
        summary += &format!("; {} agree with the expected answers, {} differ", tally.agree, tally.differ);
        summary += &format!("; shouldValidate differs in {} tests", tally.validation_differs);
    }
    summary += &format!("; {} could not be built", tally.unbuildable);
    eprintln!("{summary}");
}
