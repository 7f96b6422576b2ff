#!/usr/bin/env bash
# The programs as a person meets them.
#   installed-program-test.sh options SCRATCH
#       every program answers --help and --version at once and creates nothing; read-only
#       commands and errors create nothing either; errors name what was wrong and fail.
#       The programs' paths come from the environment (HERONWAY, VESTASETUP, ...).
#   installed-program-test.sh staging BUILD SCRATCH APPSTREAM_ID
#       cmake --install into a staging root (DESTDIR) with the prefixes /usr and /opt/heronway:
#       the layout, the validators, and the installed launcher run headless twice.
#   installed-program-test.sh package BUILD SCRATCH PACKAGE_NAME
#       cpack -G DEB: the package's fields, lintian, and its launcher run from the unpacked tree.
#   installed-program-test.sh vnc SCRATCH
#       heronway --vnc as a person starts it: the port bound to the loopback address only (read
#       from the listening sockets), --vnc-listen with its warning, a busy port, and --vnc
#       beside a running program; "Serving" only once something listens.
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

package() {
  local build=$1 scratch=$2 name=$3
  rm -rf "$scratch"
  mkdir -p "$scratch"
  (cd "$build" && cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake") >"$scratch/cpack.log" 2>&1 \
    || { fail "cpack -G DEB failed: $(tail -n 30 "$scratch/cpack.log")"; finish; }
  local deb
  deb=$(find "$scratch/out" -maxdepth 1 -name "${name}_*.deb" | head -n 1)
  [ -n "$deb" ] || { fail "no ${name}_*.deb in $scratch/out"; finish; }
  echo "package: $deb ($(stat -c %s "$deb") bytes)"

  [ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || fail "the package is named $(dpkg-deb -f "$deb" Package)"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  local needed
  for needed in libqt6widgets6 libqt6network6 libgcab-1.0-0 libsqlite3-0 libc6 "fonts-wqy-microhei | fonts-noto-cjk"; do
    grep -qF -- "$needed" <<<"$depends" || fail "Depends lacks $needed"
  done
  dpkg-deb -e "$deb" "$scratch/control"
  grep -qx /etc/xdg/autostart/handheld-notify.desktop "$scratch/control/conffiles" \
    || fail "the autostart entry is not a conffile"

  lintian --allow-root --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1
  cat "$scratch/lintian.log"
  if grep -q '^E:' "$scratch/lintian.log"; then fail "lintian found errors"; fi

  dpkg -x "$deb" "$scratch/root"
  launch_headless "$scratch/root/usr/bin/heronway" "$scratch/person"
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
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
