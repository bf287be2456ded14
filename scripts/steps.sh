# Sourced by the two commands: `step NAME command...` runs a step and notes its wall and CPU time (its
# processes' and their children's, as the shell counts them); `steps_summary` prints them.
VELQUIN_STEPS=()
# Sets _cpu to the children's user and system seconds so far. `times` runs in this shell, never in a
# command substitution or a pipe, whose subshell has children of its own.
_cpu_now() {
  local f; f=$(mktemp)
  times > "$f"
  _cpu=$(tail -1 "$f" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); t += a[1] * 60 + a[2] } printf "%.1f", t }')
  rm -f "$f"
}
step() {
  local name="$1"; shift
  local t0 c0 rc=0
  t0=$(date +%s.%N); _cpu_now; c0=$_cpu
  "$@" || rc=$?
  _cpu_now
  VELQUIN_STEPS+=("$(awk -v n="$name" -v t0="$t0" -v t1="$(date +%s.%N)" -v c0="$c0" -v c1="$_cpu" \
    'BEGIN { printf "time: %-18s %7.0f s wall %8.0f s CPU", n, t1 - t0, c1 - c0 }')")
  return $rc
}
steps_summary() {
  local line
  for line in "${VELQUIN_STEPS[@]}"; do echo "$line"; done
}
