#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ and runs them.
#   scripts/bench.sh [all]          every benchmark with its own defaults, one after the other
#   scripts/bench.sh list           the benchmarks' names
#   scripts/bench.sh NAME [ARGS]    one benchmark (a name as `list` gives it) with its arguments
#   scripts/bench.sh calibrate      every benchmark twice, on a quiet machine; then writes
#                                   bench/targets.txt: each figure's target 1.25 times the larger
#                                   figure of the two runs (at-least figures: the smaller / 1.25),
#                                   never beyond the benchmark's own requirement, for the figures
#                                   both runs measured and agree on within 10 %
# Exit status (of a benchmark, and of `all`): 0 every target met; 1 a target missed; 2 a benchmark
# failed; 3 nothing missed, but a target could not be judged on this machine now (too noisy, not
# quiet, too few cores: see README, Benchmarks). `all` names the benchmarks of each kind.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
TOLVIDAR_BUILD_DIR="$here/build-bench" "$here/scripts/build.sh" -DTOLVIDAR_BENCH=ON -DTOLVIDAR_TESTS=OFF
cd "$here/build-bench/bench"
benchmarks=$(find . -maxdepth 2 -type f -executable -name 'bench_*' | sed 's|^\./||' | sort)

# Runs every benchmark; the status as above.
run_all() {
  local missed=() failed=() unjudged=() status
  for b in $benchmarks; do
    echo "=== $b (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    status=0
    "./$b" || status=$?
    case $status in
    0) ;;
    1) missed+=("$b") ;;
    3) unjudged+=("$b") ;;
    *) failed+=("$b") ;;
    esac
    echo "=== $b done, status $status (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  done
  [ ${#missed[@]} -eq 0 ] || echo "missed a target: ${missed[*]}"
  [ ${#failed[@]} -eq 0 ] || echo "failed: ${failed[*]}"
  [ ${#unjudged[@]} -eq 0 ] || echo "NOT JUDGED (a target could not be judged on this machine now): ${unjudged[*]}"
  if [ ${#failed[@]} -gt 0 ]; then return 2; fi
  if [ ${#missed[@]} -gt 0 ]; then return 1; fi
  if [ ${#unjudged[@]} -gt 0 ]; then return 3; fi
  echo "every benchmark met its targets"
}

case "${1:-all}" in
list)
  echo "$benchmarks"
  ;;
all)
  status=0
  run_all || status=$?
  exit $status
  ;;
calibrate)
  records=()
  for run in 1 2; do
    record="$here/build-bench/calibration-$run.tsv"
    : > "$record"
    records+=("$record")
    echo "##### calibration run $run of 2"
    TOLVIDAR_BENCH_RECORD="$record" run_all || true
  done
  targets="$here/bench/targets.txt"
  new="$targets.new"
  {
    echo "# The benchmarks' targets: figure, target. Written by scripts/bench.sh calibrate on $(date +%F), on"
    echo "# cores $(grep Cpus_allowed_list /proc/self/status | cut -f2) of $(getconf _NPROCESSORS_ONLN)" \
      "($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')): 1.25 times the"
    echo "# larger figure of the two runs (at-least figures: the smaller divided by 1.25), so that 30 % slower"
    echo "# misses; never beyond the benchmark's requirement; after each target the two figures. A figure"
    echo "# missing here is judged on its requirement alone, or not at all."
    awk -F'\t' -v old="$targets" -v cores="$(nproc)" '
      FNR == 1 { file++ }
      { seen[$1] = 1; state[file, $1] = $6 }
      $6 == "ok" || $6 == "other-cores" { figure[file, $1] = $2; dir[$1] = $7; req[$1] = $8; what[$1] = $9; names[$1] = 1 }
      END {
        printf "%-42s %-10d # the cores these targets were set on; timed figures are judged on as many\n", "machine.cores", cores
        done["machine.cores"] = 1
        while ((getline line < old) > 0) {
          split(line, w, /[ \t]+/)
          if (line !~ /^#/ && w[1] != "") kept[w[1]] = line
        }
        for (n in names) {
          a = figure[1, n]; b = figure[2, n]
          if (a == "" || b == "") { reason = "measured in one run only" }
          else if ((a > b ? a - b : b - a) > 0.10 * (a > b ? a : b)) { reason = sprintf("the runs disagree: %g and %g", a, b) }
          else {
            # The core's speed slows less than the benchmarks' work when the host is slow: a tighter margin.
            f = n == "machine.probe_ms" ? 1.1 : 1.25
            if (dir[n] == "at-most") { t = f * (a > b ? a : b); if (req[n] > 0 && t > req[n]) t = req[n] }
            else { t = (a < b ? a : b) / 1.25; if (req[n] > 0 && t < req[n]) t = req[n] }
            printf "%-42s %-10.4g # %g, %g: %s\n", n, t, a, b, what[n]
            done[n] = 1
            continue
          }
          print "not calibrated: " n " (" reason ")" > "/dev/stderr"
        }
        for (n in seen) if (!(n in names))
          print "not calibrated: " n " (" state[1, n] ", " state[2, n] ")" > "/dev/stderr"
        for (n in kept) if (!(n in done)) { print kept[n]; print "kept as it was: " n > "/dev/stderr" }
      }' "${records[@]}" | sort
  } > "$new"
  mv "$new" "$targets"
  echo "wrote $targets; review it with git diff and commit it"
  ;;
*)
  exec "./$1" "${@:2}"
  ;;
esac
