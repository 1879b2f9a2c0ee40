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
libsane-dev libofx-dev libuchardet-dev libquazip1-qt6-dev fonts-liberation fonts-dejavu-core qt6-svg-dev libxkbcommon-dev qt6-translations-l10n"
# What only the tests need besides: GoogleTest, the tools they check files with, and the
# system languages they run under.
TEST_PACKAGES="googletest libgtest-dev poppler-utils sqlite3 desktop-file-utils appstream lintian locales \
clang-format"
# Only for the virtual screen.
XVFB_PACKAGES="xvfb xauth"

mode="${1:-run}"

# Sets SUDO to what runs a command as root: nothing as root, sudo where it needs no password.
# Otherwise names what is missing (first argument) with the line to run (second), and stops.
as_root() {
    SUDO=""
    [ "$(id -u)" -ne 0 ] || return 0
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        SUDO="sudo"
        return 0
    fi
    if command -v sudo >/dev/null 2>&1; then
        how="This needs root, and sudo asks for a password here. Run this line yourself if you
may use sudo, or ask an administrator to run it:"
        line="sudo $2"
    else
        how="This needs root. Ask an administrator to run, as root:"
        line="$2"
    fi
    printf 'setup.sh: %s\n\n%s\n\n    %s\n\nthen run ./setup.sh %s again.\n' \
        "$1" "$how" "$line" "$mode" >&2
    exit 1
}

# Installs the packages given that are not installed yet. Without root, sudo is used only
# when it needs no password; otherwise the missing packages are named with the line to run.
install_missing() {
    missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -n "$missing" ] || return 0
    as_root "these Debian packages are missing:$missing" \
        "apt-get install --no-install-recommends$missing"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
}

# The languages the tests run the program under: Spanish, as our users have it, and others
# that write numbers differently. Each is turned on in /etc/locale.gen and generated once.
TEST_LOCALES="es_ES en_US de_DE fr_FR"
generate_locales() {
    missing=""
    for l in $TEST_LOCALES; do
        locale -a 2>/dev/null | grep -qix "$l\.utf-\{0,1\}8" || missing="$missing $l"
    done
    [ -n "$missing" ] || return 0
    line=""
    for l in $missing; do
        line="$line${line:+ && }localedef -c -i $l -f UTF-8 $l.UTF-8"
    done
    as_root "the tests need these languages, which are not generated:$missing" "sh -c '$line'"
    for l in $missing; do
        if grep -q "^# *$l\.UTF-8 UTF-8\$" /etc/locale.gen 2>/dev/null; then
            $SUDO sed -i "s/^# *\($l\.UTF-8 UTF-8\)\$/\\1/" /etc/locale.gen
        elif ! grep -q "^$l\.UTF-8 UTF-8\$" /etc/locale.gen 2>/dev/null; then
            echo "$l.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
        fi
    done
    $SUDO locale-gen
}

# Runs the tests as a Spanish desktop starts the program: LANG names the language and no
# LC_ variable overrides it, so the C library reads and writes numbers the Spanish way.
run_tests() {
    env -u LC_ALL -u LC_NUMERIC -u LC_CTYPE -u LC_MONETARY -u LC_TIME -u LC_COLLATE \
        -u LC_MESSAGES -u LANGUAGE LANG=es_ES.UTF-8 QT_QPA_PLATFORM=offscreen "$@"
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
    generate_locales
    if [ ! -f build/test/CMakeCache.txt ]; then
        echo "setup.sh: building Hacendo, its tests and its benchmarks in build/test; the first build"
        echo "takes about a quarter of an hour on a machine with two cores, later ones only what changed"
    fi
    # On a terminal the tests' progress is one line rewritten in place; failures stay on screen.
    [ ! -t 1 ] || export CTEST_PROGRESS_OUTPUT=1
    cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build/test -j "$jobs"
    run_tests ctest --test-dir build/test --output-on-failure -j "$jobs"
    ;;
asan)
    install_missing $PACKAGES $TEST_PACKAGES
    generate_locales
    cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DHACENDO_SANITIZE=ON -DHACENDO_BENCH=OFF
    cmake --build build/asan -j "$jobs"
    # A leak fails the test that made it.
    run_tests ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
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
