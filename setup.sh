#!/bin/sh
# Installs what is missing on a Debian 12 machine, then builds Hacendo.
#   ./setup.sh run    builds and starts the program on its data folder
#   ./setup.sh test   builds and runs every test
#   ./setup.sh asan   builds the tests with AddressSanitizer and UBSan, and runs them
set -eu
cd "$(dirname "$0")"

PACKAGES="cmake make g++ pkg-config qt6-base-dev qt6-charts-dev libgl-dev libsqlite3-dev libsodium-dev \
libsane-dev googletest libgtest-dev fonts-liberation fonts-dejavu-core poppler-utils \
sqlite3"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi

jobs=$(nproc 2>/dev/null || echo 2)
case "${1:-run}" in
run)
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DHACENDO_TESTS=OFF -DHACENDO_BENCH=OFF
    cmake --build build/release -j "$jobs" --target hacendo
    exec ./build/release/src/app/hacendo
    ;;
test)
    cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build/test -j "$jobs"
    QT_QPA_PLATFORM=offscreen ctest --test-dir build/test --output-on-failure -j "$jobs"
    ;;
asan)
    cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DHACENDO_SANITIZE=ON -DHACENDO_BENCH=OFF
    cmake --build build/asan -j "$jobs"
    # A leak fails the test that made it.
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build/asan --output-on-failure -j "$jobs"
    ;;
*)
    echo "usage: $0 run|test|asan" >&2
    exit 2
    ;;
esac
