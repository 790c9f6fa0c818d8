#!/usr/bin/env bash
# Sets up, builds and starts Lumivardex.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh
exec build/bin/Lumivardex "$@"
