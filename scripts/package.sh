#!/usr/bin/env bash
# Builds the Debian package vantrel_<version>_amd64.deb into out/package/.
#
# usage: scripts/package.sh [BUILD_DIR]
#
# Without BUILD_DIR it makes a clean release build in build-package/ first.
# With BUILD_DIR (an existing release build, such as the test command's
# build/) it brings the plug-ins, the app and the renderer there up to date
# and packages them. The version is the build's (project(VERSION) in
# CMakeLists.txt); resources/linux/changelog must have an entry for it. The
# dependencies are computed with dpkg-shlibdeps, plus the libraries JUCE opens
# at run time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/out/package"

if [ $# -gt 1 ]; then
    echo "usage: scripts/package.sh [BUILD_DIR]" >&2
    exit 2
fi

if [ $# -eq 1 ]; then
    build="$(cd "$1" && pwd)"
else
    "$root/scripts/setup.sh"
    build="$root/build-package"
    rm -rf "$build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF
fi

cache="$build/CMakeCache.txt"
if [ ! -f "$cache" ]; then
    echo "package: $build is not a CMake build folder" >&2
    exit 1
fi
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$cache"; then
    echo "package: $build is not a release build" >&2
    exit 1
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cache")"
if [ -z "$version" ]; then
    echo "package: no project version in $cache" >&2
    exit 1
fi

changelog="$root/resources/linux/changelog"
if ! head -n 1 "$changelog" | grep -q "^vantrel ($version) "; then
    echo "package: resources/linux/changelog has no entry for $version at its top" >&2
    exit 1
fi
# The release date, from the changelog entry's trailer.
release_date="$(date -u -d "$(sed -n '0,/^ -- /s/^ -- .*>  //p' "$changelog")" +%Y-%m-%d)"
man_date="$(date -u -d "$release_date" '+%B %Y')"

cmake --build "$build" --target Vantrel_VST3 Vantrel_LV2 Vantrel_Standalone vantrel-render

artefacts="$build/Vantrel_artefacts/Release"
vst3="$artefacts/VST3/Vantrel.vst3"
lv2="$artefacts/LV2/Vantrel.lv2"
app="$artefacts/Standalone/Vantrel"
render="$build/vantrel-render"
for f in "$vst3" "$lv2" "$app" "$render"; do
    [ -e "$f" ] || { echo "package: $f is missing" >&2; exit 1; }
done

stage="$out/root"
rm -rf "$stage"
mkdir -p "$stage/DEBIAN" "$stage/usr/bin" "$stage/usr/lib/vst3" "$stage/usr/lib/lv2" \
         "$stage/usr/share/applications" "$stage/usr/share/metainfo" "$stage/usr/share/man/man1" \
         "$stage/usr/share/doc/vantrel"

install -m 0755 "$app" "$stage/usr/bin/vantrel"
install -m 0755 "$render" "$stage/usr/bin/vantrel-render"
cp -R "$vst3" "$stage/usr/lib/vst3/"
cp -R "$lv2" "$stage/usr/lib/lv2/"

# Plug-in binaries are loaded, not run: no executable bit. Everything loses
# its symbol tables and build notes; exported entry points stay.
find "$stage/usr/lib" -type d -exec chmod 0755 {} +
find "$stage/usr/lib" -type f -exec chmod 0644 {} +
for binary in "$stage/usr/bin/vantrel" "$stage/usr/bin/vantrel-render" \
              "$stage"/usr/lib/vst3/Vantrel.vst3/Contents/*/Vantrel.so "$stage"/usr/lib/lv2/Vantrel.lv2/*.so; do
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$binary"
done

# The number of factory presets, as the built library lists them.
factory_presets="$("$render" --list-presets 2>/dev/null | grep -c '^factory ')"
[ "$factory_presets" -gt 0 ] || { echo "package: the renderer lists no factory presets" >&2; exit 1; }

install -m 0644 "$root/resources/linux/org.ostrilo.vantrel.desktop" "$stage/usr/share/applications/"
sed -e "s/@VERSION@/$version/g" -e "s/@RELEASE_DATE@/$release_date/g" -e "s/@FACTORY_PRESETS@/$factory_presets/g" \
    "$root/resources/linux/org.ostrilo.vantrel.metainfo.xml.in" \
    > "$stage/usr/share/metainfo/org.ostrilo.vantrel.metainfo.xml"

icons="$stage/usr/share/icons/hicolor"
install -D -m 0644 "$root/resources/icon/vantrel.svg" "$icons/scalable/apps/org.ostrilo.vantrel.svg"
for size in 16 24 32 48 64 128 256 512; do
    mkdir -p "$icons/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$root/resources/icon/vantrel.svg" \
        -o "$icons/${size}x${size}/apps/org.ostrilo.vantrel.png"
    chmod 0644 "$icons/${size}x${size}/apps/org.ostrilo.vantrel.png"
done

for page in vantrel vantrel-render; do
    sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$man_date/g" -e "s/@FACTORY_PRESETS@/$factory_presets/g" \
        "$root/resources/linux/$page.1.in" \
        | gzip -9n > "$stage/usr/share/man/man1/$page.1.gz"
done
install -m 0644 "$root/resources/linux/copyright" "$stage/usr/share/doc/vantrel/copyright"
gzip -9n < "$changelog" > "$stage/usr/share/doc/vantrel/changelog.gz"
find "$stage/usr/share" -type f -exec chmod 0644 {} +
find "$stage/usr" -type d -exec chmod 0755 {} +

# dpkg-shlibdeps reads the package names from a debian/control of its own.
shlibs="$out/shlibs"
rm -rf "$shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: vantrel\n\nPackage: vantrel\nArchitecture: amd64\n' > "$shlibs/debian/control"
depends="$(cd "$shlibs" && dpkg-shlibdeps -O -e"$stage/usr/bin/vantrel" -e"$stage/usr/bin/vantrel-render" \
    -e"$(echo "$stage"/usr/lib/vst3/Vantrel.vst3/Contents/*/Vantrel.so)" -e"$(echo "$stage"/usr/lib/lv2/Vantrel.lv2/*.so)" \
    | sed -n 's/^shlibs:Depends=//p')"
rm -rf "$shlibs"
if [ -z "$depends" ]; then
    echo "package: dpkg-shlibdeps found no dependencies" >&2
    exit 1
fi

# JUCE opens the X11 and JACK libraries at run time, which dpkg-shlibdeps
# cannot see: X11 is needed for any window, the rest where present.
depends="$depends, libx11-6, libxext6"
recommends="libjack-jackd2-0 | libjack0, libxcursor1, libxinerama1, libxrandr2, libxrender1"

installed_size="$(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
cat > "$stage/DEBIAN/control" <<EOF
Package: vantrel
Version: $version
Architecture: amd64
Maintainer: Ostrilo <vantrel@ostrilo.example.org>
Installed-Size: $installed_size
Depends: $depends
Recommends: $recommends
Section: sound
Priority: optional
Homepage: https://ostrilo.example.org
Description: multi-band echo plug-in (VST3, LV2) and app
 Vantrel splits its input into 16 frequency bands and gives every band its
 own delay line; the delay time and stereo position of each band come from
 two curves drawn over the bands, and eight curve slots can be morphed into
 one another. Feedback, a tonal resonator mode, saturation, a high-pass on
 the echoes, ping-pong, width, mix and output level shape the sound.
 .
 This package holds the VST3 and LV2 plug-ins with $factory_presets factory presets,
 which hosts list as programs and presets, the app for ALSA and JACK, and
 vantrel-render, which renders audio files through the same engine.
EOF
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb="$out/vantrel_${version}_amd64.deb"
rm -f "$out"/vantrel_*_amd64.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
rm -rf "$stage"
echo "package: $deb"
echo "package: Depends: $depends"
