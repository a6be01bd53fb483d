//! Reading and writing test cases in the conformance format: one JSON object per line,
//! plain or gzip-compressed (detected from the first two bytes, not the file name).

use std::fs::File;
use std::io::{self, BufRead, BufReader, Read, Write};

use flate2::read::MultiGzDecoder;
use serde_json::Value;

const GZIP_MAGIC: [u8; 2] = [0x1f, 0x8b];

/// Opens `path` ("-" or `None` for standard input) as a line reader, decompressing gzip input.
pub fn open_lines(path: Option<&str>) -> Result<Box<dyn BufRead>, String> {
    let raw: Box<dyn Read> = match path {
        None | Some("-") => Box::new(io::stdin().lock()),
        Some(p) => Box::new(File::open(p).map_err(|e| format!("cannot open {p}: {e}"))?),
    };
    let mut buffered = BufReader::with_capacity(1 << 16, raw);
    let head = buffered.fill_buf().map_err(|e| format!("cannot read input: {e}"))?;
    if head.starts_with(&GZIP_MAGIC) {
        Ok(Box::new(BufReader::with_capacity(1 << 16, MultiGzDecoder::new(buffered))))
    } else {
        Ok(Box::new(buffered))
    }
}

/// Calls `each` with every non-blank line parsed as JSON, with its 1-based line number.
/// Stops at the first unreadable or malformed line.
pub fn for_each_case(
    input: Box<dyn BufRead>,
    mut each: impl FnMut(usize, Value) -> Result<(), String>,
) -> Result<(), String> {
    for (index, line) in input.lines().enumerate() {
        let number = index + 1;
        let line = line.map_err(|e| format!("line {number}: cannot read: {e}"))?;
        if line.trim().is_empty() {
            continue;
        }
        let case = serde_json::from_str(&line).map_err(|e| format!("line {number}: bad JSON: {e}"))?;
        each(number, case)?;
    }
    Ok(())
}

/// Writes one case as a single JSON line.
pub fn write_case(out: &mut impl Write, case: &Value) -> Result<(), String> {
    serde_json::to_writer(&mut *out, case).map_err(|e| format!("cannot write output: {e}"))?;
    out.write_all(b"\n").map_err(|e| format!("cannot write output: {e}"))
}
