# Sourced by the project's scripts: compiler cache shared between checkouts of this repository.
VELQUIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$VELQUIN_ROOT"
export CCACHE_NOHASHDIR=1
# Precompiled headers are cached only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
VELQUIN_JOBS="${VELQUIN_JOBS:-$(nproc)}"
# The tests the ThreadSanitizer tree and the Release tree run (by name); those trees compile only the test
# files that define them.
VELQUIN_TSAN_TESTS="Tsan"
VELQUIN_RELEASE_TESTS="Allocates?Nothing|NeitherAllocates|NoAlloc"
