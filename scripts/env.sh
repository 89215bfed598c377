# Shared settings of the build scripts; sourced, not run.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${SEQ_BUILD_DIR:-$top/build}
jobs=$(nproc)
# The compiler cache lives outside the checkout so that clean clones rebuild fast.
if [ -z "${CCACHE_DIR:-}" ]; then
  if mkdir -p /var/cache/marrick-ccache 2>/dev/null && [ -w /var/cache/marrick-ccache ]; then
    export CCACHE_DIR=/var/cache/marrick-ccache
  else
    export CCACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/marrick-ccache
  fi
fi
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Paths inside the checkout are hashed relative to the build folder, so a clone elsewhere (a
# fresh CI checkout, a second working tree) finds what another one compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

# Configures only a new build folder, or when given settings: in a configured one ninja runs
# CMake again by itself once a CMake file or a folder of sources changed, and otherwise only
# checks that everything is up to date.
configure_and_build() {
  if [ $# -gt 0 ] || [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$top" -B "$build_dir" -G Ninja "$@" >/dev/null
  fi
  ninja -C "$build_dir" -j "$jobs"
}
