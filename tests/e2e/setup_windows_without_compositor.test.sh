# test-desktop: no compositor
# The installer's and the uninstaller's windows on a desktop without a
# compositor: cut to their rounded card, so the corners show the desktop, not
# black; under a compositor that comes midway they look the same, and they
# are cut again when it goes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/compositor_lib.sh"
out=$NOLU_E2E_OUT
export TMPDIR="$out/tmp"
mkdir -p "$TMPDIR"
port=$(free_port)
export NOLU_REMOTE_DEBUGGING_PORT=$port
source "$e2e_dir/installer_lib.sh"
paint_desktop

# corners_show_desktop NAME WINDOW: the 2 x 2 pixels at each corner of the window show the desktop.
corners_show_desktop() {
  local x y w h shown=0 i corner
  eval "$(xdotool getwindowgeometry --shell "$2")"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  for ((i = 0; i < 50; i++)); do
    screenshot "$out/$1.png"
    shown=0
    for corner in "2x2+$x+$y" "2x2+$((x + w - 2))+$y" "2x2+$x+$((y + h - 2))" "2x2+$((x + w - 2))+$((y + h - 2))"; do
      shown=$((shown + $(desktop_pixels "$out/$1.png" "$corner")))
    done
    [ "$shown" = 16 ] && break
    sleep 0.2
  done
  expect "$1: the window's rounded corners show the desktop" "$shown" 16
}
# same_under_a_compositor NAME WINDOW: a compositor comes, the window is whole and looks the
# same but for soft edges; it goes, and the window is cut again.
same_under_a_compositor() {
  local apart
  settled_screenshot "$out/$1-uncomposited.png"
  start_compositor
  expect "$1: under a compositor the window is whole" "$(wait_shape "$2" whole)" whole
  settled_screenshot "$out/$1-composited.png"
  apart=$(pixels_apart "$out/$1-uncomposited.png" "$out/$1-composited.png")
  echo "figure: $1: pixels apart with and without a compositor: $apart (soft edges)"
  # The soft edges: at most a pixel's breadth round the window.
  [ "$apart" -le $((2 * (WIDTH + HEIGHT))) ] || fail "$1: $apart pixels look different under the compositor"
  stop_compositor
  wait_shape "$2" '[0-9]+x[0-9]+\+[0-9]+\+[0-9]+' >/dev/null
  corners_show_desktop "$1-again" "$2"
}

# ---- the installer ------------------------------------------------------------
start_installer
corners_show_desktop installer "$window"
same_under_a_compositor installer "$window"
click close
step "exit confirmation" 'return await t.until(() => t.dialog() === "exit-confirm")'
corners_show_desktop installer-dialog "$window"
kill "$installer_pid"
wait "$installer_pid" 2>/dev/null || true

# ---- the uninstaller ----------------------------------------------------------
prefix="$HOME/Apps/Nolu Moxle Global"
"$NOLU_BIN_DIR/NoluMoxlePackage" /S "/D=$prefix" || fail "the package did not install (exit $?)"
page='#/uninstaller'
NOLU_BIN_DIR="$prefix" start_program uninstall.exe
wait_js 'document.querySelector("[data-page=uninstaller]") !== null && document.fonts.status === "loaded"' true
uninstaller=$(wait_for_window "Nolu Moxle" 30) || fail "no uninstaller window"
corners_show_desktop uninstaller "$uninstaller"
same_under_a_compositor uninstaller "$uninstaller"
kill "$(xdotool getwindowpid "$uninstaller")"
