#!/bin/sh
# Each manual page renders with man and groff without a single warning, and has its sections.
#   manpages_check.sh PAGE...
set -eu
for page in "$@"; do
  err="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null)"
  if [ -n "$err" ]; then echo "$page: $err"; exit 1; fi
  text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    printf '%s\n' "$text" | grep -qx "$section" || { echo "$page: no section $section"; exit 1; }
  done
done
echo "manual pages ok"
