//! cedar-oracle: the official Cedar engine as a test oracle and benchmark peer.
//!
//!   cedar-oracle decide [--check] [FILE]        recompute answers of conformance-format cases
//!   cedar-oracle generate --seed N --count M [--from I] [--schema] [--verbose]
//!                                               random cases with the official answers
//!   cedar-oracle bench --workloads DIR [--only NAME] [--samples N] [--min-time-ms N]
//!                                               median time per operation of each workload
//!   cedar-oracle parse [FILE]                   whether policy texts (JSON strings) parse
//!
//! Input is JSON Lines, plain or gzip; output goes to standard output, diagnostics to standard
//! error. Exit status: 0 on success, 1 when a check fails, 2 on a usage or input error.

mod bench;
mod cases;
mod decide;
mod engine;
mod generate;
mod parse;
mod rng;

use std::process::ExitCode;

const USAGE: &str = "usage:
  cedar-oracle decide [--check] [FILE|-]
  cedar-oracle generate --seed N --count M [--from I] [--schema] [--verbose]
  cedar-oracle bench --workloads DIR [--only NAME] [--samples N] [--min-time-ms N]
  cedar-oracle parse [FILE|-]";

/// Command-line words after the subcommand: `--flag`, `--option value` and positionals.
struct Args {
    words: Vec<String>,
}

impl Args {
    fn flag(&mut self, name: &str) -> bool {
        let before = self.words.len();
        self.words.retain(|w| w != name);
        before != self.words.len()
    }

    fn option(&mut self, name: &str) -> Result<Option<String>, String> {
        let Some(at) = self.words.iter().position(|w| w == name) else {
            return Ok(None);
        };
        if at + 1 >= self.words.len() {
            return Err(format!("{name} needs a value"));
        }
        let value = self.words.remove(at + 1);
        self.words.remove(at);
        Ok(Some(value))
    }

    fn number(&mut self, name: &str) -> Result<Option<u64>, String> {
        self.option(name)?
            .map(|v| v.parse::<u64>().map_err(|_| format!("{name} needs a non-negative integer, got {v:?}")))
            .transpose()
    }

    fn finish_with_at_most_one_positional(self) -> Result<Option<String>, String> {
        if let Some(unknown) = self.words.iter().find(|w| w.starts_with("--")) {
            return Err(format!("unknown option {unknown}"));
        }
        match self.words.len() {
            0 | 1 => Ok(self.words.into_iter().next()),
            _ => Err(format!("unexpected arguments: {}", self.words.join(" "))),
        }
    }
}

fn run(command: &str, mut args: Args) -> Result<bool, String> {
    match command {
        "decide" => {
            let check = args.flag("--check");
            let file = args.finish_with_at_most_one_positional()?;
            decide::run(file.as_deref(), check)
        }
        "generate" => {
            let with_schema = args.flag("--schema");
            let verbose = args.flag("--verbose");
            let seed = args.number("--seed")?.ok_or("--seed is required")?;
            let count = args.number("--count")?.ok_or("--count is required")?;
            let from = args.number("--from")?.unwrap_or(0);
            if args.finish_with_at_most_one_positional()?.is_some() {
                return Err("generate takes no file".to_owned());
            }
            generate::run(&generate::Settings { seed, from, count, with_schema, verbose })
        }
        "bench" => {
            let dir = args.option("--workloads")?.ok_or("--workloads is required")?;
            let samples = args.number("--samples")?.unwrap_or(31) as usize;
            let min_time = std::time::Duration::from_millis(args.number("--min-time-ms")?.unwrap_or(500));
            let only = args.option("--only")?;
            if args.finish_with_at_most_one_positional()?.is_some() {
                return Err("bench takes no file".to_owned());
            }
            bench::run(&dir, &bench::Settings { samples: samples.max(1), min_time, only })
        }
        "parse" => {
            let file = args.finish_with_at_most_one_positional()?;
            parse::run(file.as_deref())
        }
        _ => Err(format!("unknown subcommand {command:?}")),
    }
}

fn main() -> ExitCode {
    let mut words: Vec<String> = std::env::args().skip(1).collect();
    if words.is_empty() || words[0] == "--help" || words[0] == "-h" {
        eprintln!("{USAGE}");
        return if words.is_empty() { ExitCode::from(2) } else { ExitCode::SUCCESS };
    }
    let command = words.remove(0);
    match run(&command, Args { words }) {
        Ok(true) => ExitCode::SUCCESS,
        Ok(false) => ExitCode::from(1),
        Err(message) => {
            eprintln!("cedar-oracle {command}: {message}\n{USAGE}");
            ExitCode::from(2)
        }
    }
}
