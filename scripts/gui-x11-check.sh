#!/usr/bin/env bash
# The desktop program driven as a user drives it, on a virtual X display with a window manager
# (Xvfb + openbox, xdotool, fresh settings):
#   1. started without arguments: the open dialog, a recording typed in, the parameter dialog's Go,
#      three frames stepped with Enter, the sweep review switched off so that the rest runs
#      through, "->Done" in the title, Cancel in the parameter dialog that comes back ends it;
#   2. a command line with a missing and a good recording: one error box, the good file's results,
#      exit status 1;
#   3. the review of that file's results (--review), its Plots tab, Ctrl+W closing it;
# and every title as the window manager has it (_NET_WM_NAME), exactly as the program sets it.
#
#   scripts/gui-x11-check.sh [--shots DIR]   (screenshots of each step into DIR)
# Needs a build in build/ (scripts/build.sh) and xvfb, openbox, xdotool, x11-utils, imagemagick
# (scripts/install-deps.sh). Exit status 0 when every check passed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
shots=""
if [ "${1:-}" = "--shots" ]; then
  shots=$(realpath -m "$2")
  mkdir -p "$shots"
fi
gui=$root/build/bin/morvelan-gui
console=$root/build/morvelan
for tool in Xvfb openbox xdotool xprop import; do
  command -v "$tool" >/dev/null || { echo "gui-x11-check: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail=0
check() {  # check WHAT EXPECTED GOT
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1: expected [$2], got [$3]" >&2
    fail=1
  fi
}
shot() {
  [ -n "$shots" ] && import -window root "$shots/$1.png" || true
}
# Waits up to $2 seconds (default 20) for a visible window whose title is exactly $1; prints its id.
await_window() {
  local name=$1 limit=$(( ${2:-20} * 10 )) id
  for ((i = 0; i < limit; i++)); do
    id=$(xdotool search --onlyvisible --name "^$(printf '%s' "$name" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "gui-x11-check: no window \"$name\" within ${2:-20} s" >&2
  return 1
}
# The title of window $1 as the window manager reads it.
wm_name() {
  xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# The display and its window manager.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 -u "$fd" display_number
export DISPLAY=":$display_number"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for ((i = 0; i < 100; i++)); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# Fresh settings and the bundled example (60 s, about 200 events).
export XDG_CONFIG_HOME=$work/config HOME=$work/home
mkdir -p "$HOME" "$XDG_CONFIG_HOME/morvelan" "$work/data"
"$console" --quiet --demo "$work/data" >/dev/null
unset QT_QPA_PLATFORM

# 1. Without arguments (mode H): the open dialog comes first.
{
  printf '[General]\nMainWindow=H\n[Parameters]\n'
  printf 'Diff. trigger ([+-]pa/ms)=-2.5\nDuration of trigger (ms)=0.5\n'
  printf 'Override Frame Length (~gap free)?=1\nFrame length (samples)=20000\nAxes=1\n'
} >"$XDG_CONFIG_HOME/morvelan/MORVELAN.ini"
"$gui" >"$work/gui1.log" 2>&1 &
gui_pid=$!
pids+=($gui_pid)
open_id=$(await_window "Open")
check "open dialog title" "Open" "$(wm_name "$open_id")"
xdotool windowactivate --sync "$open_id" 2>/dev/null || true
xdotool type --delay 5 "$work/data/example.abf"
xdotool key Return
param_id=$(await_window "Quillon")
check "parameter dialog title" "Quillon" "$(wm_name "$param_id")"
shot 1-parameters
xdotool windowactivate --sync "$param_id" 2>/dev/null || true
xdotool key alt+g
main_id=$(await_window "MORVELAN - example.abf")
progress_id=$(await_window "Progress")
sleep 1
shot 2-run
for step in 1 2 3; do
  xdotool windowactivate --sync "$progress_id" 2>/dev/null || true
  xdotool key Return
  sleep 0.5
done
shot 3-stepped
# The sweep review off: the rest of the recording runs through.
xdotool windowactivate --sync "$progress_id" 2>/dev/null || true
xdotool key alt+s
await_window "MORVELAN - example.abf->Done" 60 >/dev/null
check "main window title after the run" "MORVELAN - example.abf->Done" "$(wm_name "$main_id")"
check "event table written" yes "$([ -f "$work/data/EXAMPLE.PRN" ] && echo yes || echo no)"
# The parameter dialog comes back after a run started from it; Cancel (mode H) ends the program.
for attempt in 1 2 3; do
  kill -0 "$gui_pid" 2>/dev/null || break
  param_id=$(await_window "Quillon") || break
  xdotool windowactivate --sync "$param_id" 2>/dev/null || true
  xdotool key Escape
  sleep 1
done
status=0
wait "$gui_pid" || status=$?
check "program ended by Cancel in the parameter dialog" 0 "$status"

# 2. A command line with a missing and a good recording, the live display off.
{
  printf '[General]\nMainWindow=H\nStatusBoxOn=0\n[Parameters]\n'
  printf 'Diff. trigger ([+-]pa/ms)=-2.5\nDuration of trigger (ms)=0.5\nEnable Sweep Display=0\n'
} >"$XDG_CONFIG_HOME/morvelan/MORVELAN.ini"
mkdir -p "$work/cli"
cp "$work/data/example.abf" "$work/cli/good.abf"
"$gui" "$work/cli/missing.abf" "$work/cli/good.abf" >"$work/gui2.log" 2>&1 &
gui_pid=$!
pids+=($gui_pid)
error_id=$(await_window "Error")
check "error box title" "Error" "$(wm_name "$error_id")"
shot 4-error
xdotool windowactivate --sync "$error_id" 2>/dev/null || true
xdotool key Return
status=0
wait "$gui_pid" || status=$?
check "command-line batch with a missing file: exit status" 1 "$status"
check "the good file's event table" yes "$([ -f "$work/cli/GOOD.PRN" ] && echo yes || echo no)"

# 3. The review of the good file's results, its Plots tab, closed with Ctrl+W.
"$gui" --review "$work/cli/good.abf" >"$work/gui3.log" 2>&1 &
gui_pid=$!
pids+=($gui_pid)
review_id=$(await_window "MORVELAN - Review - good.abf")
check "review window title" "MORVELAN - Review - good.abf" "$(wm_name "$review_id")"
xdotool windowactivate --sync "$review_id" 2>/dev/null || true
xdotool key alt+p
sleep 2
shot 5-review-plots
xdotool key ctrl+w
status=0
wait "$gui_pid" || status=$?
check "review closed with Ctrl+W" 0 "$status"

if [ "$fail" -ne 0 ]; then
  echo "gui-x11-check: FAILED" >&2
  exit 1
fi
echo "gui-x11-check: all checks passed"
