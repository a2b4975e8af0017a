# Tells the test command whether the failed tests of the sanitizer pass are worth one more run.
# Exit status 0 when the last ctest run in the folder given (build-sanitize/Testing/Temporary) failed
# tests and every one of them met LeakSanitizer's tracer crash ("Tracer caught signal") and no
# finding of a sanitizer; 1 otherwise.

import pathlib
import re
import sys

folder = pathlib.Path(sys.argv[1])
failed = [line.split(":", 1)[1] for line in (folder / "LastTestsFailed.log").read_text().split() if ":" in line]
runs = {}
log = (folder / "LastTest.log").read_text(errors="replace")
for run in re.split(r"^(?=\d+/\d+ Testing: )", log, flags=re.M):
    name = re.match(r"\d+/\d+ Testing: (\S+)", run)
    if name:
        runs[name.group(1)] = run


def tracer_only(name):
    run = runs.get(name, "")
    return "Tracer caught signal" in run and not re.search(
        r"ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:", run)


sys.exit(0 if failed and all(tracer_only(name) for name in failed) else 1)
