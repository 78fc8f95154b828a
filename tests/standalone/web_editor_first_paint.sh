#!/bin/bash
# Opening the standalone program's web editor shows the editor's background until the face paints,
# and the face complete from its first frame: captured from the window's mapping, no frame is
# lighter than the background before the face shows, and where the preset box, the Advanced switch,
# the Glide switch and the Output knob stand in that first frame they stand once the page has settled.
# Usage: web_editor_first_paint.sh <standalone program> [<screenshot folder>]. Needs an X display with a
# window manager (the test command runs the suite under Xvfb with openbox).
set -u
program="$1"
shots="${2:-}"
# The background 0x10110F has a luma of about 17: anything brighter is something painted on it.
dark_limit=24
# Art-plane boxes (x y w h) that must look alike in the first frame and the settled one.
places=(
    "preset-box 812 169 418 78"
    "advanced-switch 90 420 150 55"
    "advanced-table-place 1170 271 60 62"
    "glide 806 257 90 90"
    "output 1050 257 90 90"
)
# A panel of the face painted in its enamel (art-plane point and rule on r g b): the page has painted.
face_rule="265 60 r>g+20&&g>b+20&&r>b+60"

source "$(dirname "$0")/display.sh"
require_display

use_private_home

HOME="$home" "$program" > "$home/out.log" 2>&1 &
pid=$!
window=""
for _ in $(seq 1 800); do
    window=$(find_window "$pid") && [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program exited early"
    sleep 0.025
done
[ -n "$window" ] || fail "no visible window titled \"$title\""

# The editor's area: the bottom of the window inside its 4-pixel frame, under the program's own title
# bar; without the right-hand 30 pixels, where the window's resize corner is drawn over it.
editor_area() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local height=$(((WIDTH - 8) * 765 / 2048))
    echo "$((WIDTH - 38))x${height}+4+$((HEIGHT - 4 - height))"
}
brightest() { convert "$1" -crop "$(editor_area)" +repage -colorspace Gray -format '%[fx:round(maxima*255)]' info: 2>/dev/null; }
colour_at() { # capture, art x, art y -> r g b of a 9 x 9 patch
    local x y
    read -r x y <<< "$(art_point "$window" "$2" "$3")"
    convert "$1" -crop "9x9+$((x - 4))+$((y - 4))" +repage -scale '1x1!' -depth 8 txt:- 2>/dev/null |
        tail -1 | grep -o '#[0-9A-F]\{6\}' | head -1 | sed 's/#\(..\)\(..\)\(..\)/\1 \2 \3/'
}
face_shown() {
    local x y rule hex r g b
    read -r x y rule <<< "$face_rule"
    read -r r g b <<< "$(colour_at "$1" "$x" "$y")"
    [ -n "$b" ] && (( r = 16#$r, g = 16#$g, b = 16#$b, $rule ))
}
patch() { # capture, name x y w h -> cropped file
    local x y x2 y2
    read -r x y <<< "$(art_point "$window" "$3" "$4")"
    read -r x2 y2 <<< "$(art_point "$window" $(($3 + $5)) $(($4 + $6)))"
    convert "$1" -crop "$((x2 - x))x$((y2 - y))+$x+$y" +repage "$home/$2-$(basename "$1")"
    echo "$home/$2-$(basename "$1")"
}

# Capture until the first frame lighter than the background. The page lifts its cover at the latest
# some seconds after its scripts have run, however loaded the machine, so the wait is for that while
# the program lives rather than for a time on the clock; the bound on the captures only ends a test
# whose page never paints.
first=""
count=0
while (( count < 3000 )); do
    kill -0 "$pid" 2>/dev/null || fail "the program exited before its editor painted ($count captures)"
    shot="$home/shot.png"
    count=$((count + 1))
    import -window "$window" "$shot" 2> /dev/null || continue
    level=$(brightest "$shot")
    [ -n "$level" ] && (( level > dark_limit )) || continue
    first="$shot"
    break
done
[ -n "$first" ] || fail "the editor stayed dark through $count captures"
face_shown "$first" || fail "the first of $count captures lighter than the background (luma $level) is not the face: $(colour_at "$first" 265 60)"
echo "the editor's area stayed at the background through $((count - 1)) captures; capture $count shows the face"

sleep 6
settled="$home/settled.png"
import -window "$window" "$settled" || fail "no capture of the settled window"
if [ -n "$shots" ]; then
    mkdir -p "$shots" && cp "$first" "$shots/standalone-first-face.png" && cp "$settled" "$shots/standalone-settled-face.png"
    echo "screenshots $shots/standalone-first-face.png and standalone-settled-face.png"
fi
moved=""
for place in "${places[@]}"; do
    read -r name x y w h <<< "$place"
    difference=$(compare -metric RMSE "$(patch "$first" "$name" "$x" "$y" "$w" "$h")" "$(patch "$settled" "$name" "$x" "$y" "$w" "$h")" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    echo "$name: first frame against settled, RMSE $difference"
    (( $(echo "$difference > 0.05" | bc) )) && moved="$moved $name"
done
[ -z "$moved" ] || fail "the face's first frame differs from the settled face at:$moved"
echo "the face's first frame shows the preset box, the switches and the Output knob where they settle"
