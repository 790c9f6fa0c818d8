#!/usr/bin/env bash
# Sets up, builds and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
# The test build compiles the libraries in unity batches and without debug
# information: a clean build on a small machine stays short.
tools/build.sh -DLV_UNITY_BUILD=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
