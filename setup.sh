#!/bin/sh
# Installs what is missing on a Debian 12 machine, then builds Hacendo.
#   ./setup.sh run    builds and starts the program on its data folder
#   ./setup.sh xvfb   the same on a virtual screen (Xvfb), for a machine without a desktop
#   ./setup.sh test   builds and runs every test
#   ./setup.sh asan   builds the tests with AddressSanitizer and UBSan, and runs them
#   ./setup.sh deb    builds the Debian package build/release/hacendo_<version>-1_<arch>.deb
set -eu
cd "$(dirname "$0")"

# What building and running the program need.
PACKAGES="cmake make g++ pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libsqlite3-dev libsodium-dev \
libsane-dev fonts-liberation fonts-dejavu-core qt6-svg-dev libxkbcommon-dev qt6-translations-l10n"
# What only the tests need besides: GoogleTest, and the tools they check files with.
TEST_PACKAGES="googletest libgtest-dev poppler-utils sqlite3 desktop-file-utils appstream lintian"
# Only for the virtual screen.
XVFB_PACKAGES="xvfb xauth"

mode="${1:-run}"

# Installs the packages given that are not installed yet. Without root, sudo is used only
# when it needs no password; otherwise the missing packages are named with the line to run.
install_missing() {
    missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -n "$missing" ] || return 0
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            SUDO="sudo"
        else
            if command -v sudo >/dev/null 2>&1; then
                how="Installing them needs root, and sudo asks for a password here. Run this line
yourself if you may use sudo, or ask an administrator to run it:"
                line="sudo apt-get install --no-install-recommends$missing"
            else
                how="Installing them needs root. Ask an administrator to run, as root:"
                line="apt-get install --no-install-recommends$missing"
            fi
            printf 'setup.sh: these Debian packages are missing:%s\n\n%s\n\n    %s\n\nthen run ./setup.sh %s again.\n' \
                "$missing" "$how" "$line" "$mode" >&2
            exit 1
        fi
    fi
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
}

jobs=$(nproc 2>/dev/null || echo 2)

build_release() {
    if [ -f build/release/src/app/hacendo ]; then
        echo "setup.sh: building what changed in build/release"
    else
        echo "setup.sh: building Hacendo in build/release; the first build takes a few minutes"
    fi
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DHACENDO_TESTS=OFF -DHACENDO_BENCH=OFF
    cmake --build build/release -j "$jobs" "$@"
}

case "$mode" in
run)
    install_missing $PACKAGES
    build_release --target hacendo
    exec ./build/release/src/app/hacendo
    ;;
xvfb)
    install_missing $PACKAGES $XVFB_PACKAGES
    build_release --target hacendo
    echo "setup.sh: starting Hacendo on a virtual screen; it runs until you stop it (Ctrl+C)"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/release/src/app/hacendo
    ;;
test)
    install_missing $PACKAGES $TEST_PACKAGES
    if [ ! -f build/test/CMakeCache.txt ]; then
        echo "setup.sh: building Hacendo, its tests and its benchmarks in build/test; the first build"
        echo "takes about a quarter of an hour on a machine with two cores, later ones only what changed"
    fi
    # On a terminal the tests' progress is one line rewritten in place; failures stay on screen.
    [ ! -t 1 ] || export CTEST_PROGRESS_OUTPUT=1
    cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build/test -j "$jobs"
    QT_QPA_PLATFORM=offscreen ctest --test-dir build/test --output-on-failure -j "$jobs"
    ;;
asan)
    install_missing $PACKAGES $TEST_PACKAGES
    cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DHACENDO_SANITIZE=ON -DHACENDO_BENCH=OFF
    cmake --build build/asan -j "$jobs"
    # A leak fails the test that made it.
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build/asan --output-on-failure -j "$jobs"
    ;;
deb)
    install_missing $PACKAGES
    build_release
    rm -f build/release/hacendo_*.deb
    (cd build/release && cpack -G DEB)
    for package in build/release/hacendo_*.deb; do
        echo "setup.sh: the package is $package; install it with"
        echo "    sudo apt install ./$package"
    done
    ;;
*)
    echo "usage: $0 run|xvfb|test|asan|deb" >&2
    exit 2
    ;;
esac
