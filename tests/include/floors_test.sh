#!/usr/bin/env bash
# Compiles one-line sources with the include directories a library passes on: its own headers
# and those of lower floors are found, a header of a higher floor is not.
# Usage: floors_test.sh COMPILER FLOOR_HEADER HIGHER_HEADER -Idir...
set -u
compiler=$1 own=$2 higher=$3
shift 3
compile() { local header=$1; shift; printf '#include "%s"\n' "$header" | "$compiler" -std=c++20 -fsyntax-only -x c++ "$@" - 2>&1; }
if ! out=$(compile "$own" "$@"); then
  echo "the library's own header $own does not compile with its include roots:"; echo "$out"; exit 1
fi
out=$(compile "$higher" "$@")
if [ $? -eq 0 ]; then
  echo "$higher, a header of a higher floor, is reachable"; exit 1
fi
if ! grep -q "not found" <<<"$out"; then
  echo "$higher failed for another reason than not being found:"; echo "$out"; exit 1
fi
echo "ok: $own found, $higher not reachable"
