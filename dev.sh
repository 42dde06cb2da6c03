#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One entry point for developers and CI:
#   ./dev.sh start   install what is missing, build the programs, and start Quillock
#   ./dev.sh test    install what is missing, build, and run every test
#   ./dev.sh package install what is missing, build a Debian package (build-package/*.deb) and
#                    check it with lintian, hardening-check and appstreamcli
# Further verbs used by CI: sanitize, fuzz; and bench for the benchmarks. ./dev.sh pictures redraws res/pictures and res/icons.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
PACKAGES=(
    build-essential cmake ninja-build pkg-config python3
    libgtest-dev libgmock-dev libbenchmark-dev libssl-dev openssl
    libsodium-dev libzxcvbn-dev
    clang libclang-rt-14-dev
    qt6-base-dev libgl-dev
    desktop-file-utils shared-mime-info libxml2-utils
    xvfb xauth
    libxlsxwriter-dev python3-openpyxl
    cmark dpkg-dev ccache
    liboath-dev oathtool nettle-dev
    libexpat1-dev nlohmann-json3-dev keepassxc
)
# What checks the package as Debian checks one: lintian, hardening-check (devscripts) and
# appstreamcli (which validates the metainfo file).
PACKAGE_TOOLS=(lintian devscripts appstream)
# What scripts/make_pictures.py draws with; its output is committed, so builds need none of it.
PICTURE_TOOLS=(tango-icon-theme librsvg2-bin python3-pil fonts-dejavu-core)

# Installs the packages named (the build's PACKAGES when none are) that are not installed yet.
install_missing() {
    local wanted=("$@")
    ((${#wanted[@]})) || wanted=("${PACKAGES[@]}")
    local missing=()
    for p in "${wanted[@]}"; do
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

# configure_and_build DIR [CMAKE ARGS...]: configures DIR and builds the targets named in the
# array TARGETS, or everything when it is empty.
TARGETS=()
configure_and_build() {
    local dir=$1
    shift
    # Compiler results are reused across checkouts when ccache is there (paths are taken
    # relative to the checkout, so a fresh clone hits what an earlier one compiled).
    local launcher=()
    if command -v ccache >/dev/null; then
        export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
    if ((${#TARGETS[@]})); then
        cmake --build "$dir" --target "${TARGETS[@]}"
    else
        cmake --build "$dir"
    fi
}

verb=${1:-start}
shift || true
case "$verb" in
start)
    install_missing
    # Only what the window needs to run, and the companion beside it: the test programs are
    # built by `test`, which a first start need not wait for.
    TARGETS=(quillock quillock-cli quillock_workbook_module quillock_manual)
    configure_and_build "$BUILD_DIR"
    exec "$BUILD_DIR/app/quillock" "$@"
    ;;
package)
    # A Debian package of the installed program, for /usr; the build has no tests in it. It is
    # checked as Debian checks one (lintian, hardening-check, appstreamcli, desktop-file-validate).
    install_missing "${PACKAGES[@]}" "${PACKAGE_TOOLS[@]}"
    dir="$BUILD_DIR-package"
    rm -f "$dir"/*.deb
    configure_and_build "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DQUILLOCK_BUILD_TESTS=OFF
    (cd "$dir" && cpack -G DEB >/dev/null)
    scripts/package_roundtrip.sh --check-only "$dir"/*.deb
    ls "$dir"/*.deb
    ;;
pictures)
    install_missing "${PICTURE_TOOLS[@]}"
    /usr/bin/python3 scripts/make_pictures.py "$@"
    ;;
test)
    install_missing
    configure_and_build "$BUILD_DIR"
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@"
    ;;
sanitize)
    install_missing
    configure_and_build "$BUILD_DIR-asan" -DCMAKE_BUILD_TYPE=Debug -DQUILLOCK_SANITIZE=ON
    # The store, the workbook writer and the companion are checked for leaks too; the window's
    # tests are not, since the system's font and GUI libraries keep memory until the process ends.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$BUILD_DIR-asan" --output-on-failure -j"$(nproc)" -L "store|cli|export" "$@"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$BUILD_DIR-asan" --output-on-failure -j"$(nproc)" -L gui "$@"
    ;;
fuzz)
    install_missing
    seconds=${1:-60}
    dir="$BUILD_DIR-fuzz"
    CC=clang CXX=clang++ configure_and_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLOCK_BUILD_TESTS=OFF -DQUILLOCK_BUILD_GUI=OFF -DQUILLOCK_BUILD_FUZZ=ON
    # Every target runs for the given time, even after another failed; the verb fails when any
    # of them found a crash, leak, timeout or memory blow-up, or when there was none to run.
    ran=0
    failed=()
    for target in "$dir"/fuzz/fuzz_*; do
        [[ -f $target && -x $target ]] || continue
        name=$(basename "$target")
        corpus="$dir/corpus/$name"
        artifacts="$dir/artifacts/$name"
        log="$dir/$name.log"
        mkdir -p "$corpus" "$artifacts"
        seeds=()
        [[ -d fuzz/seeds/$name ]] && seeds=("fuzz/seeds/$name")
        # Password files need room for a chain of a thousand and more records, where the depth
        # limit starts to matter; other inputs find their faults in short ones.
        max_len=65536
        [[ $name == fuzz_password_file || $name == fuzz_import_password_file ]] && max_len=1048576
        ran=$((ran + 1))
        echo "== $name for ${seconds}s"
        if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
            -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" \
            >"$log" 2>&1; then
            # "#N DONE cov: C ft: F corp: U/S ..." then the final stats.
            awk '/^#[0-9]+[ \t]+DONE/ { for (i = 1; i < NF; i++) if ($i ~ /^(cov|ft|corp):$/) s[$i] = $(i + 1) }
                 /^stat::number_of_executed_units:/ { runs = $2 }
                 /^stat::average_exec_per_sec:/ { rate = $2 }
                 /^stat::peak_rss_mb:/ { rss = $2 }
                 END { split(s["corp:"], c, "/")
                       printf "   ok: %s runs (%s/s), coverage %s edges, %s features, corpus %s inputs (%s), peak %s MB\n",
                              runs, rate, s["cov:"], s["ft:"], c[1], c[2], rss }' "$log"
        else
            failed+=("$name")
            echo "!! $name FAILED (full log: $log)"
            # From the first report of the fault: what it was, the stack, and the saved input.
            first=$(grep -n -m1 -E 'ERROR|runtime error|ALARM|out-of-memory|deadly signal' "$log" |
                cut -d: -f1) || true
            { tail -n +"${first:-1}" "$log" | sed '/^stat::/d; /Test unit written to/d' |
                head -n 40 | sed 's/^/   /'; } || true
            grep -E 'Test unit written to' "$log" | sed 's/^/   /' || true
        fi
    done
    if ((ran == 0)); then
        echo "no fuzz targets were built in $dir/fuzz" >&2
        exit 1
    fi
    if ((${#failed[@]})); then
        echo "fuzzing found faults in: ${failed[*]}" >&2
        exit 1
    fi
    ;;
bench)
    install_missing
    configure_and_build "$BUILD_DIR-bench" -DCMAKE_BUILD_TYPE=Release -DQUILLOCK_BUILD_TESTS=OFF \
        -DQUILLOCK_BUILD_BENCH=ON
    for b in "$BUILD_DIR-bench"/bench/bench_*; do [[ -x $b ]] && "$b" "$@"; done
    ;;
*)
    echo "usage: $0 start|test|package|sanitize|fuzz [seconds]|bench|pictures [--icons]" >&2
    exit 64
    ;;
esac
