#!/usr/bin/env bash
# One entry point for developers and CI:
#   ./dev.sh start   install what is missing, build, and start Quillock
#   ./dev.sh test    install what is missing, build, and run every test
# Further verbs used by CI: sanitize, fuzz.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
PACKAGES=(
    build-essential cmake ninja-build pkg-config python3
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
}

verb=${1:-start}
shift || true
case "$verb" in
start)
    install_missing
    configure_and_build "$BUILD_DIR"
    exec "$BUILD_DIR/cli/quillock-cli" "${@:---help}"
    ;;
test)
    install_missing
    configure_and_build "$BUILD_DIR"
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@"
    ;;
sanitize)
    install_missing
    configure_and_build "$BUILD_DIR-asan" -DCMAKE_BUILD_TYPE=Debug -DQUILLOCK_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$BUILD_DIR-asan" --output-on-failure -j"$(nproc)" -L store "$@"
    ;;
fuzz)
    install_missing
    seconds=${1:-60}
    CC=clang CXX=clang++ configure_and_build "$BUILD_DIR-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLOCK_BUILD_TESTS=OFF -DQUILLOCK_BUILD_FUZZ=ON
    for target in "$BUILD_DIR-fuzz"/fuzz/fuzz_*; do
        [[ -x $target ]] || continue
        corpus="$BUILD_DIR-fuzz/corpus/$(basename "$target")"
        mkdir -p "$corpus"
        echo "== $(basename "$target") for ${seconds}s"
        "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
            "$corpus" fuzz/seeds 2>&1 | tail -n 3
    done
    ;;
bench)
    install_missing
    configure_and_build "$BUILD_DIR-bench" -DCMAKE_BUILD_TYPE=Release -DQUILLOCK_BUILD_TESTS=OFF \
        -DQUILLOCK_BUILD_BENCH=ON
    for b in "$BUILD_DIR-bench"/bench/bench_*; do [[ -x $b ]] && "$b" "$@"; done
    ;;
*)
    echo "usage: $0 start|test|sanitize|fuzz [seconds]|bench" >&2
    exit 64
    ;;
esac
