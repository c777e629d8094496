# Helpers of the whole-program tests of transparent windows with and without a
# compositor: a desktop of one colour, what of it shows, the windows' bounding
# shapes and the compositor's start and end. Sourced after lib.sh.
desktop_colour='#3A6EA5'
paint_desktop() { "$NOLU_BIN_DIR/nolu_x11_probe" desktop "${desktop_colour#\#}" || fail "cannot paint the desktop"; }

# desktop_mask FILE GEOMETRY OUT: white where the area of the screenshot shows the desktop's colour, else black.
desktop_mask() {
  convert "$1" -crop "$2" +repage -alpha off -fill black +opaque "$desktop_colour" \
    -fill white -opaque "$desktop_colour" "$3"
}
white_pixels() { convert "$@" -precision 16 -format '%[fx:round(mean*w*h)]' info:; }
# desktop_pixels FILE [GEOMETRY]: how many pixels of the area show the desktop's colour.
desktop_pixels() {
  local mask
  mask=$(mktemp --suffix=.png)
  desktop_mask "$1" "${2:-$(identify -format '%wx%h+0+0' "$1")}" "$mask"
  white_pixels "$mask"
  rm -f "$mask"
}
# desktop_in_both A B GEOMETRY: how many pixels of the area show the desktop in both screenshots.
desktop_in_both() {
  local a b
  a=$(mktemp --suffix=.png) b=$(mktemp --suffix=.png)
  desktop_mask "$1" "$3" "$a"
  desktop_mask "$2" "$3" "$b"
  white_pixels "$a" "$b" -compose multiply -composite
  rm -f "$a" "$b"
}
# pixels_apart A B: how many pixels of two screenshots differ (by more than rounding).
pixels_apart() { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 || true; }

# window_shape ID: "whole" without a bounding shape, else the shape's extents (WxH+X+Y).
window_shape() {
  local info
  info=$(xwininfo -id "$1" -shape)
  if grep -q 'No window shape defined' <<<"$info"; then echo whole; return; fi
  sed -n 's/^ *Window shape extents: *//p' <<<"$info"
}
# wait_shape ID PATTERN [SECONDS]: waits until the window's shape matches the (grep -E) pattern; prints it.
wait_shape() {
  local i shape
  for ((i = 0; i < ${3:-10} * 10; i++)); do
    shape=$(window_shape "$1")
    grep -qxE "$2" <<<"$shape" && break
    sleep 0.1
  done
  echo "$shape"
}

compositor_pid=
start_compositor() {
  xcompmgr >>"$NOLU_E2E_OUT/xcompmgr.log" 2>&1 &
  compositor_pid=$!
  program_pids+=("$compositor_pid")
  local i
  for ((i = 0; i < 100; i++)); do
    xwininfo -root -children | grep -q '"xcompmgr"' && return 0
    sleep 0.1
  done
  fail "the compositor did not start"
}
stop_compositor() {
  [ -n "$compositor_pid" ] || fail "no compositor of this test runs"
  kill "$compositor_pid"
  wait "$compositor_pid" 2>/dev/null || true
  compositor_pid=
}

# settled_screenshot FILE: a screenshot once two in a row are alike (drawing done).
settled_screenshot() {
  local i previous
  previous=$(mktemp --suffix=.png)
  screenshot "$previous"
  for ((i = 0; i < 30; i++)); do
    sleep 0.3
    screenshot "$1"
    [ "$(pixels_apart "$previous" "$1")" = 0 ] && break
    cp "$1" "$previous"
  done
  rm -f "$previous"
}
