#!/bin/sh
# Each manual page renders at 80 columns without a warning from man and groff.
# Usage: man_render_test.sh PAGE...
set -eu
status=0
for page in "$@"; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || {
    echo "$page: man failed" >&2
    status=1
  }
  if [ -n "$warnings" ]; then
    printf '%s:\n%s\n' "$page" "$warnings" >&2
    status=1
  fi
done
exit "$status"
