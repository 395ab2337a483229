#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
# --sanitize: the same suite built with AddressSanitizer and UBSan, in
# build-asan/; any finding fails the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ "${1:-}" = "--sanitize" ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEYUEFANG_SANITIZE=ON >/dev/null
  cmake --build build-asan -j"$(nproc)"
  cd build-asan
  # Leaks are not checked: the graphics and font libraries keep what they
  # load until exit. The browser engine frees some of its own objects
  # through a base of another size, which the size check would stop at.
  export ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
  # The AT-SPI roads (and Orca's) are left out here: with the browser
  # engine's accessibility on, the sanitized app ends when its first web page
  # opens, inside the engine and with no report. The road itself runs
  # in-process in this suite.
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" -E '^(Atspi|Orca)[A-Za-z]*Road$'
  exit 0
fi
bash scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
