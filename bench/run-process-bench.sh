#!/usr/bin/env bash
# Measures process() per host block (32, 64, 512 and 4096 samples, stereo, 48 kHz) of the product's VST3 bundle
# against the reference plug-in built with JUCE's own VST3 wrapper around the same stand-in engine, both
# hosted through JUCE's VST3 hosting in one run (bench/bench_process.cpp), and prints the ratios.
#
#   bench/run-process-bench.sh                       # the product's bundle against the reference
#   bench/run-process-bench.sh <a.vst3> [<b.vst3>..] # other bundles against the reference
#   BENCH_FLAGS="--reps=11 --instance-reps=7" bench/run-process-bench.sh
#   bench/run-process-bench.sh --callgrind [<a.vst3>..] # instructions per direct block under callgrind
#   bench/run-process-bench.sh --callgrind-instances [<a.vst3>..] # instructions of an instance under callgrind
#
# The benchmark also gives the instance figures (scan, create to release, resident memory); bundles take
# turns repetition by repetition and the summary gives medians, spreads and ratios.
# Builds what it needs in the Release tree (build/release). The bundles run with a private program-data
# folder holding the built engine and the factory presets, so nothing of the user's is read or written.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../scripts/env.sh"
build="$VELQUIN_ROOT/build/release"

bash "$VELQUIN_ROOT/scripts/build.sh" release bench_process velquin_reference_VST3 tessarinq_engine factory_presets
source "$here/bench-setup.sh"
if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^zelk_vst3:'; then
  bash "$VELQUIN_ROOT/scripts/build.sh" release zelk_vst3
fi

callgrind=0
if [ "${1:-}" = "--callgrind" ]; then
  callgrind=1
  shift
elif [ "${1:-}" = "--callgrind-instances" ]; then
  callgrind=2
  shift
fi
bench_bundles run-process-bench "$@"
bench_data

# The instructions callgrind counts in a run of the benchmark with the given arguments: over all threads, or
# only inside the function named by $1 when it is not empty. On a private X display, or on none with
# COUNTED_WITHOUT_DISPLAY=1.
run_counted() {
  local toggle="$1" out="$data/callgrind.out" display=(bash "$VELQUIN_ROOT/scripts/xvfb-run.sh")
  shift
  [ "${COUNTED_WITHOUT_DISPLAY:-0}" = 1 ] && display=(env -u DISPLAY)
  XDG_DATA_HOME="$data" "${display[@]}" valgrind --tool=callgrind \
    ${toggle:+--toggle-collect="$toggle"} --callgrind-out-file="$out" "$build/bench/bench_process" "$@" \
    >/dev/null 2>&1 || true
  sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out"
}

# A further instance from its creation to its setActive, over all threads (bench_process --bare-active-child:
# each one a dump of its own, less the idle span as long that follows it), the median of ACTIVE_COUNT (4) of them
# in one process; $2 = 1 with the host reading every parameter's info on the way, 0 without.
run_active() {
  local dir="$data/active" file
  rm -rf "$dir"
  mkdir -p "$dir"
  XDG_DATA_HOME="$data" env -u DISPLAY valgrind --tool=callgrind --callgrind-out-file="$dir/out" \
    "$build/bench/bench_process" --bare-active-child "$1" "${ACTIVE_COUNT:-4}" "$2" >/dev/null 2>&1 || true
  for file in $(find "$dir" -name 'out.*' | sort -t. -k2 -n); do
    awk '/^desc: Trigger:/ {kind = $NF} /^(summary|totals):/ {total = $2} END {print kind, total}' "$file"
  done | awk '$1 == "further-active" {active = $2; next}
              $1 == "further-idle" && active != "" {print active - $2; active = ""}' |
    sort -n | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]}'
}

# The resident KiB each of 8 further instances kept live together added, outside callgrind.
run_resident() {
  XDG_DATA_HOME="$data" env -u DISPLAY "$build/bench/bench_process" --bare-further-child "$1" 2 8 2>/dev/null |
    sed -n 's/^bare-live-extra *//p'
}

if [ "$callgrind" = 2 ]; then
  # A host's first instance, counted alone on its thread (--toggle-collect), and a further one while one
  # stays open, over all threads: the bare host's --bare-further-child with 2 and with 7 further instances
  # (each run makes 1 + 2 x count of them), the difference shared among the 10 more. The further ones are
  # counted without an X display: with one, the product reads its fonts ahead for a first editor once per
  # process, for as long as a race with the making of JUCE's desktop lasts (6 to 26 M instructions), which
  # would fall into the difference; a further instance does nothing with the display. Each figure is the
  # median of INSTANCE_REPS runs (default 3) with the lowest and highest, the bundles taking turns.
  reps="${INSTANCE_REPS:-3}"
  declare -A first further active activeinfos resident
  for rep in $(seq "$reps"); do
    for bundle in "${bundles[@]}" "$reference"; do
      first[$bundle]+="$(run_counted '*BareFirstInstance*' --bare-first-child "$bundle") "
      few=$(COUNTED_WITHOUT_DISPLAY=1 run_counted '' --bare-further-child "$bundle" 2 0)
      many=$(COUNTED_WITHOUT_DISPLAY=1 run_counted '' --bare-further-child "$bundle" 7 0)
      further[$bundle]+="$(( (many - few) / 10 )) "
      active[$bundle]+="$(run_active "$bundle" 0) "
      activeinfos[$bundle]+="$(run_active "$bundle" 1) "
      # KiB, shown in MiB as the counts are in millions.
      resident[$bundle]+="$(awk -v k="$(run_resident "$bundle")" 'BEGIN {printf "%d", k * 1e6 / 1024}') "
    done
  done
  # Two bundles of one name (a build before and after a change) are labelled by their folders.
  label() {
    local name other count=0
    name="$(basename "$1" .vst3)"
    for other in "${bundles[@]}"; do [ "$(basename "$other" .vst3)" = "$name" ] && count=$((count + 1)); done
    if [ "$count" -gt 1 ]; then echo "$(basename "$(dirname "$1")")/$name"; else echo "$name"; fi
  }
  # The median, lowest and highest in millions, and the median unrounded (for the ratio).
  summary() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR]=$1} END {printf "%.2f %.2f %.2f %s", v[int((NR+1)/2)]/1e6, v[1]/1e6, v[NR]/1e6, v[int((NR+1)/2)]}'; }
  printf '\nInstructions of an instance (M, callgrind), median [lowest..highest] of %d runs; against %s\n' \
    "$reps" "$(basename "$reference" .vst3)"
  printf '  %-20s %-48s %8s %-16s %9s %-16s %s\n' bundle figure median range reference range ratio
  for kind in first further active activeinfos resident; do
    case "$kind" in
      first) text="first instance, create to release (its thread)" ;;
      further) text="further instance, create to release (all)" ;;
      active) text="further instance, create to setActive (all)" ;;
      activeinfos) text="the same, host reading every parameter's info" ;;
      resident) text="further instance live, resident MiB (no callgrind)" ;;
    esac
    declare -n values="$kind"
    read -r rm rl rh rraw <<<"$(summary <<<"${values[$reference]}")"
    for bundle in "${bundles[@]}"; do
      read -r m l h raw <<<"$(summary <<<"${values[$bundle]}")"
      printf '  %-20s %-48s %8s %-16s %9s %-16s %s\n' "$(label "$bundle")" "$text" "$m" "$l..$h" \
        "$rm" "$rl..$rh" "$(awk -v a="$raw" -v b="$rraw" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 0)}')"
    done
    unset -n values
  done
  exit 0
fi

if [ "$callgrind" = 1 ]; then
  # Instructions per block of the direct path (a host's process call) of each bundle, counted by callgrind in
  # the benchmark's CountedBlocks alone, after warm-up blocks; without and with one parameter change per block.
  printf '%-24s %6s %9s %16s\n' bundle block automate instructions
  for bundle in "${bundles[@]}" "$reference"; do
    for block in 32 64 512 4096; do
      for automate in 0 1; do
        blocks=$(( block >= 4096 ? 100 : 1000 ))
        out="$data/callgrind.out"
        XDG_DATA_HOME="$data" bash "$VELQUIN_ROOT/scripts/xvfb-run.sh" \
          valgrind --tool=callgrind --toggle-collect='*CountedBlocks*' --callgrind-out-file="$out" \
          "$build/bench/bench_process" --count-blocks "$bundle" "$block" "$blocks" "$automate" >/dev/null 2>&1
        total=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out")
        printf '%-24s %6d %9d %16d\n' "$(basename "$bundle" .vst3)" "$block" "$automate" $(( ${total:-0} / blocks ))
      done
    done
  done
  exit 0
fi

# shellcheck disable=SC2086
XDG_DATA_HOME="$data" bash "$VELQUIN_ROOT/scripts/xvfb-run.sh" \
  "$build/bench/bench_process" ${BENCH_FLAGS:-} "${bundles[@]}" "$reference"
