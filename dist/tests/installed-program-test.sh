#!/usr/bin/env bash
# The programs as a person meets them.
#   installed-program-test.sh options SCRATCH
#       every program answers --help and --version at once and creates nothing; read-only
#       commands and errors create nothing either; errors name what was wrong and fail.
#       The programs' paths come from the environment (HERONWAY, VESTASETUP, ...).
#   installed-program-test.sh staging BUILD SCRATCH APPSTREAM_ID
#       cmake --install into a staging root (DESTDIR) with the prefixes /usr and /opt/heronway:
#       the layout, the validators, and the installed launcher run headless twice.
#   installed-program-test.sh package BUILD SCRATCH PACKAGE_NAME...
#       cpack -G DEB makes the packages named (both editions' unless the build packs its own
#       alone): their fields (each conflicts with and replaces the other), lintian, the
#       validators, what each edition says of itself, and the launcher and its desktop actions
#       run from each unpacked tree.
#   installed-program-test.sh vnc SCRATCH
#       heronway --vnc as a person starts it: the port bound to the loopback address only (read
#       from the listening sockets), --vnc-listen with its warning, a busy port, and --vnc
#       beside a running program; "Serving" only once something listens.
#   installed-program-test.sh actions DESKTOP_ENTRY BINDIR SCRATCH
#       the desktop entry's actions run as the desktop runs them (BINDIR first on PATH) with a
#       stand-in opener: the report's PDF and the diary's CSV files land in the documents
#       folder, wherever that is, and are opened.
set -uo pipefail

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() {
  if [ "$failures" -gt 0 ]; then echo "$failures check(s) failed" >&2; exit 1; fi
  echo "all checks passed"
}

# A fresh, empty home for one person; runs see nothing of the caller's environment.
fresh_home() {
  rm -rf "$1"
  mkdir -p "$1/home"
  chmod 700 "$1/home"
}
# HANDHELD_ROOT is $home/device, or left unset (the default device folder) with DEVICE=default.
run_as_person() { # home command...
  local home=$1; shift
  local device=(HANDHELD_ROOT="$home/device")
  [ "${DEVICE:-}" = default ] && device=()
  (cd "$home" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
     XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
     "${device[@]}" DESKTOP_REGISTRY="$home/registry.reg" LANG=C.UTF-8 "$@")
}
left_in() { find "$1" -mindepth 1 -printf '%P\n' | sort; }

options() {
  local scratch=$1
  fresh_home "$scratch"
  local home="$scratch/home"
  # program name | path | options it answers
  local rows=(
    "heronway|$HERONWAY|--help --version"
    "VestaSetup|$VESTASETUP|--help --version"
    "CEAppMgr.exe|$APPMGR|--help --version"
    "handheld-notify|$NOTIFY|--help --version"
    "vesta-seed-tables|$SEED_TABLES|--help --version"
    "vesta-tables|$VESTA_TABLES|--help --version"
    "Vesta.exe|$VESTA|--help --version"
  )
  local row name path opts opt out err rc
  for row in "${rows[@]}"; do
    IFS='|' read -r name path opts <<<"$row"
    for opt in $opts; do
      out=$(run_as_person "$home" "$path" "$opt" 2>"$scratch/err"); rc=$?
      err=$(cat "$scratch/err")
      [ "$rc" -eq 0 ] || fail "$name $opt: status $rc"
      [ -z "$err" ] || fail "$name $opt wrote to standard error: $err"
      case "$opt" in
        --help) grep -qi '^usage:' <<<"$out" || fail "$name --help: no usage line in: $out" ;;
        --version) [[ "$(head -n 1 <<<"$out")" =~ ^"$name "(\(Heronway\) )?[0-9] ]] || fail "$name --version said: $out" ;;
      esac
      [ -z "$(left_in "$home")" ] || fail "$name $opt created: $(left_in "$home")"
    done
  done

  # Errors and read-only commands: status | stderr text | program and arguments.
  local errors=(
    "2|unexpected argument \"--bogus\"|$VESTASETUP --bogus"
    "1|\"/dev/zero\" is not a regular file|$APPMGR /dev/zero"
    "2|usage|$APPMGR"
    "1|no device folder $home/device|$NOTIFY list"
    "2|Usage|$NOTIFY frobnicate"
    "2|unknown argument \"--bogus\"|$HERONWAY --bogus"
    "2|--vnc wants a port number|$HERONWAY --vnc abc"
    "2|usage|$SEED_TABLES"
  )
  local status text command
  for row in "${errors[@]}"; do
    IFS='|' read -r status text command <<<"$row"
    # shellcheck disable=SC2086
    run_as_person "$home" $command >/dev/null 2>"$scratch/err"; rc=$?
    [ "$rc" -eq "$status" ] || fail "$command: status $rc, wanted $status"
    grep -qF -- "$text" "$scratch/err" || fail "$command: standard error lacks \"$text\": $(cat "$scratch/err")"
    [ -z "$(left_in "$home")" ] || fail "$command created: $(left_in "$home")"
  done
  finish
}

png_size() { file -b "$1" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'; }

# Starts the launcher of an installed tree headless, twice: the first start installs the
# program on the device, the second finds it up to date and leaves it alone.
launch_headless() { # launcher scratch
  local launcher=$1 scratch=$2
  fresh_home "$scratch"
  local home="$scratch/home"
  local device="$home/.local/share/heronway/device"
  mkdir "$home/tmp"
  mkdir -m 700 "$home/runtime"
  DEVICE=default run_as_person "$home" "$launcher" --screenshot "$home/home.png" >"$scratch/out" 2>&1 \
    || fail "$launcher --screenshot failed: $(cat "$scratch/out")"
  [ "$(png_size "$home/home.png")" = 480x640 ] || fail "the home screen is not a 480x640 PNG: $(file -b "$home/home.png")"
  local program="$device/Program Files/Heronway/Vesta.exe"
  [ -x "$program" ] || fail "the launcher did not install Vesta.exe into $device"
  local folder
  for folder in "$device" "$device/Program Files" "$device/Program Files/Heronway"; do
    [ "$(stat -c %a "$folder" 2>/dev/null)" = 700 ] || fail "$folder is not the owner's only: $(stat -c %a "$folder")"
  done
  local before after
  before=$(stat -c %i "$program")
  DEVICE=default run_as_person "$home" "$launcher" --screenshot "$home/again.png" >"$scratch/out" 2>&1 \
    || fail "the second start failed: $(cat "$scratch/out")"
  after=$(stat -c %i "$program")
  [ "$before" = "$after" ] || fail "the second start installed the same program again"
  [ -z "$(left_in "$home/tmp")" ] || fail "the install left files in the temporary folder: $(left_in "$home/tmp")"
}

staging() {
  local build=$1 scratch=$2 id=$3
  rm -rf "$scratch"
  mkdir -p "$scratch"
  local root="$scratch/usr-root"
  DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 \
    || { fail "cmake --install failed: $(tail -n 20 "$scratch/install.log")"; finish; }

  local expected=(
    usr/bin/heronway usr/bin/vesta-tables usr/bin/handheld-notify
    usr/lib/heronway/VestaSetup usr/lib/heronway/CEAppMgr.exe usr/lib/heronway/Vesta.exe
    usr/lib/heronway/device-program.sha256
    usr/lib/heronway/packages/Heronway.PPC300_2577.CAB usr/lib/heronway/packages/Heronway.PPC300_4000.CAB
    usr/share/applications/heronway.desktop "usr/share/metainfo/$id.metainfo.xml"
    usr/share/icons/hicolor/scalable/apps/heronway.svg
    usr/lib/systemd/user/handheld-notify.service etc/xdg/autostart/handheld-notify.desktop
  )
  local page size file
  for page in heronway handheld-notify vesta-tables VestaSetup CEAppMgr.exe; do
    expected+=("usr/share/man/man1/$page.1.gz")
  done
  for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || fail "not installed: /$file"
  done
  for file in heronway vesta-tables handheld-notify; do
    [ -x "$root/usr/bin/$file" ] || fail "/usr/bin/$file is not executable"
  done
  for size in 16 32 48 64 128 256; do
    file="$root/usr/share/icons/hicolor/${size}x${size}/apps/heronway.png"
    [ "$(png_size "$file")" = "${size}x${size}" ] || fail "icon $file is not ${size}x${size}"
  done
  for page in "$root"/usr/share/man/man1/*.1.gz; do
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "manual page $page: $warnings"
  done

  # The unit and the autostart entry name the installed raiser, not the build's.
  grep -qx 'ExecStart=/usr/bin/handheld-notify run --if-not-running' "$root/usr/lib/systemd/user/handheld-notify.service" \
    || fail "the unit's ExecStart: $(grep ExecStart "$root/usr/lib/systemd/user/handheld-notify.service")"
  grep -qx 'Exec=/usr/bin/handheld-notify run --if-not-running' "$root/etc/xdg/autostart/handheld-notify.desktop" \
    || fail "the autostart entry's Exec: $(grep Exec "$root/etc/xdg/autostart/handheld-notify.desktop")"

  # The freedesktop validators.
  desktop-file-validate "$root/usr/share/applications/heronway.desktop" "$root/etc/xdg/autostart/handheld-notify.desktop" \
    >"$scratch/validate.log" 2>&1 || fail "desktop-file-validate: $(cat "$scratch/validate.log")"
  appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$scratch/appstream.log" 2>&1 \
    || fail "appstreamcli validate: $(cat "$scratch/appstream.log")"
  # systemd-analyze checks that ExecStart names a program that is there, and cannot look
  # into a staging root: a plain install into a prefix of its own is verified instead.
  local prefix="$scratch/prefix"
  cmake --install "$build" --prefix "$prefix" >"$scratch/install-prefix.log" 2>&1 \
    || fail "cmake --install --prefix $prefix failed: $(tail -n 20 "$scratch/install-prefix.log")"
  grep -qx "ExecStart=$prefix/bin/handheld-notify run --if-not-running" "$prefix/lib/systemd/user/handheld-notify.service" \
    || fail "the unit under $prefix does not name $prefix/bin"
  mkdir -m 700 "$scratch/runtime"
  XDG_RUNTIME_DIR="$scratch/runtime" systemd-analyze verify --user "$prefix/lib/systemd/user/handheld-notify.service" \
    >"$scratch/systemd.log" 2>&1 || fail "systemd-analyze verify --user: $(cat "$scratch/systemd.log")"

  # Japanese and Chinese texts need a font that covers them (the package depends on one).
  local lang
  for lang in ja zh-cn zh-tw; do
    [ -n "$(fc-list ":lang=$lang" family)" ] || fail "no installed font covers the language $lang"
  done

  launch_headless "$root/usr/bin/heronway" "$scratch/person"

  # Another prefix: the autostart entry goes to /etc/opt/..., the unit names that prefix.
  local opt="$scratch/opt-root"
  DESTDIR="$opt" cmake --install "$build" --prefix /opt/heronway >"$scratch/install-opt.log" 2>&1 \
    || fail "cmake --install --prefix /opt/heronway failed: $(tail -n 20 "$scratch/install-opt.log")"
  grep -qx 'Exec=/opt/heronway/bin/handheld-notify run --if-not-running' "$opt/etc/opt/heronway/xdg/autostart/handheld-notify.desktop" \
    || fail "no autostart entry for /opt/heronway in /etc/opt/heronway/xdg/autostart"
  grep -qx 'ExecStart=/opt/heronway/bin/handheld-notify run --if-not-running' "$opt/opt/heronway/lib/systemd/user/handheld-notify.service" \
    || fail "the unit under /opt/heronway does not name /opt/heronway/bin"
  finish
}

# The command of one action of a desktop entry ("report", "export"), as its Exec line has it.
action_exec() { # entry action
  sed -n "/^\[Desktop Action $2\]/,/^\[/s/^Exec=//p" "$1" | head -n 1
}

# Stand-ins for the desktop: an opener that notes what it was asked to open, and
# xdg-user-dir answering $DOCUMENTS_ANSWER (the home folder when no documents folder is set).
make_stand_ins() { # folder
  mkdir -p "$1"
  cat >"$1/xdg-open" <<'SH'
#!/bin/sh
echo "$1" >> "$HOME/opened.log"
SH
  cat >"$1/xdg-user-dir" <<'SH'
#!/bin/sh
[ "$1" = DOCUMENTS ] && [ -n "$DOCUMENTS_ANSWER" ] && { echo "$DOCUMENTS_ANSWER"; exit 0; }
echo "$HOME"
SH
  chmod +x "$1/xdg-open" "$1/xdg-user-dir"
}

actions() {
  local entry=$1 bindir scratch=$3
  bindir=$(cd "$2" && pwd)
  local report export
  report=$(action_exec "$entry" report)
  export=$(action_exec "$entry" export)
  [ -n "$report" ] || { fail "$entry has no report action"; finish; return; }
  [ -n "$export" ] || { fail "$entry has no export action"; finish; return; }
  grep -qx 'Actions=report;export;' "$entry" || fail "$entry does not list its actions: $(grep ^Actions "$entry")"
  local help
  help=$(env -i PATH="$bindir:/usr/bin:/bin" heronway --help)
  grep -q -- '--report' <<<"$help" && grep -q -- '--export' <<<"$help" || fail "heronway --help does not name --report and --export"
  fresh_home "$scratch"
  local home="$scratch/home"
  mkdir "$home/tmp"
  make_stand_ins "$scratch/desktop"
  local path="$scratch/desktop:$bindir:/usr/bin:/bin"

  # A first action installs the program on the device; then the person's own reading.
  run_as_person "$home" PATH="$path" DOCUMENTS_ANSWER="$scratch/first" $report >"$scratch/first.log" 2>&1 \
    || fail "the first report failed: $(cat "$scratch/first.log")"
  printf 'date,systolic,diastolic,pulse,notes\n%sT08:00,128,82,70,"after a walk, tired"\n' "$(date +%F)" \
    | run_as_person "$home" PATH="$path" vesta-tables import --kind blood-pressure \
        "$home/device/Program Files/Heronway/BloodPressures.dat" >"$scratch/import.log" 2>&1 \
    || fail "the reading could not be imported: $(cat "$scratch/import.log")"

  # Where the documents folder is | what xdg-user-dir answers | folders made beforehand
  local rows=(
    "$home/Papers|$home/Papers|"
    "$home/Documents|$home|$home/Documents"
    "$home||"
  )
  local row documents answer made out opened
  for row in "${rows[@]}"; do
    IFS='|' read -r documents answer made <<<"$row"
    rm -rf "$home/Papers" "$home/Documents" "$home"/heronway-* "$home/opened.log"
    [ -z "$made" ] || mkdir -p "$made"
    # shellcheck disable=SC2086
    out=$(run_as_person "$home" PATH="$path" DOCUMENTS_ANSWER="$answer" $report 2>&1) \
      || fail "$report (documents in $documents): $out"
    local pdf
    pdf=$(find "$documents" -maxdepth 1 -name 'heronway-report-*.pdf' | head -n 1)
    [ -n "$pdf" ] || { fail "$report wrote no report into $documents: $out"; continue; }
    [ "$(head -c 5 "$pdf")" = "%PDF-" ] || fail "$pdf is not a PDF"
    opened=$(cat "$home/opened.log" 2>/dev/null)
    [ "$opened" = "$pdf" ] || fail "$report opened \"$opened\", not $pdf"

    # shellcheck disable=SC2086
    out=$(run_as_person "$home" PATH="$path" DOCUMENTS_ANSWER="$answer" $export 2>&1) \
      || fail "$export (documents in $documents): $out"
    local folder
    folder=$(find "$documents" -maxdepth 1 -type d -name 'heronway-diary-*' | head -n 1)
    [ -n "$folder" ] || { fail "$export made no folder in $documents: $out"; continue; }
    local table
    # Every table the device holds: the shipped three and the person's readings.
    for table in BloodPressures Measures DoctorTypes TemperatureTypes; do
      [ -f "$folder/$table.csv" ] || fail "$export wrote no $table.csv into $folder"
    done
    [ "$(head -n 1 "$folder/BloodPressures.csv" | tr -d '\r')" = "date,systolic,diastolic,pulse,notes" ] \
      || fail "BloodPressures.csv starts: $(head -n 1 "$folder/BloodPressures.csv")"
    grep -q ',128,82,70,"after a walk, tired"' "$folder/BloodPressures.csv" \
      || fail "BloodPressures.csv lacks the reading: $(cat "$folder/BloodPressures.csv")"
    [ "$(wc -l < "$folder/DoctorTypes.csv")" -gt 1 ] || fail "DoctorTypes.csv holds no shipped speciality"
    opened=$(tail -n 1 "$home/opened.log" 2>/dev/null)
    [ "$opened" = "$folder" ] || fail "$export opened \"$opened\", not $folder"
  done

  # Nothing is overwritten: a second report of the day gets a name of its own.
  rm -f "$home/opened.log"
  # shellcheck disable=SC2086
  run_as_person "$home" PATH="$path" $report >/dev/null 2>&1 || fail "the second report failed"
  [ "$(find "$home" -maxdepth 1 -name 'heronway-report-*.pdf' | wc -l)" -eq 2 ] \
    || fail "a second report replaced the first: $(ls "$home")"

  # When the opener fails the file is still written, and the person is told where it is.
  mkdir -p "$scratch/broken"
  printf '#!/bin/sh\nexit 3\n' >"$scratch/broken/xdg-open"
  chmod +x "$scratch/broken/xdg-open"
  out=$(run_as_person "$home" PATH="$scratch/broken:$scratch/desktop:$bindir:/usr/bin:/bin" heronway --report 2>&1) \
    || fail "--report with a failing opener failed: $out"
  grep -q "could not open the report with xdg-open; it is in $home/heronway-report-" <<<"$out" \
    || fail "--report with a failing opener said: $out"
  finish
}

# One edition's package: its fields, lintian, the validators on its desktop entries and
# metainfo, what it says of its edition, and its launcher and actions run unpacked.
check_package() { # deb name other scratch
  local deb=$1 name=$2 other=$3 scratch=$4
  mkdir -p "$scratch"
  echo "package: $deb ($(stat -c %s "$deb") bytes)"
  [ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || fail "the package is named $(dpkg-deb -f "$deb" Package)"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "$name Depends: $depends"
  local needed
  for needed in libqt6widgets6 libqt6network6 libgcab-1.0-0 libsqlite3-0 libc6 "fonts-wqy-microhei | fonts-noto-cjk"; do
    grep -qF -- "$needed" <<<"$depends" || fail "$name: Depends lacks $needed"
  done
  # The editions install the same files: each conflicts with and replaces the other.
  local field
  for field in Conflicts Replaces; do
    [ "$(dpkg-deb -f "$deb" "$field")" = "$other" ] || fail "$name: $field is \"$(dpkg-deb -f "$deb" "$field")\", not $other"
  done
  dpkg-deb -e "$deb" "$scratch/control"
  grep -qx /etc/xdg/autostart/handheld-notify.desktop "$scratch/control/conffiles" \
    || fail "$name: the autostart entry is not a conffile"

  lintian --allow-root --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1
  cat "$scratch/lintian.log"
  if grep -q '^[EW]:' "$scratch/lintian.log"; then fail "lintian found errors or warnings in $name"; fi

  local root="$scratch/root"
  dpkg -x "$deb" "$root"
  local entry="$root/usr/share/applications/heronway.desktop"
  local metainfo
  metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml' | head -n 1)
  desktop-file-validate "$entry" "$root/etc/xdg/autostart/handheld-notify.desktop" >"$scratch/validate.log" 2>&1 \
    || fail "$name: desktop-file-validate: $(cat "$scratch/validate.log")"
  appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 \
    || fail "$name: appstreamcli validate: $(cat "$scratch/appstream.log")"
  # After the package is removed, its autostart entry (a conffile, kept) starts nothing.
  grep -qx 'TryExec=/usr/bin/handheld-notify' "$root/etc/xdg/autostart/handheld-notify.desktop" \
    || fail "$name: the autostart entry has no TryExec"
  grep -qx 'TryExec=heronway' "$entry" || fail "$name: the desktop entry has no TryExec"

  # Each edition tells what it offers: the standard one promises no diary and says where
  # it is; the full one names it.
  local promise description version
  promise=$(grep -E '^(Comment|GenericName|Keywords)=' "$entry")
  description=$(dpkg-deb -f "$deb" Description)
  version=$(env -i PATH=/usr/bin:/bin "$root/usr/bin/heronway" --version)
  if [ "$name" = heronway ]; then
    ! grep -qiE 'blood|temperature|medication' <<<"$promise" || fail "heronway's desktop entry promises the diary: $promise"
    grep -q 'greyed out' "$metainfo" || fail "heronway's metainfo does not say the diary is greyed"
    grep -q 'heronway-full' "$metainfo" || fail "heronway's metainfo does not name the full edition"
    grep -q 'greyed out' <<<"$description" || fail "heronway's description does not say the diary is greyed: $description"
    [ "$version" = "heronway (Heronway) 1.0" ] || fail "heronway --version: $version"
  else
    grep -qi 'blood pressure' <<<"$promise" || fail "heronway-full's desktop entry does not name the diary: $promise"
    grep -q 'full edition' "$metainfo" || fail "heronway-full's metainfo does not name its edition"
    [ "$(dpkg-deb -f "$deb" Provides)" = heronway ] || fail "heronway-full does not provide heronway"
    [ "$version" = "heronway (Heronway) 1.0, full edition" ] || fail "heronway-full --version: $version"
  fi

  launch_headless "$root/usr/bin/heronway" "$scratch/person"
  (failures=0; actions "$entry" "$root/usr/bin" "$scratch/actions") >"$scratch/actions.log" 2>&1 \
    || fail "$name: the desktop actions: $(cat "$scratch/actions.log")"
}

package() {
  local build=$1 scratch=$2
  shift 2
  rm -rf "$scratch"
  mkdir -p "$scratch"
  (cd "$build" && cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake") >"$scratch/cpack.log" 2>&1 \
    || { fail "cpack -G DEB failed: $(tail -n 30 "$scratch/cpack.log")"; finish; }
  local name other deb
  for name in "$@"; do
    other=heronway-full
    [ "$name" = heronway ] || other=heronway
    deb=$(find "$scratch/out" -maxdepth 1 -name "${name}_*.deb" | head -n 1)
    [ -n "$deb" ] || { fail "no ${name}_*.deb in $scratch/out: $(ls "$scratch/out")"; continue; }
    check_package "$deb" "$name" "$other" "$scratch/$name"
  done
  finish
}

# The listening TCP sockets on a port, one local address a line ("127.0.0.1", "[::1]", "*").
listeners_on() { ss -Hltn "sport = :$1" | awk '{ a = $4; sub(/:[0-9]+$/, "", a); print a }' | sort -u; }
free_port() {
  local port
  for port in $(seq $((20000 + $$ % 20000)) 65000); do
    [ -z "$(listeners_on "$port")" ] && { echo "$port"; return; }
  done
}
# Starts the launcher as the person does, in the background; its pid is the launcher's own.
start_as_person() { # home out err arguments...
  local home=$1 out=$2 err=$3; shift 3
  (cd "$home" && exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
     XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
     HANDHELD_ROOT="$home/device" DESKTOP_REGISTRY="$home/registry.reg" LANG=C.UTF-8 "$@" >"$out" 2>"$err") &
  launched=$!
}
# Waits (bounded) until the launcher says it serves, or ends.
wait_for_serving() { # pid out
  local waited
  for waited in $(seq 1200); do
    grep -q '^Serving' "$2" && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
stop_launcher() { # pid port
  kill -TERM "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  local waited
  for waited in $(seq 100); do
    [ -z "$(listeners_on "$2")" ] && return
    sleep 0.1
  done
  fail "the VNC server still listens on port $2 after the launcher ended"
}

# The reminder raiser the launcher started for a home of this test (and no other process).
stop_raiser_of() { # home
  local proc
  for proc in /proc/[0-9]*; do
    [[ "$(readlink "$proc/exe" 2>/dev/null)" == */handheld-notify ]] || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxF "HANDHELD_ROOT=$1/device" && kill "${proc#/proc/}"
  done
}

vnc() {
  local scratch=$1
  fresh_home "$scratch"
  local home="$scratch/home"
  mkdir "$home/tmp"
  mkdir -m 700 "$home/runtime"
  command -v Xvnc >/dev/null || { fail "Xvnc is not installed (tigervnc-standalone-server)"; finish; }
  local port first rc
  port=$(free_port)

  # By default: the loopback address only.
  start_as_person "$home" "$scratch/out" "$scratch/err" "$HERONWAY" --vnc "$port"
  first=$launched
  if wait_for_serving "$first" "$scratch/out"; then
    local seen
    seen=$(listeners_on "$port" | tr '\n' ' ')
    [[ "$seen" == *127.0.0.1* ]] || fail "--vnc: nothing listens on 127.0.0.1:$port (listeners: $seen)"
    for address in $seen; do
      case "$address" in 127.0.0.1|"[::1]") ;; *) fail "--vnc listens on $address:$port, not only on the loopback address" ;; esac
    done
    grep -q "127.0.0.1" "$scratch/out" || fail "--vnc does not say where it serves: $(cat "$scratch/out")"

    # Beside the running program: no second server, nothing claimed, status 1.
    local other
    other=$(free_port)
    [ "$other" = "$port" ] && other=$((port + 1))
    run_as_person "$home" "$HERONWAY" --vnc "$other" >"$scratch/out2" 2>"$scratch/err2"; rc=$?
    [ "$rc" -eq 1 ] || fail "--vnc beside a running program: status $rc, wanted 1"
    grep -q "already open on this device" "$scratch/err2" || fail "--vnc beside a running program said: $(cat "$scratch/err2")"
    ! grep -q "Serving" "$scratch/out2" || fail "--vnc beside a running program claimed: $(cat "$scratch/out2")"
    [ -z "$(listeners_on "$other")" ] || fail "--vnc beside a running program listens on port $other"
    kill -0 "$first" 2>/dev/null || fail "the running program's server ended when another start came"

    # Another device on a port that is taken: said, status 1, nothing claimed.
    fresh_home "$scratch/busy"
    mkdir "$scratch/busy/home/tmp"
    mkdir -m 700 "$scratch/busy/home/runtime"
    run_as_person "$scratch/busy/home" "$HERONWAY" --vnc "$port" >"$scratch/out3" 2>"$scratch/err3"; rc=$?
    [ "$rc" -eq 1 ] || fail "--vnc on a busy port: status $rc, wanted 1"
    grep -q "could not serve on 127.0.0.1 (this machine only) port $port: .*in use" "$scratch/err3" \
      || fail "--vnc on a busy port said: $(cat "$scratch/err3")"
    ! grep -q "Serving" "$scratch/out3" || fail "--vnc on a busy port claimed: $(cat "$scratch/out3")"
  else
    fail "--vnc did not serve: $(cat "$scratch/out" "$scratch/err")"
  fi
  stop_launcher "$first" "$port"

  # An address the person names: there only, with a warning line.
  port=$(free_port)
  start_as_person "$home" "$scratch/out" "$scratch/err" "$HERONWAY" --vnc "$port" --vnc-listen 127.0.0.2
  first=$launched
  if wait_for_serving "$first" "$scratch/out"; then
    [ "$(listeners_on "$port" | tr '\n' ' ')" = "127.0.0.2 " ] \
      || fail "--vnc-listen 127.0.0.2 listens on: $(listeners_on "$port" | tr '\n' ' ')"
    [ "$(grep -c 'warning: .*without a password on 127.0.0.2' "$scratch/err")" -eq 1 ] \
      || fail "--vnc-listen gave no warning line: $(cat "$scratch/err")"
  else
    fail "--vnc-listen 127.0.0.2 did not serve: $(cat "$scratch/out" "$scratch/err")"
  fi
  stop_launcher "$first" "$port"
  [ -z "$(find "$home/tmp" -name 'heronway-vnc.*')" ] || fail "the launcher left its VNC working folder"
  stop_raiser_of "$home"
  stop_raiser_of "$scratch/busy/home"
  finish
}

mode=${1:?mode}
shift
case "$mode" in
  options) options "$@" ;;
  staging) staging "$@" ;;
  package) package "$@" ;;
  vnc) vnc "$@" ;;
  actions) actions "$@" ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
