#!/usr/bin/env bash
# Sets up the machine, builds the application optimised and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release
cmake --build --preset release --target jix jix-web-extension
exec build/release/src/jix "$@"
