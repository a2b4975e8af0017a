#!/usr/bin/env bash
# Installs what is missing, builds, and starts the textbook from its own folder, where its content
# folder htdoc lies beside the program file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/locale.sh"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" veloris
# The web engine refuses to run as root inside its sandbox.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$root/build"
exec ./veloris
