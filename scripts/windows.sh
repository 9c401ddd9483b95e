#!/usr/bin/env bash
# Cross-builds Vantrel for 64-bit Windows with MinGW-w64 into out/windows/:
#   Vantrel.vst3/                the VST3 bundle (Contents/x86_64-win/Vantrel.vst3)
#   vantrel-render.exe           the offline renderer
#   Vantrel.exe                  the Standalone app
#   vantrel-vst3-check.exe       the test host the Wine checks load the VST3 with
#
# On a fresh Debian 12 machine it first installs what it needs (MinGW-w64,
# Wine, CMake, Ninja). Debian has no MinGW builds of FFTW, libpng and libjpeg,
# so their Debian source packages are fetched with apt-get source, through an
# apt configuration of its own under the build folder (the system's sources
# stay as they are), and built once as static libraries into
# build-windows/deps. Everything links statically: the plug-in and the programs
# need only the DLLs every Windows has.
#
# usage: scripts/windows.sh [--check]
#   --check  also runs the checks under Wine (tests/windows/run_wine_checks.py)
#            against the Linux renderer of build/ (or VANTREL_BUILD_DIR),
#            built when missing
#
# VANTREL_JOBS sets the build's parallel jobs (default: the processor count).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-windows"
deps="$build/deps"
out="$root/out/windows"
jobs="${VANTREL_JOBS:-$(nproc)}"
host=x86_64-w64-mingw32

check=0
for arg in "$@"; do
    case "$arg" in
        --check) check=1 ;;
        *) echo "usage: scripts/windows.sh [--check]" >&2; exit 2 ;;
    esac
done

say() { echo "windows: $*"; }
started=$SECONDS
elapsed() { echo "$(( (SECONDS - started) / 60 ))m$(( (SECONDS - started) % 60 ))s"; }

#------------------------------------------------------------------------------
# Packages.
packages=(
    mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
    wine wine64 xvfb xauth
    cmake ninja-build pkg-config dpkg-dev python3
    juce-modules-source
)
source "$root/scripts/lib/packages.sh"
ensure_packages windows "${packages[@]}"

#------------------------------------------------------------------------------
# The libraries, from Debian's source packages.
#
# A private apt configuration: deb-src lines for the mirrors and suites the
# system uses, with lists and caches under the build folder.
apt_dir="$build/apt"
private_apt() {
    local tool="$1"; shift
    "$tool" -q \
        -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=- \
        -o Dir::State="$apt_dir/state" -o Dir::State::Lists="$apt_dir/state/lists" \
        -o Dir::Cache="$apt_dir/cache" -o Dir::Cache::archives="$apt_dir/cache/archives" \
        -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" "$@"
}

# deb-src lines from the system's sources: one-line entries in sources.list
# and its parts, and deb822 stanzas in *.sources.
source_lines() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && enabled != "no")
                    for (i = 1; i <= nu; i++)
                        for (j = 1; j <= ns; j++)
                            print "deb-src" (signed != "" ? " [signed-by=" signed "]" : "") " " u[i] " " s[j] " " comps
                types = ""; nu = 0; ns = 0; comps = ""; signed = ""; enabled = ""
            }
            /^[[:space:]]*#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            {
                key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
                if (key == "types") types = $0
                else if (key == "uris") nu = split($0, u, " ")
                else if (key == "suites") ns = split($0, s, " ")
                else if (key == "components") comps = $0
                else if (key == "signed-by") signed = $0
                else if (key == "enabled") enabled = tolower($0)
            }
            END { flush() }' "$f"
    done
}

fetch_sources() {
    mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" "$deps/src"
    source_lines | sort -u > "$apt_dir/sources.list.new"
    if [ ! -s "$apt_dir/sources.list.new" ]; then
        echo "windows: no deb sources found in /etc/apt" >&2
        exit 1
    fi
    mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
    say "apt source lists (private, $apt_dir)"
    private_apt apt-get update >/dev/null
    # The version the Linux build links where the lists have it, else the
    # newest the mirror still serves (a mirror may list a security update
    # whose files it no longer has).
    local entry package binary installed listed version fetched
    for entry in "$@"; do
        package="${entry%%:*}" binary="${entry#*:}"
        installed="$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)"
        fetched=""
        listed="$(private_apt apt-cache showsrc "$package" \
            | awk -v p="$package" '/^Package: /{ name = $2 } /^Version: / && name == p { print $2 }' | sort -rV)"
        for version in $( (echo "$installed"; echo "$listed") | awk 'NF && !seen[$0]++'); do
            echo "$listed" | grep -qxF "$version" || continue
            say "apt-get source $package=$version"
            if (cd "$deps/src" && private_apt apt-get source "$package=$version" >/dev/null 2>&1); then
                fetched="$version"
                break
            fi
            say "  not on the mirror"
        done
        if [ -z "$fetched" ]; then
            echo "windows: cannot download the source of $package" >&2
            exit 1
        fi
    done
}

# The unpacked source folder of a source package (the newest if several).
source_dir() { find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | sort -V | tail -n 1; }

toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
prefix="$deps/x86_64-w64-mingw32"

# CMake projects among the libraries are configured the same way.
build_library() {
    local name="$1" source="$2"; shift 2
    local dir="$deps/build/$name"
    rm -rf "$dir"
    mkdir -p "$deps/build"
    nice -n 10 cmake -S "$source" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$dir.log" 2>&1 || { tail -n 30 "$dir.log" >&2; exit 1; }
    nice -n 10 cmake --build "$dir" --parallel "$jobs" >>"$dir.log" 2>&1 || { tail -n 30 "$dir.log" >&2; exit 1; }
    nice -n 10 cmake --install "$dir" >>"$dir.log" 2>&1 || { tail -n 30 "$dir.log" >&2; exit 1; }
}

# The libraries are built once; a stamp records what was built.
stamp="$prefix/.built"
# Each source package with the Linux package whose version it follows.
libraries_wanted="fftw3:libfftw3-dev libpng1.6:libpng-dev libjpeg-turbo:libjpeg62-turbo-dev"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$libraries_wanted" ]; then
    step=$SECONDS
    rm -rf "$deps"
    fetch_sources $libraries_wanted

    # FFTW, single precision, with its SSE2 kernels (what every x86-64 has).
    # MinGW's C runtime has no aligned allocator FFTW knows, so it uses its own
    # (a define in its config header, which its CMake build does not offer).
    say "building FFTW (single precision)"
    build_library fftw3f "$(source_dir fftw3)" -DENABLE_FLOAT=ON -DENABLE_SSE=ON -DENABLE_SSE2=ON \
        -DCMAKE_C_FLAGS=-DWITH_OUR_MALLOC -DENABLE_THREADS=OFF -DENABLE_OPENMP=OFF -DBUILD_TESTS=OFF -DDISABLE_FORTRAN=ON

    # libpng against Debian's MinGW zlib (libz-mingw-w64-dev).
    say "building libpng"
    build_library libpng "$(source_dir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=OFF

    # libjpeg-turbo without its assembly kernels (they would need NASM), and
    # with the internal header JUCE's loader includes.
    say "building libjpeg-turbo"
    jpeg_source="$(source_dir libjpeg-turbo)"
    build_library libjpeg "$jpeg_source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
        -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
    install -m 0644 "$jpeg_source/jpegint.h" "$prefix/include/"

    echo "$libraries_wanted" > "$stamp"
    say "libraries built in $(( SECONDS - step )) s"
else
    say "libraries present ($prefix)"
fi

#------------------------------------------------------------------------------
# Vantrel itself.
step=$SECONDS
if [ ! -f "$build/vantrel/CMakeCache.txt" ]; then
    say "configuring"
    nice -n 10 cmake -S "$root" -B "$build/vantrel" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DVANTREL_WINDOWS_DEPS="$prefix" \
        -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 >"$build/configure.log" 2>&1 \
        || { tail -n 40 "$build/configure.log" >&2; exit 1; }
fi
say "building the plug-in, the renderer, the app and the test host"
nice -n 10 cmake --build "$build/vantrel" --parallel "$jobs" \
    --target Vantrel_VST3 Vantrel_Standalone vantrel-render vantrel-vst3-check
say "built in $(( SECONDS - step )) s"

rm -rf "$out"
mkdir -p "$out"
artefacts="$build/vantrel/Vantrel_artefacts/Release"
cp -R "$artefacts/VST3/Vantrel.vst3" "$out/"
cp "$artefacts/Standalone/Vantrel.exe" "$build/vantrel/vantrel-render.exe" "$build/vantrel/vantrel-vst3-check.exe" "$out/"
"$host-strip" --strip-unneeded "$out/Vantrel.vst3/Contents/x86_64-win/Vantrel.vst3" "$out"/*.exe

# Nothing beyond the system's own DLLs may be needed.
for binary in "$out/Vantrel.vst3/Contents/x86_64-win/Vantrel.vst3" "$out"/*.exe; do
    foreign="$("$host-objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' \
        | grep -viE '^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|shlwapi|version|winmm|wininet|ws2_32|wsock32|imm32|rpcrt4|uuid|msvcrt|dwmapi|setupapi|opengl32|dxgi|d2d1|dwrite|d3d11|shcore|winspool\.drv|cfgmgr32|usp10|dsound|ksuser|avrt|uxtheme|msimg32|api-ms-win-[a-z0-9-]+)\.dll$' || true)"
    if [ -n "$foreign" ]; then
        echo "windows: $(basename "$binary") needs DLLs Windows does not have: $foreign" >&2
        exit 1
    fi
done
say "out/windows: $(cd "$out" && find . -type f | sort | tr '\n' ' ')"
say "done in $(elapsed)"

if [ "$check" = 1 ]; then
    linux_build="${VANTREL_BUILD_DIR:-$root/build}"
    if [ ! -x "$linux_build/vantrel-render" ]; then
        say "building the Linux renderer ($linux_build) to compare with"
        [ -f "$linux_build/CMakeCache.txt" ] || cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
        nice -n 10 cmake --build "$linux_build" --parallel "$jobs" --target vantrel-render
    fi
    step=$SECONDS
    python3 "$root/tests/windows/run_wine_checks.py" "$out" "$linux_build/vantrel-render" "$build/wine"
    say "checks ran in $(( SECONDS - step )) s; all done in $(elapsed)"
fi
