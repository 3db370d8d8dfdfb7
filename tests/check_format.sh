#!/bin/sh
# The tree follows .clang-format: lists every C++ file that clang-format
# would change, and fails if there is one. Vendored libraries under
# third_party/ keep their authors' format.
#   tests/check_format.sh [ROOT]
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"
command -v clang-format >/dev/null 2>&1 || { echo "clang-format is missing: run scripts/setup" >&2; exit 1; }
if [ -d .git ] || [ -f .git ]; then
  files=$(git ls-files '*.cpp' '*.h' ':!third_party')
else
  files=$(find . \( -name '*.cpp' -o -name '*.h' \) -not -path './third_party/*' | grep -v '/build' | sed 's|^\./||')
fi
unformatted=""
for f in $files; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted="$unformatted $f"
done
if [ -n "$unformatted" ]; then
  for f in $unformatted; do echo "not in the house format: $f (clang-format -i $f)"; done
  exit 1
fi
