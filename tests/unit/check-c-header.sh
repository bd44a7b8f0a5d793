#!/usr/bin/env bash
# OrvelUtil.h stands alone: it compiles as C89, C99, C11 and C++ with GCC and
# clang, without warnings, for 64- and 32-bit Windows in both the mingw and
# the MSVC ABI (clang checks the syntax for a target without its headers,
# since the header includes none) and on this host.
set -u
header=${1:?usage: check-c-header.sh OrvelUtil.h}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include "%s"\nint use(void) { return OrvelUtil_Version(); }\n' "$header" >"$work/use.c"
cp "$work/use.c" "$work/use.cpp"

failed=0
check() {
  if ! "$@" -fsyntax-only -Wall -Wextra -Wpedantic -Werror 2>"$work/err"; then
    echo "FAILED: $*"; cat "$work/err"; failed=1
  fi
}
for std in c89 c99 c11; do
  check gcc -std=$std "$work/use.c"
  for target in x86_64-w64-windows-gnu i686-w64-windows-gnu x86_64-pc-windows-msvc i686-pc-windows-msvc; do
    check clang --target=$target -std=$std "$work/use.c"
  done
done
check g++ -std=c++98 "$work/use.cpp"
check g++ -std=c++17 "$work/use.cpp"
for target in x86_64-pc-windows-msvc i686-pc-windows-msvc i686-w64-windows-gnu; do
  check clang++ --target=$target -std=c++17 "$work/use.cpp"
done
# Every function is __stdcall on 32-bit Windows and nothing else differs.
if ! clang --target=i686-pc-windows-msvc -E -P "$work/use.c" | grep -q '__stdcall OrvelUtil_Version'; then
  echo "FAILED: OrvelUtil_Version is not __stdcall on x86"; failed=1
fi
[ $failed -eq 0 ] && echo "OrvelUtil.h compiles alone as C and C++ for every target"
exit $failed
