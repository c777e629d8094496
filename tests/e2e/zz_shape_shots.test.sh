# scratch: screenshots of the pet, its emote bubble (not committed)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"
start_standin
start_companion
for ((i = 0; i < 75; i++)); do
  [ "$(js "$main" 'document.querySelector(".pet-dock")?.style.display !== "none" && !!document.querySelector(".plim-stack__face")')" = true ] && break
  sleep 0.2
done
sleep 2
screenshot "$NOLU_E2E_OUT/cat.png"
pet=$(wait_for_window "Nolu Moxle" 5)
eval "$(xdotool getwindowgeometry --shell "$pet")"
centre() { js "$main" "(() => { const r = document.querySelector('$1')?.getBoundingClientRect(); return r ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)].join(' ') : '' })()" | tr -d '"'; }
read -r cx cy <<<"$(centre .pet-dock-content)"
echo "pet content centre $cx $cy window $X $Y"
xdotool mousemove $((X + cx)) $((Y + cy)) click 1
for ((i = 0; i < 50; i++)); do
  [ "$(js "$main" 'document.querySelectorAll(".emotion-dot-slot").length')" -gt 0 ] 2>/dev/null && break
  sleep 0.2
done
sleep 1
screenshot "$NOLU_E2E_OUT/fan.png"
read -r dx dy <<<"$(centre ".emotion-dot-slot:nth-of-type(3)")"
echo "dot $dx $dy"
xdotool mousemove $((X + dx)) $((Y + dy)) click 1
got=$(js "$main" 'new Promise((resolve) => { const t = Date.now(); const p = () => document.querySelector(".local-emotion-bubble") ? resolve(Date.now() - t) : Date.now() - t > 5000 ? resolve(-1) : setTimeout(p, 10); p() })')
echo "bubble after $got ms"
for n in 1 2 3 4 5; do screenshot "$NOLU_E2E_OUT/bubble-$n.png"; sleep 0.1; done
xwininfo -id "$pet" -shape | grep -i -A6 "shape" > "$NOLU_E2E_OUT/shape.txt" || true
echo ok
