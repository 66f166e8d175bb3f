#!/usr/bin/env bash
# clang-tidy with a bound on its time, for the lint's parallel runner: a
# translation unit that takes longer than TIDY_SECONDS (600 unless set) fails
# the lint with a line naming it, instead of holding the whole run.
#   CLANG_TIDY=clang-tidy-16 scripts/clang-tidy-bounded.sh ARGS... FILE
set -uo pipefail

seconds="${TIDY_SECONDS:-600}"
timeout "$seconds" "${CLANG_TIDY:-clang-tidy-16}" "$@"
rc=$?
if [[ $rc -eq 124 ]]; then
  echo "lint: clang-tidy took over $seconds s on ${*: -1}"
fi
exit "$rc"
