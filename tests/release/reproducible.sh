#!/usr/bin/env bash
# reproducible.sh SOURCE_DIR WORK_DIR
# Releases the current commit in two clean clones at different paths, signed
# with a throwaway self-signed code-signing certificate made here, and checks
# that both give the same bytes (the program, the ZIPs, the installer and the
# checksums), that the checksums hold and that the signatures verify and name
# the program, with the commit's time as signing time.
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

clones=("$work/a/clone" "$work/second/place/another-clone")
for clone in "${clones[@]}"; do
  mkdir -p "$(dirname "$clone")"
  git clone -q "$source" "$clone"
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
files=("INI_Fil-$version-win64.zip" "INI_Fil-$version-win64.msi" "Util-$version-win64-sdk.zip" SHA256SUMS)
for f in "${files[@]}"; do
  if [ ! -f "$one/dist/$f" ]; then
    fail "dist/$f missing"
  elif cmp -s "$one/dist/$f" "$two/dist/$f"; then
    ok "$f: same bytes ($(stat -c %s "$one/dist/$f") bytes)"
  else
    fail "$f differs: $(cmp "$one/dist/$f" "$two/dist/$f" || true)"
  fi
done
[ "$(ls "$one/dist" | wc -l)" -eq 4 ] || fail "dist/ holds other files: $(ls "$one/dist")"
(cd "$one/dist" && sha256sum --quiet -c SHA256SUMS) && ok "SHA256SUMS holds" || fail "SHA256SUMS does not hold"

exe=$work/INI_Fil.exe
unzip -p "$one/dist/INI_Fil-$version-win64.zip" bin/INI_Fil.exe >"$exe"
unzip -p "$two/dist/INI_Fil-$version-win64.zip" bin/INI_Fil.exe | cmp -s - "$exe" \
  && ok "INI_Fil.exe: same bytes" || fail "INI_Fil.exe differs"
listing=$(unzip -Z1 "$one/dist/INI_Fil-$version-win64.zip")
grep -qx "README.txt" <<<"$listing" || fail "no README.txt in the program ZIP: $listing"
listing=$(unzip -Z1 "$one/dist/Util-$version-win64-sdk.zip")
grep -qx "lib/cmake/Util/UtilConfig.cmake" <<<"$listing" || fail "no UtilConfig.cmake in the SDK: $listing"
if grep -rlaF -e "$one" -e "$two" -e "$source" "$one/dist" "$exe"; then
  fail "a build or source path in the release"
fi

epoch=$(git -C "$one" log -1 --format=%ct)
signed_at=$(date -u -d "@$epoch" '+%b %e %H:%M:%S %Y')
for f in "$exe" "$one/dist/INI_Fil-$version-win64.msi"; do
  if ! osslsigncode verify -CAfile "$keys/cert.pem" -in "$f" >"$work/verify.log" 2>&1; then
    fail "$(basename "$f"): the signature does not verify"; cat "$work/verify.log"
  elif ! grep -q "Text description: Lyng-Orvel oppsettsfil" "$work/verify.log"; then
    fail "$(basename "$f"): no program name in the signature"
  elif ! grep -qF "Signing time: $signed_at" "$work/verify.log"; then
    fail "$(basename "$f"): signing time is not the commit's ($signed_at)"; grep "Signing time" "$work/verify.log"
  else
    ok "$(basename "$f"): signed, verifies, named, signed at the commit's time"
  fi
done

echo "$failures failure(s)"
[ "$failures" -eq 0 ] && rm -rf "$work"/a "$work"/second
[ "$failures" -eq 0 ]
