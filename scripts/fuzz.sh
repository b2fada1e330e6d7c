#!/usr/bin/env bash
# The fuzz targets of the readers of outside input.
#   scripts/fuzz.sh                 lists the targets, one name a line
#   scripts/fuzz.sh NAME [SECONDS] [WORKERS]
#                                   builds them in build-fuzz/ (clang, ASan + UBSan) and runs
#                                   NAME on WORKERS workers (default 2) for SECONDS (default 60);
#                                   exits non-zero on a finding, kept in build-fuzz/findings/NAME/;
#                                   TOLVIDAR_JOBS sets the compile jobs of the build (every core by default).
#   scripts/fuzz.sh NAME 0          builds it and runs each of its seeds once (a quick check).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# every target fuzz/CMakeLists.txt builds
mapfile -t targets < <(sed -n 's/^tolvidar_add_fuzzer(\([a-z0-9_]*\) .*/\1/p' "$here/fuzz/CMakeLists.txt")
if [ $# -eq 0 ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
name="$1"
seconds="${2:-60}"
workers="${3:-2}"
case " ${targets[*]} " in
  *" $name "*) ;;
  *) echo "unknown fuzz target: $name (scripts/fuzz.sh lists them)" >&2; exit 2 ;;
esac

"$here/scripts/install-deps.sh" clang-14 libclang-rt-14-dev llvm-14
build="$here/build-fuzz"
mkdir -p "$build"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="$here"
# Two runs at a time share the build folder: one builds while the other waits.
(
  flock 9
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTOLVIDAR_FUZZ=ON -DTOLVIDAR_TESTS=OFF > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; exit 1; }
  # the seed writer links nearly everything: built only for the targets whose seeds it writes
  case "$name" in
    component_stream | report_run | boot_xml | query_meta_sql | data_snapshot | chart_data | package | picture \
      | gui_picture | package_file)
      seeder=(fuzz_seeds) ;;
    *) seeder=() ;;
  esac
  cmake --build "$build" --parallel "${TOLVIDAR_JOBS:-$(nproc)}" --target "fuzz_$name" "${seeder[@]}"
) 9> "$build/.lock"

# Seeds: the inputs the tests use.
seeds="$build/seeds/$name"
rm -rf "$seeds"
mkdir -p "$seeds"
literals() { python3 "$here/fuzz/literal_seeds.py" "$@"; }
# each line of the input a seed: NAME1EXT, NAME2EXT ...
lines() {
  local i=0 line
  while IFS= read -r line; do
    i=$((i + 1))
    printf '%s' "$line" > "$seeds/$1$i$2"
  done
}
sql='^\s*(/\*[^*]*\*/\s*)?(select|update)\b'
case "$name" in
  sql_parser)
    # a leading blank asks the target for the UTF-8 text as it is
    literals --prefix ' ' '^\s*(select|insert|update|delete|merge|list|nest)\b' "$seeds" \
      "$here"/tests/SQL_Parser/*.cpp "$here"/tests/SQL_Parser/*.h ;;
  statement_kind)
    # a leading blank asks the target for the UTF-8 text as it is
    literals --prefix ' ' '.' "$seeds" "$here/tests/platform/StatementKindTest.cpp" \
      "$here/tests/platform/ReadOnlyDataSetTest.cpp" ;;
  component_stream)
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" streams "$seeds" ;;
  report_run)
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" streams "$seeds"
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" runs "$seeds" ;;
  boot_xml)
    cp "$here"/tests/platform/fixtures/*.xml "$seeds/"
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" packets "$seeds" ;;
  script)
    literals '^\s*(program|uses|var|const|procedure|function|begin)\b' "$seeds" "$here"/tests/script/*.cpp ;;
  expression)
    literals '.' "$seeds" "$here/tests/engine/QRExpressionTest.cpp" ;;
  dataset_filter)
    literals '^(?!\s*select\b).*(=|<|>|\blike\b)' "$seeds" "$here/tests/platform/DataSetTest.cpp" ;;
  query_sql)
    literals "$sql" "$seeds" "$here"/tests/query/*.cpp ;;
  query_meta_sql)
    # the meta-SQL texts of the queries the tests read
    literals "$sql" "$seeds/sql" "$here"/tests/query/*.cpp
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" metasql "$seeds" "$seeds/sql"
    rm -r "$seeds/sql" ;;
  rtf)
    literals '\{\\rtf' "$seeds" "$here/tests/engine/RtfReaderTest.cpp" ;;
  connection_string)
    literals '=' "$seeds" "$here/tests/platform/DataSetConnectionTest.cpp" ;;
  desktop_entries)
    literals '(^\[|=|^"|\\|%[fFuU])' "$seeds" "$here/tests/shell/KonfiguracjaTest.cpp" ;;
  data_snapshot)
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" snapshots "$seeds" ;;
  firebird_file)
    # the first pages of a database the engine made, and of files that are none
    head -c 16384 /var/lib/firebird/3.0/system/security3.fdb > "$seeds/security3.fdb" 2> /dev/null || true
    head -c 4096 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf > "$seeds/font" ;;
  truetype_font)
    # the fonts the PDF tests embed
    cp /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf \
      /usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf "$seeds/" ;;
  chart_data)
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" points "$seeds" ;;
  package)
    # the package the program saves, whose content the target writes each input into (it finds it
    # beside the seeds), and that content as seeds
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" packages "$seeds" "$build/seeds/package.olp" ;;
  picture)
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" pictures "$seeds" ;;
  udl)
    # the connection strings of the tests in data-link files as the system writes them (UTF-16 with
    # its mark) and as UTF-8
    literals '=' "$seeds/strings" "$here/tests/platform/DataSetConnectionTest.cpp" \
      "$here/tests/reports/AliasEditorTest.cpp"
    python3 - "$seeds" <<'PY'
import pathlib, sys
seeds = pathlib.Path(sys.argv[1])
for text in sorted((seeds / "strings").iterdir()):
    udl = b"[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + text.read_bytes() + b"\r\n"
    (seeds / (text.name + ".udl")).write_bytes(udl)
    (seeds / (text.name + ".utf16.udl")).write_bytes(b"\xff\xfe" + udl.decode("utf-8", "replace").encode("utf-16-le"))
PY
    rm -r "$seeds/strings" ;;
  registry)
    lines registry .json <<'SEEDS'
{}
{"HKEY_CURRENT_USER\\software\\pelwarth\\tolvidar":{"name":"Software\\PelWarth\\Tolvidar","values":{"sqleditor":{"name":"SqlEditor","value":"/usr/bin/edytor"}}}}
{"HKEY_LOCAL_MACHINE\\software\\pelwarth\\tolvidar":{"name":"Software\\PelWarth\\Tolvidar","values":{"firebirdpassword":{"name":"FirebirdPassword","value":"masterkey"},"ile":{"name":"Ile","value":12},"tak":{"name":"Tak","value":true},"ulamek":{"name":"Ulamek","value":0.5},"nic":{"name":"Nic","value":null}}}}
{"HKEY_USERS\\software\\pelwarth\\tolvidar":{"name":"Software\\PelWarth\\Tolvidar","values":{"lista":{"name":"Lista","value":["a",1,{"b":[]}]}}},"HKEY_CLASSES_ROOT\\.rap":{"name":".rap","values":{}}}
{"HKEY_CURRENT_USER\\software\\pelwarth\\path":{"name":"Software\\PELWARTH\\PATH","values":{"rap":{"name":"rap","value":"/home/jan/raporty"}}},"HKEY_CURRENT_USER\\software\\pelwarth\\tolvidar":"tekst"}
{"HKEY_CURRENT_USER\\software\\pelwarth\\tolvidar":{"name":"Software\\PelWarth\\Tolvidar","values":{"sqleditor":{"name":"SqlEditor","value":"\u017c\u00f3\u0142\u0107 \ud83d\udc4d"}}}
[1,2,3]
SEEDS
    ;;
  gui_picture)
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" pictures "$seeds" ;;
  html_label)
    literals '<' "$seeds" "$here/tests/engine/RichResourcesTest.cpp" "$here/tests/engine/LongContentTest.cpp" \
      "$here/tests/engine/RtfReaderTest.cpp" ;;
  memo_file)
    # the files the memo editor's tests open and the RTF of the reader's tests
    literals '.' "$seeds" "$here/tests/reports/TextEditorsTest.cpp"
    literals '\{\\rtf' "$seeds" "$here/tests/engine/RtfReaderTest.cpp" ;;
  sql_file)
    literals "$sql" "$seeds" "$here"/tests/query/*.cpp "$here/tests/reports/DataSourceWizardTest.cpp" ;;
  package_file)
    # a package the program saves, copied per input, and the statements that make what a package
    # may not hold, with changes of the header's and the first pages' bytes
    mkdir "$seeds/content"
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" packages "$seeds/content" "$build/seeds/package_file.olp"
    rm -r "$seeds/content"
    literals '^\s*(create|alter|drop|recreate|declare|insert|update|delete|grant|comment)\b' "$seeds" \
      "$here/tests/reports/PackageSafetyTest.cpp" "$here/tests/reports/HostileConnectionTest.cpp"
    python3 - "$seeds" <<'PY'
import pathlib, struct, sys
seeds = pathlib.Path(sys.argv[1])
def patch(offset, data):
    return struct.pack("<IB", offset, len(data)) + data
(seeds / "bez_zmian").write_bytes(b"")
for i, (offset, data) in enumerate([(0, b"\0" * 16), (16, b"\xff\xff"), (18, b"\x00\x01"), (24, b"\x7f" * 8),
                                    (40, b"\0" * 8), (4096, b"\x07"), (8192, b"\xff" * 32), (16384 + 16, b"\0" * 4),
                                    (32768 + 40, b"\x01" * 64), (65536, b"\xaa" * 255)]):
    (seeds / f"strona{i}").write_bytes(b"\0" + patch(offset, data))
(seeds / "widok_i_strona").write_bytes(b"CREATE VIEW V AS SELECT * FROM tDataSet\0" + patch(1024, b"\x05\x00"))
PY
    ;;
  form_command)
    lines command .sql <<'SEEDS'
insert into T (ID, NAZWA) values (:SqlCursor, 'e')
update T set NAZWA = [select sum(CENA) from T] where ID = 1
FOR 1 TO 3 BEGIN insert into T (ID) values ([select count(*) + 1 from T]) END
For [select count(*) from T] To 2 Begin delete from T End
FOR 1 TO 1 BEGIN update T set NAZWA = case when ID = 4 then 'TOWARY' else NAZWA end END
update T set NAZWA = [select count(*) from T where ID = 1
SEEDS
    ;;
  local_sql_format)
    i=0
    for format in '%.*c' '%s%-5.*c' '%%%.*c' '%n%.*c' '%*d' '%*.*s%!.*f' '%,lld %w %q %Q %z'; do
      i=$((i + 1))
      printf '%s' "$format" > "$seeds/format$i.txt"
    done ;;
esac

corpus="$build/corpus/$name"
findings="$build/findings/$name"
run="$build/run/$name"
mkdir -p "$corpus" "$findings" "$run"
rm -f "$run"/fuzz-*.log
touch "$run/started"
# Seconds an input may take: a report run that keeps the program busy longer is a finding.
case "$name" in
  report_run) timeout=10 ;;
  # a package's queries run over its copies with the program's own limit of 30 s, after its attachments
  package | package_file) timeout=60 ;;
  *) timeout=30 ;;
esac
options=(-timeout="$timeout" -rss_limit_mb=4096 -artifact_prefix="$findings/" -print_final_stats=1)
if [ "$seconds" = 0 ]; then
  options+=(-runs=0)
else
  options+=(-jobs="$workers" -workers="$workers" -max_total_time="$seconds")
fi
# the dictionary of the format the target reads
case "$name" in
  report_run) dict=component_stream ;;
  gui_picture) dict=picture ;;
  memo_file) dict=rtf ;;
  sql_file) dict=query_sql ;;
  *) dict="$name" ;;
esac
[ -f "$here/fuzz/$dict.dict" ] && options+=(-dict="$here/fuzz/$dict.dict")
# The leak checker's stop of the process after an input now and then fails inside the checker
# itself among the Firebird engine's threads (its tracer faults in ScanRangeForPointers, about
# once in two thousand inputs): a package's leaks are looked for once, when the run ends.
# A package on which the engine stops answering is refused after the checker's 20 s of silence: such
# an input is slow by design, not a finding.
case "$name" in package | package_file) options+=(-detect_leaks=0 -report_slow_units=45) ;; esac
status=0
[ "$name" = package_file ] && export TOLVIDAR_FUZZ_PACKAGE="$build/seeds/package_file.olp"
fuzz() {
  (cd "$run" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" "$build/fuzz/fuzz_$name" "${options[@]}" "$@")
}
if [ "$seconds" = 0 ]; then
  echo "running the seeds of $name once; findings go to $findings/"
  fuzz "$seeds" > "$run/fuzz-0.log" 2>&1 || status=$?
else
  echo "fuzzing $name for $seconds s on $workers workers; findings go to $findings/"
  fuzz "$corpus" "$seeds" || status=$?
fi

runs=0
for log in "$run"/fuzz-*.log; do
  [ -f "$log" ] || continue
  n="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
  echo "$(basename "$log"): ${n:-?} inputs"
  runs=$((runs + ${n:-0}))
  grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" || true
done
if [ "$seconds" = 0 ]; then
  echo "$name: $runs seeds"
else
  echo "$name: $runs inputs in $seconds s on $workers workers"
fi
found="$(find "$findings" -maxdepth 1 -type f -newer "$run/started" | wc -l)"
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "$name: FINDING (exit $status); inputs kept in $findings/" >&2
  exit 1
fi
