#!/usr/bin/env bash
# reproducible.sh SOURCE_DIR WORK_DIR
# Releases the current commit in two clean clones at different paths, signed
# with a throwaway self-signed code-signing certificate made here, and checks
# that both give the same bytes (the program, the DLLs, the ZIPs, the
# installer with its custom action DLL, and the checksums), that the
# checksums hold, that each ZIP holds what it should (the SDK and DLL ZIPs in
# one folder named as the archive), and that the signatures (the custom
# action's in the installer too) verify and name the file, with the commit's
# time as signing time.
# Only committed work is released: the clones are of HEAD.
set -euo pipefail
source=$(cd "${1:?usage: reproducible.sh SOURCE_DIR WORK_DIR}" && pwd)
work=${2:?usage: reproducible.sh SOURCE_DIR WORK_DIR}
if ! git -C "$source" rev-parse --verify -q HEAD >/dev/null; then
  echo "skipped: $source is not a git clone with a commit"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
failures=0
fail() { echo "  FAIL $*"; failures=$((failures + 1)); }
ok() { echo "  ok   $*"; }

# The certificate, its key and password: in a private folder, gone at the end.
keys=$work/keys
mkdir -m 700 "$keys"
trap 'rm -rf "$keys"' EXIT
(umask 077 && head -c 18 /dev/urandom | base64 >"$keys/password")
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Orvel release test" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>"$keys/openssl.log" \
  || { cat "$keys/openssl.log"; exit 1; }
openssl pkcs12 -export -inkey "$keys/key.pem" -in "$keys/cert.pem" -out "$keys/sign.pfx" \
  -passout "file:$keys/password"
export ORVEL_SIGN_PFX=$keys/sign.pfx ORVEL_SIGN_CAFILE=$keys/cert.pem
ORVEL_SIGN_PASSWORD=$(cat "$keys/password")
export ORVEL_SIGN_PASSWORD
unset SOURCE_DATE_EPOCH

# Both clones are of the one commit that HEAD is now, though others commit
# while the first release runs.
commit=$(git -C "$source" rev-parse HEAD)
echo "releasing $(git -C "$source" log -1 --format='%h %s' "$commit" | cut -c1-72)"
clones=("$work/a/clone" "$work/second/place/another-clone")
for clone in "${clones[@]}"; do
  mkdir -p "$(dirname "$clone")"
  git clone -q --no-checkout "$source" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  started=$(date +%s)
  if ! "$clone/tools/release" >"$clone.log" 2>&1; then
    cat "$clone.log"
    echo "reproducible: tools/release failed in $clone"
    exit 1
  fi
  echo "release in $clone: $(( $(date +%s) - started )) s"
done
one=${clones[0]} two=${clones[1]}
if grep -qF -- "$ORVEL_SIGN_PASSWORD" "$one.log" "$two.log"; then
  fail "the password appears in the release's output"
fi

version=$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
files=("INI_Fil-$version-win64.zip" "INI_Fil-$version-win64.msi" "Util-$version-win64-sdk.zip"
       "Util-$version-win32-sdk.zip" "OrvelUtil-$version-win64.zip" "OrvelUtil-$version-win32.zip" SHA256SUMS)
for f in "${files[@]}"; do
  if [ ! -f "$one/dist/$f" ]; then
    fail "dist/$f missing"
  elif cmp -s "$one/dist/$f" "$two/dist/$f"; then
    ok "$f: same bytes ($(stat -c %s "$one/dist/$f") bytes)"
  else
    fail "$f differs: $(cmp "$one/dist/$f" "$two/dist/$f" || true)"
  fi
done
[ "$(ls "$one/dist" | wc -l)" -eq "${#files[@]}" ] || fail "dist/ holds other files: $(ls "$one/dist")"
[ "$(wc -l <"$one/dist/SHA256SUMS")" -eq $((${#files[@]} - 1)) ] || fail "SHA256SUMS does not list every file: $(cat "$one/dist/SHA256SUMS")"
(cd "$one/dist" && sha256sum --quiet -c SHA256SUMS) && ok "SHA256SUMS holds" || fail "SHA256SUMS does not hold"

exe=$work/INI_Fil.exe
unzip -p "$one/dist/INI_Fil-$version-win64.zip" bin/INI_Fil.exe >"$exe"
unzip -p "$two/dist/INI_Fil-$version-win64.zip" bin/INI_Fil.exe | cmp -s - "$exe" \
  && ok "INI_Fil.exe: same bytes" || fail "INI_Fil.exe differs"
com=$work/INI_Fil.com
unzip -p "$one/dist/INI_Fil-$version-win64.zip" bin/INI_Fil.com >"$com"
unzip -p "$two/dist/INI_Fil-$version-win64.zip" bin/INI_Fil.com | cmp -s - "$com" \
  && ok "INI_Fil.com: same bytes" || fail "INI_Fil.com differs"
# Each ZIP's files (directory entries aside): the program's at its root, the
# others under one folder named as the archive.
zip_files() { unzip -Z1 "$1" | grep -v '/$' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'; }
expect_zip() { # ZIP TOP_FOLDER(or -) FILE...
  local zip=$1 top=$2 expected listing
  shift 2
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  [ "$top" = - ] || expected=$(printf '%s\n' "$@" | sed "s|^|$top/|" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  listing=$(zip_files "$one/dist/$zip")
  if [ "$listing" != "$expected" ]; then
    fail "$zip holds: $listing; expected: $expected"
  elif [ "$top" != - ] && [ "$(unzip -Z1 "$one/dist/$zip" | cut -d/ -f1 | sort -u)" != "$top" ]; then
    fail "$zip has more than the one top folder $top"
  else
    ok "$zip: the expected files, $([ "$top" = - ] && echo "at its root" || echo "in $top/ alone")"
  fi
}
expect_zip "INI_Fil-$version-win64.zip" - README.txt bin/INI_Fil.com bin/INI_Fil.exe
mapfile -t headers < <(cd "$one/platform" && ls -- *.h | sed 's|^|include/platform/|')
headers+=(include/config/SetupCheck.h include/config/Util.h)
for arch in win64 win32; do
  expect_zip "Util-$version-$arch-sdk.zip" "Util-$version-$arch-sdk" Util-SDK.txt "${headers[@]}" \
    lib/libUtil.a lib/libPlatform.a lib/cmake/Util/UtilConfig.cmake lib/cmake/Util/UtilConfigVersion.cmake \
    lib/cmake/Util/UtilTargets.cmake lib/cmake/Util/UtilTargets-minsizerel.cmake
  expect_zip "OrvelUtil-$version-$arch.zip" "OrvelUtil-$version-$arch" OrvelUtil.txt bin/OrvelUtil.dll \
    include/OrvelUtil.bas include/OrvelUtil.cs include/OrvelUtil.h include/OrvelUtil.pas lib/OrvelUtil.def \
    lib/OrvelUtil.lib lib/libOrvelUtil.dll.a
done

# The texts name their architecture; the DLLs and import libraries are of it.
declare -A arch_text=([win64]="64-bit Windows (x64)" [win32]="32-bit Windows (x86)")
declare -A pe_format=([win64]=pei-x86-64 [win32]=pei-i386)
for arch in win64 win32; do
  for text in "Util-$version-$arch-sdk/Util-SDK.txt" "OrvelUtil-$version-$arch/OrvelUtil.txt"; do
    zip=${text%%/*}.zip
    first=$(unzip -p "$one/dist/$zip" "$text" | head -n 1 | tr -d '\r')
    [[ $first == *"for ${arch_text[$arch]}" ]] || fail "$text does not name ${arch_text[$arch]}: $first"
  done
  dll=$work/OrvelUtil-$arch.dll
  unzip -p "$one/dist/OrvelUtil-$version-$arch.zip" "OrvelUtil-$version-$arch/bin/OrvelUtil.dll" >"$dll"
  unzip -p "$two/dist/OrvelUtil-$version-$arch.zip" "OrvelUtil-$version-$arch/bin/OrvelUtil.dll" | cmp -s - "$dll" \
    && ok "OrvelUtil.dll ($arch): same bytes ($(stat -c %s "$dll") bytes)" || fail "OrvelUtil.dll ($arch) differs"
  format=$(objdump -a "$dll" | sed -n 's/.*file format //p')
  [ "$format" = "${pe_format[$arch]}" ] || fail "OrvelUtil.dll ($arch) is $format, not ${pe_format[$arch]}"
done

# The installer's custom action, as the package carries it.
check_dll=$work/IniFilCheck.dll
msiinfo extract "$one/dist/INI_Fil-$version-win64.msi" Binary.IniFilCheck.dll >"$check_dll" \
  || fail "the installer carries no Binary.IniFilCheck.dll"

if grep -rlaF -e "$one" -e "$two" -e "$source" "$one/dist" "$exe" "$com" "$work"/OrvelUtil-*.dll "$check_dll"; then
  fail "a build or source path in the release"
fi

epoch=$(git -C "$one" log -1 --format=%ct)
signed_at=$(date -u -d "@$epoch" '+%b %e %H:%M:%S %Y')
# file|name in its signature
for item in "$exe|Lyng-Orvel oppsettsfil" "$com|Lyng-Orvel oppsettsfil" \
            "$one/dist/INI_Fil-$version-win64.msi|Lyng-Orvel oppsettsfil" \
            "$work/OrvelUtil-win64.dll|OrvelUtil" "$work/OrvelUtil-win32.dll|OrvelUtil" \
            "$check_dll|Lyng-Orvel oppsettsfil"; do
  f=${item%%|*} name=${item#*|}
  if ! osslsigncode verify -CAfile "$keys/cert.pem" -in "$f" >"$work/verify.log" 2>&1; then
    fail "$(basename "$f"): the signature does not verify"; cat "$work/verify.log"
  elif ! grep -qxE "\s*Text description: $name" "$work/verify.log"; then
    fail "$(basename "$f"): not named \"$name\" in the signature: $(grep 'Text description' "$work/verify.log")"
  elif ! grep -qF "Signing time: $signed_at" "$work/verify.log"; then
    fail "$(basename "$f"): signing time is not the commit's ($signed_at)"; grep "Signing time" "$work/verify.log"
  else
    ok "$(basename "$f"): signed, verifies, named, signed at the commit's time"
  fi
done

echo "$failures failure(s)"
[ "$failures" -eq 0 ] && rm -rf "$work"/a "$work"/second
[ "$failures" -eq 0 ]
