#!/usr/bin/env bash
# consumer-test.sh BUILD_DIR SOURCE_DIR
# Installs the Util SDK (component development) from the Windows build into a temp prefix, builds the small
# consumer project against it with the same toolchain file, and runs it under
# Wine: it must start up and print a non-empty active setup file.
set -euo pipefail
build=$(cd "${1:?usage: consumer-test.sh BUILD_DIR SOURCE_DIR}" && pwd)
source=$(cd "${2:?usage: consumer-test.sh BUILD_DIR SOURCE_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --component development --prefix "$work/prefix" >"$work/install.log" \
  || { cat "$work/install.log"; exit 1; }
# A cross build finds target packages only under its roots: the prefix is one.
cmake -S "$source/tests/install/consumer" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=MinSizeRel >"$work/configure.log" 2>&1 \
  || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

# From the main build folder, so the run uses its Wine prefix.
output=$(cd "$build" && WINE_TEST_PREFIX="$build/wineprefix" "$source/tools/wine-run" "$work/build/consumer.exe")
echo "$output"
line=$(printf '%s\n' "$output" | tr -d '\r' | grep '^AktivIniFil=' || true)
if [ -z "$line" ] || [ "$line" = "AktivIniFil=" ]; then
  echo "consumer-test: no active setup file printed" >&2
  exit 1
fi
