"""The one argument of the workload scripts: a folder, never an option."""

import sys


def folder_argument(argv, usage):
    """(folder, None) when argv names one folder; else (None, exit status) once the usage is
    written: to standard output with status 0 when help was asked for, to standard error with
    status 2 otherwise. An option is never taken for a folder (`generate.py --help` once wrote
    every workload into ./--help)."""
    if len(argv) == 2 and not argv[1].startswith("-"):
        return argv[1], None
    asked_for_help = argv[1:] in (["-h"], ["--help"])
    (sys.stdout if asked_for_help else sys.stderr).write(usage)
    return None, 0 if asked_for_help else 2
