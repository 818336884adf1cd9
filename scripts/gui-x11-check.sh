#!/usr/bin/env bash
# The desktop program driven as a user drives it, on a virtual X display with a window manager
# (Xvfb + openbox, xdotool, fresh settings):
#   1. started without arguments: the open dialog, a recording typed in, the parameter dialog's Go,
#      three frames stepped with Enter, the sweep review switched off so that the rest runs
#      through, "->Done" in the title; Enter on the note in the parameter dialog that comes back
#      closes the note and runs nothing again; Cancel there closes the dialog only (the main window
#      is on screen), and closing the main window ends the program;
#   2. a command line with a missing and a good recording: one error box, the good file's results,
#      exit status 1;
#   3. the review of that file's results (--review), its Plots tab, Ctrl+W closing it;
#   4. an episodic recording opened, then a continuous one, Go: the continuous one's results are
#      those of a fresh start, byte for byte;
#   5. a recording in a folder that cannot be written: one box naming the folder, another folder
#      chosen in it, the results there;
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
  chattr -i "$work/locked" 2>/dev/null || chmod 755 "$work/locked" 2>/dev/null || true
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
# Waits until window $1, shown or not, has the title $2 (at most $3 s, default 20).
await_title() {
  local id=$1 name=$2 limit=$(( ${3:-20} * 10 ))
  for ((i = 0; i < limit; i++)); do
    [ "$(wm_name "$id")" = "$name" ] && return 0
    sleep 0.1
  done
  echo "gui-x11-check: window $id not titled \"$name\" within ${3:-20} s" >&2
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

# 1. Without arguments (mode H): the open dialog comes first. No summary box: the note follows
# the run.
{
  printf '[General]\nMainWindow=H\nStatusBoxOn=0\n[Parameters]\n'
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
# The title is read from the main window itself: the parameter dialog that comes back after the
# run hides that window (there is no summary box to wait for).
await_title "$main_id" "MORVELAN - example.abf->Done" 180
check "main window title after the run" "MORVELAN - example.abf->Done" "$(wm_name "$main_id")"
check "event table written" yes "$([ -f "$work/data/EXAMPLE.PRN" ] && echo yes || echo no)"
# The parameter dialog comes back after a run started from it, the batch's note inside it;
# Enter closes the note and runs nothing again, whichever of the two the window manager left
# active.
param_id=$(await_window "Quillon")
note_id=$(await_window "MORVELAN" 60)
shot 3b-note-in-dialog
before=$(stat -c %Y.%s "$work/data/EXAMPLE.PRN")
sleep 1.2
xdotool key Return
sleep 2
check "Enter on the note closes it" "" "$(xdotool search --onlyvisible --name '^MORVELAN$' 2>/dev/null | head -1 || true)"
check "closing the note runs nothing again" "$before" "$(stat -c %Y.%s "$work/data/EXAMPLE.PRN")"
check "no second run" "" "$(xdotool search --onlyvisible --name '^Progress$' 2>/dev/null | head -1 || true)"
# Cancel in the dialog with the main window on screen closes the dialog only.
xdotool windowactivate --sync "$param_id" 2>/dev/null || true
xdotool key Escape
sleep 1
check "Cancel with the main window shown keeps the program" yes "$(kill -0 "$gui_pid" 2>/dev/null && echo yes || echo no)"
check "the main window is still there" "MORVELAN - example.abf->Done" "$(wm_name "$main_id")"
xdotool windowactivate --sync "$main_id" 2>/dev/null || true
xdotool key alt+F4
status=0
wait "$gui_pid" || status=$?
check "program ended by closing the main window" 0 "$status"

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

# Starts the program without arguments in mode O with the live display off and opens $1 through
# File > Open.
start_and_open() {
  {
    printf '[General]\nMainWindow=O\nStatusBoxOn=0\n[Parameters]\n'
    printf 'Diff. trigger ([+-]pa/ms)=-2.5\nDuration of trigger (ms)=0.5\nEnable Sweep Display=0\n'
  } >"$XDG_CONFIG_HOME/morvelan/MORVELAN.ini"
  "$gui" >"$work/gui-$2.log" 2>&1 &
  gui_pid=$!
  pids+=($gui_pid)
  main_id=$(await_window "MORVELAN - (untitled)")
  open_file "$1"
}
open_file() {
  xdotool windowactivate --sync "$main_id" 2>/dev/null || true
  xdotool key ctrl+o
  local open_id
  open_id=$(await_window "Open")
  xdotool windowactivate --sync "$open_id" 2>/dev/null || true
  xdotool type --delay 5 "$1"
  xdotool key Return
  await_window "MORVELAN - $(basename "$1")" >/dev/null
}
# Go from the main window, then Escape on the note when the batch has ended.
go_and_close_note() {
  xdotool windowactivate --sync "$main_id" 2>/dev/null || true
  xdotool key F10
  local note_id
  note_id=$(await_window "MORVELAN" 60)
  xdotool windowactivate --sync "$note_id" 2>/dev/null || true
  xdotool key Escape
}
end_program() {
  xdotool windowactivate --sync "$main_id" 2>/dev/null || true
  xdotool key alt+F4
  wait "$gui_pid" || true
}
# Every result file of $1 (a folder) after its first line, which names the recording's path.
results_of() {
  for f in "$1"/*; do
    case "$f" in *.abf|*.mvl) continue ;; esac
    printf '%s\n' "$(basename "$f")"
    case "$f" in *.sca) md5sum <"$f" ;; *) tail -n +2 "$f" | md5sum ;; esac
  done
}

# 4. The same continuous recording from a fresh start and after an episodic one.
episodic=${MORVELAN_TESTDATA_DIR:-$root/../shared/testdata/abf}/171116sh_0020.abf
if [ -f "$episodic" ]; then
  mkdir -p "$work/fresh" "$work/after"
  cp "$work/data/example.abf" "$work/fresh/cell.abf"
  cp "$work/data/example.abf" "$work/after/cell.abf"
  start_and_open "$work/fresh/cell.abf" fresh
  go_and_close_note
  end_program
  start_and_open "$episodic" after
  open_file "$work/after/cell.abf"
  shot 6-after-episodic
  go_and_close_note
  end_program
  check "continuous after episodic: the results of a fresh start" "$(results_of "$work/fresh")" "$(results_of "$work/after")"
else
  echo "skipped: continuous after episodic ($episodic is missing)"
fi

# 5. A recording whose folder cannot be written; another folder chosen in the box.
mkdir -p "$work/locked" "$work/chosen"
cp "$work/data/example.abf" "$work/locked/cell.abf"
if [ "$(id -u)" = 0 ]; then chattr +i "$work/locked"; else chmod 555 "$work/locked"; fi
start_and_open "$work/locked/cell.abf" locked
xdotool key F10
error_id=$(await_window "Error")
shot 7-folder-box
check "one box for the folder" 1 "$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | wc -l)"
xdotool windowactivate --sync "$error_id" 2>/dev/null || true
xdotool key Return
folder_id=$(await_window "Folder for the Results")
xdotool windowactivate --sync "$folder_id" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 5 "$work/chosen"
xdotool key Return
note_id=$(await_window "MORVELAN" 60)
shot 8-folder-note
xdotool windowactivate --sync "$note_id" 2>/dev/null || true
xdotool key Escape
end_program
if [ "$(id -u)" = 0 ]; then chattr -i "$work/locked"; else chmod 755 "$work/locked"; fi
check "results in the folder chosen" yes "$([ -f "$work/chosen/CELL.PRN" ] && echo yes || echo no)"
check "nothing beside the locked recording" "cell.abf" "$(ls "$work/locked")"

if [ "$fail" -ne 0 ]; then
  echo "gui-x11-check: FAILED" >&2
  exit 1
fi
echo "gui-x11-check: all checks passed"
