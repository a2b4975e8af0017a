# Prints the build targets that the tests listed by `ctest --show-only=json-v1` on standard input run.
# Each is a program of the build folder (the argument) that a test's command names: a test program,
# or the textbook itself. The commands come from the test files CMake wrote, since ctest leaves out
# the command of a test whose program is not built yet.

import glob
import json
import os
import re
import shlex
import sys

build = os.path.realpath(sys.argv[1])
chosen = {test["name"] for test in json.load(sys.stdin)["tests"]}
targets = set()
for testfile in glob.glob(os.path.join(build, "**", "CTestTestfile.cmake"), recursive=True):
    for line in open(testfile, encoding="utf-8"):
        test = re.match(r"add_test\(\[=\[(.*?)\]=\] (.*)\)$", line.strip())
        if not test or test.group(1) not in chosen:
            continue
        for word in shlex.split(test.group(2)):
            path = os.path.realpath(word)
            if path.startswith(build + os.sep):
                targets.add(os.path.basename(path))
print(" ".join(sorted(targets)))
