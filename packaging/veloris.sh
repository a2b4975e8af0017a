#!/bin/sh
# The textbook looks for its pages, test file and melodies in htdoc under the current directory, so
# it starts from its own folder, where htdoc lies beside the program file.
here=$(dirname "$(readlink -f "$0")")
cd "$here/@VELORIS_BIN_TO_PROGRAM_DIR@" || exit 1
exec ./veloris "$@"
