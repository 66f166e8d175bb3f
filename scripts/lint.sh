#!/usr/bin/env bash
# The project's lint: formatting, clang-tidy and the include directions.
#   scripts/lint.sh BUILD_DIR [JOBS]   check; BUILD_DIR holds compile_commands.json
#   scripts/lint.sh --fix              rewrite the C++ files in the house format
# Runs every check, prints what each found, and exits 1 if any failed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
CLANG_TIDY="${CLANG_TIDY:-clang-tidy-16}"
RUN_CLANG_TIDY="${RUN_CLANG_TIDY:-run-clang-tidy-16}"
folders=(engine runtime apps tests bench fuzz)

# The project's own C++ files: tracked or new, never ignored ones.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- \
      "${folders[@]/%//*.h}" "${folders[@]/%//*.hpp}" "${folders[@]/%//*.cpp}" "${folders[@]/%//*.cc}" |
      sort -u | while read -r f; do [[ -f "$f" ]] && echo "$f"; done
  else
    find "${folders[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) 2>/dev/null | sort
  fi
}

mapfile -t files < <(sources)

if [[ "${1:-}" == "--fix" ]]; then
  [[ ${#files[@]} -eq 0 ]] || "$CLANG_FORMAT" -i --style=file "${files[@]}"
  exit 0
fi

build="${1:?usage: scripts/lint.sh BUILD_DIR [JOBS] | --fix}"
jobs="${2:-$(nproc)}"
failed=()

echo "lint: clang-format over ${#files[@]} files"
if [[ ${#files[@]} -gt 0 ]] && ! "$CLANG_FORMAT" --dry-run --Werror --style=file "${files[@]}"; then
  echo "lint: formatting differs; 'make format' rewrites the files" >&2
  failed+=(clang-format)
fi

echo "lint: clang-tidy over $build/compile_commands.json"
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "lint: no compile database in $build" >&2
  failed+=(clang-tidy)
else
  # Only the project's own translation units; g++-only warning flags are not errors for clang.
  pattern="^$root/($(IFS='|'; echo "${folders[*]}"))/"
  # Each file's run is bounded (scripts/clang-tidy-bounded.sh).
  if ! CLANG_TIDY="$(command -v "$CLANG_TIDY")" "$RUN_CLANG_TIDY" -quiet -p "$build" -j "$jobs" \
      -clang-tidy-binary "$root/scripts/clang-tidy-bounded.sh" \
      -extra-arg=-Wno-unknown-warning-option "$pattern" >"$build/clang-tidy.log" 2>&1; then
    # Keep the findings, drop the progress lines.
    grep -vE '^(\[[0-9]+/[0-9]+\]|[0-9]+ warnings? generated|Suppressed [0-9]+ warnings|Use -header-filter|Running clang-tidy|Enabled checks:|\S*clang-tidy[-a-z0-9.]* )' \
      "$build/clang-tidy.log" >&2 || true
    failed+=(clang-tidy)
  fi
fi

echo "lint: include directions"
if ! python3 scripts/check_includes.py "$root"; then
  failed+=(includes)
fi

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "lint: failed: ${failed[*]}" >&2
  exit 1
fi
echo "lint: clean"
