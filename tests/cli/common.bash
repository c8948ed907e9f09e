# What every command-line check starts with (sourced, not run as a test):
# a temporary folder removed at exit, a program home inside it, and check,
# which reports a failed condition and remembers it in $fail.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QUORREL_HOME=$tmp/home
fail=0
check() {  # description, then the condition's exit status
  if [ "$2" -ne 0 ]; then
    echo "FAIL: $1"
    fail=1
  fi
}
