# Sourced by the packaging tests: the build and source folders of their first two arguments, a
# temporary folder that goes with the test, and fail(), which reports a fault and lets the test go on
# so that one run shows every fault; a test ends with `exit $((failures > 0))`.
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
