# Sourced by the scripts. The program and its tools read and write Russian text; a machine with no
# locale set (a fresh container, a CI runner) would otherwise run them in the 7-bit "C" locale.
# C.UTF-8 is part of every Debian system.
if [ -z "${LC_ALL:-}" ] && [ -z "${LC_CTYPE:-}" ] && [ -z "${LANG:-}" ]; then
  export LANG=C.UTF-8
fi
