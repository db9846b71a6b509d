# SPDX-License-Identifier: MIT
"""Validates QUARVEL reports against docs/report.schema.json.

Usage: validate_report.py SCHEMA REPORT...
Prints one line per invalid report and exits 1 when any is invalid; exits 3
when the jsonschema module is missing.
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    sys.exit(3)


def main():
    schema = json.load(open(sys.argv[1], encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    bad = 0
    for path in sys.argv[2:]:
        try:
            with open(path, "rb") as f:
                # Strict UTF-8: a report is never anything else.
                document = json.loads(f.read().decode("utf-8"))
        except (ValueError, OSError) as error:
            print(f"{path}: not JSON: {error}")
            bad += 1
            continue
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        for error in errors[:5]:
            print(f"{path}: {'/'.join(str(p) for p in error.path)}: {error.message}")
        bad += bool(errors)
    sys.exit(1 if bad else 0)


main()
