#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh builds.
#
# usage: tests/package/check_package.sh DEB
#
# - lintian reports no error (its warnings are printed, see the README);
# - the desktop entry passes desktop-file-validate and the AppStream metainfo
#   appstreamcli validate --no-net;
# - the contents: the plug-ins, the app and the renderer where hosts and the
#   desktop look for them, the icons, manual pages and copyright;
# - the programs print the package's version;
# - as root (CI): dpkg -i installs it, lv2ls finds the plug-in, dpkg -r
#   removes every one of its files. Without root the package is unpacked into
#   a scratch folder with dpkg -x, and the programs run from there.
set -euo pipefail
deb="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
uri="https://ostrilo.example.org/plugins/vantrel"
failures=0

fail() {
    echo "check-package: FAILED: $*"
    failures=$((failures + 1))
}

version="$(dpkg-deb -f "$deb" Version)"
echo "check-package: $(basename "$deb"), version $version"
echo "check-package: Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q 'libfftw3-single3' || fail "FFTW's single-precision library is not declared"

# lintian: errors fail, warnings are shown. It refuses to run as root
# without --allow-root.
lintian_args=(--display-info)
[ "$(id -u)" -eq 0 ] && lintian_args+=(--allow-root)
report="$(lintian "${lintian_args[@]}" "$deb" 2>&1 || true)"
echo "check-package: lintian says:"
echo "${report:-  (nothing)}"
if grep -q '^E: ' <<<"$report"; then
    fail "lintian reports errors"
fi

scratch="$(mktemp -d)"
cleanup() {
    rm -rf "$scratch"
    if [ "${installed:-0}" = 1 ]; then
        dpkg -r vantrel >/dev/null 2>&1 || true
    fi
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$scratch/root"
root="$scratch/root"

desktop-file-validate "$root/usr/share/applications/org.ostrilo.vantrel.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.ostrilo.vantrel.metainfo.xml" || fail "appstreamcli validate"

for path in usr/bin/vantrel usr/bin/vantrel-render \
            usr/lib/vst3/Vantrel.vst3/Contents/x86_64-linux/Vantrel.so \
            usr/lib/lv2/Vantrel.lv2/manifest.ttl usr/lib/lv2/Vantrel.lv2/dsp.ttl usr/lib/lv2/Vantrel.lv2/libVantrel.so \
            usr/share/applications/org.ostrilo.vantrel.desktop usr/share/metainfo/org.ostrilo.vantrel.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/org.ostrilo.vantrel.svg \
            usr/share/icons/hicolor/48x48/apps/org.ostrilo.vantrel.png \
            usr/share/icons/hicolor/256x256/apps/org.ostrilo.vantrel.png \
            usr/share/man/man1/vantrel.1.gz usr/share/man/man1/vantrel-render.1.gz \
            usr/share/doc/vantrel/copyright usr/share/doc/vantrel/changelog.gz; do
    [ -f "$root/$path" ] || fail "the package has no /$path"
done
for page in vantrel vantrel-render; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | head -n 1 | grep -q "\"Vantrel $version\"" \
        || fail "the manual page of $page does not name version $version"
done
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.ostrilo.vantrel.metainfo.xml" \
    || fail "the metainfo has no release $version"
grep -q "doap:revision \"$version\"" "$root/usr/lib/lv2/Vantrel.lv2/dsp.ttl" || fail "the LV2 bundle is not version $version"
[ "$(grep -c 'a pset:Preset' "$root/usr/lib/lv2/Vantrel.lv2/manifest.ttl")" = 48 ] || fail "the LV2 bundle does not list 48 presets (Init and the 47 factory presets)"
# Every count of factory presets the package states is the library's own.
factory="$("$root/usr/bin/vantrel-render" --list-presets 2>/dev/null | grep -c '^factory ')" || true
[ "$factory" = 47 ] || fail "the renderer lists $factory factory presets, not 47"
for text in "$(zcat "$root/usr/share/man/man1/vantrel.1.gz")" \
            "$(cat "$root/usr/share/metainfo/org.ostrilo.vantrel.metainfo.xml")" \
            "$(dpkg-deb -f "$deb" Description)"; do
    stated="$(printf '%s\n' "$text" | tr '\n' ' ' | grep -o '[0-9]\+ factory presets' | sort -u)"
    [ "$stated" = "$factory factory presets" ] || fail "a text states '$stated' where the library has $factory factory presets"
done

check_versions() { # $1: folder holding vantrel and vantrel-render
    local app render
    app="$(env -u DISPLAY "$1/vantrel" --version 2>&1)" || true
    render="$("$1/vantrel-render" --version 2>&1)" || true
    [ "$app" = "Vantrel $version" ] || fail "vantrel --version says '$app'"
    [ "$render" = "vantrel-render $version" ] || fail "vantrel-render --version says '$render'"
}

if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W vantrel >/dev/null 2>&1; then
    dpkg -i "$deb" || fail "dpkg -i"
    installed=1
    check_versions /usr/bin
    LV2_PATH=/usr/lib/lv2 lv2ls | grep -qx "$uri" || fail "lv2ls does not find $uri"
    dpkg -r vantrel >/dev/null || fail "dpkg -r"
    installed=0
    left=0
    while IFS= read -r f; do
        if [ -e "$f" ] || [ -L "$f" ]; then echo "check-package: left behind: $f"; left=1; fi
    done < <(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { sub(/^\./, "", $6); print $6 }'; \
             echo /usr/lib/lv2/Vantrel.lv2; echo /usr/lib/vst3/Vantrel.vst3)
    [ "$left" = 0 ] || fail "dpkg -r left files of the package behind"
else
    echo "check-package: not root or vantrel already installed: checking the unpacked package instead"
    missing="$(LD_LIBRARY_PATH= ldd "$root/usr/bin/vantrel" "$root/usr/bin/vantrel-render" | grep 'not found' || true)"
    [ -z "$missing" ] || fail "libraries not found: $missing"
    check_versions "$root/usr/bin"
    LV2_PATH="$root/usr/lib/lv2" lv2ls | grep -qx "$uri" || fail "lv2ls does not find $uri in the unpacked package"
fi

if [ "$failures" -gt 0 ]; then
    echo "check-package: $failures check(s) failed"
    exit 1
fi
echo "check-package: passed"
