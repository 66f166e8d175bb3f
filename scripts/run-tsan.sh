#!/usr/bin/env bash
# Runs a command for ThreadSanitizer. The thread sanitizer of g++ 12 cannot map its
# shadow memory when the kernel randomises addresses with more than 28 bits, so
# address randomisation is turned off for the command (and its children) there.
set -euo pipefail
bits="$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)"
if [[ "$bits" -gt 28 ]] && command -v setarch >/dev/null 2>&1; then
  exec setarch "$(uname -m)" -R "$@"
fi
exec "$@"
