#!/usr/bin/env bash
# The window on a real X server (Xvfb) under a real window manager (openbox), driven with the
# mouse and keys as a user drives it:
#   - a double-click on the header collapses the window to its strip, in place, and a
#     double-click on the strip restores it;
#   - the region page's scale list opens right under its box, its inputs are filled with the
#     keyboard alone, and the estimate question opens centred on the window;
#   - a second start, with the window minimised, says "主程序已经启动！" and brings the window
#     back;
#   - a click on the cross ends the program (the time from the click to its end is printed).
# openbox reparents the window; the window must still know where it stands.
#   check_under_window_manager.sh <Gridvane> [screenshot folder]
set -uo pipefail
program=$1
shots=${2:-}
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
export QT_QPA_PLATFORM=xcb # the real X server, whatever the caller had
mkdir -p -m 700 "$work/run"
cp "$program" "$work/Gridvane"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Waits up to a minute for a command to succeed (a busy machine, other tests beside).
until_true() {
    for ((i = 0; i < 600; ++i)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
until_true test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
openbox --sm-disable > "$work/openbox.log" 2>&1 &
pids+=($!)
# openbox has taken the screen once it names itself on the root window.
until_true eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"' ||
    fail "openbox did not start"

shot() { # name
    [[ -n $shots ]] || return 0
    mkdir -p "$shots"
    xwd -root -silent | xwdtopnm 2> /dev/null | pnmtopng > "$shots/$1.png"
}

# The window of the running program: its id, and X Y WIDTH HEIGHT as the X server has them.
${TRACE:-} "$work/Gridvane" > "$work/first.log" 2>&1 &
first=$!
pids+=($first)
window=
# The first start may take a while on a loaded machine (fonts, the platform plugin).
until_true eval 'window=$(xdotool search --onlyvisible --name "^Gridvane$" 2> /dev/null | head -n 1); [[ -n $window ]]' ||
    until_true eval 'window=$(xdotool search --onlyvisible --name "^Gridvane$" 2> /dev/null | head -n 1); [[ -n $window ]]' ||
    fail "the window did not appear"
geometry() { # window -> X Y WIDTH HEIGHT
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}
sleep 0.5
read -r x y width height <<< "$(geometry "$window")"
echo "window at $x,$y, ${width}x$height"
((width == 617 && height == 425)) || fail "the window is ${width}x$height"
shot start

is_geometry() { [[ $(geometry "$window") == "$1" ]]; }
for round in 1 2 3; do
    xdotool mousemove $((x + 300)) $((y + 20)) click --repeat 2 --delay 80 1
    until_true is_geometry "$x $y 617 38" ||
        fail "round $round: a double-click on the header left the window at $(geometry "$window")"
    ((round == 1)) && shot collapsed
    xdotool mousemove $((x + 300)) $((y + 15)) click --repeat 2 --delay 80 1
    until_true is_geometry "$x $y 617 425" ||
        fail "round $round: a double-click on the strip left the window at $(geometry "$window")"
done
shot restored

# The region page (second tab), its scale list opened by its arrow: the box's lower left corner
# stands at (86, 241) in the window (the page frame at (8, 8 + 28 + 29), the box at (70, 146)
# in the frame, 24 high, as the page lays it out).
xdotool mousemove $((x + 132)) $((y + 60)) click 1
popup=
find_popup() {
    local w
    for w in $(xdotool search --onlyvisible --class Gridvane 2> /dev/null); do
        [[ $w == "$window" ]] && continue
        popup=$w
        return 0
    done
    return 1
}
opened=0
for attempt in 1 2 3; do # on a busy machine the page may not be there at the first click
    sleep 0.3
    xdotool mousemove $((x + 214)) $((y + 228)) click 1
    if until_true find_popup; then
        opened=1
        break
    fi
done
((opened)) || fail "the scale list did not open"
read -r px py _ _ <<< "$(geometry "$popup")"
echo "list at $px,$py; its box's lower left corner at $((x + 86)),$((y + 241))"
if [[ -n $shots ]]; then
    # The root window shows override-redirect pop-ups black under Xvfb: the list is pasted in.
    sleep 0.3
    xwd -root -silent | xwdtopnm 2> /dev/null > "$work/root.ppm"
    xwd -id "$popup" -silent | xwdtopnm 2> /dev/null > "$work/popup.ppm"
    mkdir -p "$shots"
    pnmpaste "$work/popup.ppm" "$px" "$py" "$work/root.ppm" | pnmtopng > "$shots/list.png"
fi
((px == x + 86 && py == y + 241)) || fail "the list opened at $px,$py"
xdotool key Escape
sleep 0.3

# The region 60-120 E, 0-40 N at 1:5,000, typed with Tab between the fields; Enter on Compute.
centre_of() { # window -> its centre "X Y"
    local wx wy ww wh
    read -r wx wy ww wh <<< "$(geometry "$1")"
    echo "$((wx + ww / 2)) $((wy + wh / 2))"
}
near() { # "X Y" "X Y" pixels
    local ax ay bx by
    read -r ax ay <<< "$1"
    read -r bx by <<< "$2"
    ((ax - bx <= $3 && bx - ax <= $3 && ay - by <= $3 && by - ay <= $3))
}
xdotool mousemove $((x + 180)) $((y + 107)) click 1
xdotool type --delay 20 "60"
for value in 0 120 40; do
    xdotool key Tab
    xdotool type --delay 20 "$value"
done
xdotool key Tab Up Up Up Up Up Up Up Tab Tab Tab Return # the list's first entry, 1：5,000

question=
until_true eval 'question=$(xdotool search --onlyvisible --name "^提示！$" 2> /dev/null | head -n 1); [[ -n $question ]]' ||
    fail "Enter on Compute asked no question"
shot estimate_question
echo "the question's centre: $(centre_of "$question"); the window's: $(centre_of "$window")"
# The box's own area is centred; the window manager may then put its title bar above it or
# take it from it, which moves the area by up to the bar's height (20 pixels here).
near "$(centre_of "$question")" "$(centre_of "$window")" 24 ||
    fail "the question is not centred on the window"
xdotool key Escape
until_true eval '! xdotool search --onlyvisible --name "^提示！$" > /dev/null 2>&1' ||
    fail "the question would not close"

# A second start while the window shows: the window stays above ordinary windows, and the
# second start's message must come above it, not under it where nobody sees it.
stacked_above() { # upper lower: the window manager's stacking order, bottom first
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    local i=0 upper_at=-1 lower_at=-1
    for w in $order; do
        (( w == $1 )) && upper_at=$i
        (( w == $2 )) && lower_at=$i
        i=$((i + 1))
    done
    ((upper_at > lower_at && lower_at >= 0))
}
# A second start of the program: its process in $second, its message box in $box.
start_second() { # log name
    "$work/Gridvane" > "$work/$1.log" 2>&1 &
    second=$!
    pids+=($second)
    box=
    until_true eval 'box=$(xdotool search --onlyvisible --name "^Gridvane$" 2> /dev/null | grep -vx "$window" | head -n 1); [[ -n $box ]]' ||
        fail "the second start ($1) showed no message"
}
start_second second_shown
until_true stacked_above "$box" "$window" ||
    fail "the second start's message lies under the window"
shot second_start_over_window
xdotool windowactivate --sync "$box" key Return 2> /dev/null || xdotool key Return
until_true eval '! kill -0 $second 2> /dev/null' || fail "the second start did not end"

# Minimised, then a second start: its message, and the window comes back.
xdotool windowminimize "$window"
until_true eval '! xdotool search --onlyvisible --name "^Gridvane$" | grep -qx "$window"' ||
    fail "the window would not minimise"
start_second second
shot second_start
read -r _ _ bw _ <<< "$(geometry "$box")"
echo "the second start's message box is $bw pixels wide, its centre at $(centre_of "$box")"
((bw >= 200)) || fail "the second start's box is too narrow for its title"
near "$(centre_of "$box")" "640 400" 24 || fail "the second start's box is not centred"
xdotool windowactivate --sync "$box" key Return 2> /dev/null || xdotool key Return
until_true eval '! kill -0 $second 2> /dev/null' || fail "the second start did not end"
until_true eval 'xdotool search --onlyvisible --name "^Gridvane$" | grep -qx "$window"' ||
    fail "the window did not come back"
until_true is_geometry "$x $y 617 425" || fail "the window came back at $(geometry "$window")"
shot brought_back

# Typed into the point page, then closed by its cross.
xdotool mousemove $((x + 58)) $((y + 60)) click 1
xdotool mousemove $((x + 151)) $((y + 109)) click 1
xdotool type --delay 20 "116"
xdotool key Tab
xdotool type --delay 20 "39"
sleep 0.3
start=$(date +%s%N)
xdotool mousemove $((x + 592)) $((y + 26)) click 1
for ((i = 0; i < 6000; ++i)); do # up to half a minute on a busy machine
    kill -0 "$first" 2> /dev/null || break
    sleep 0.005
done
end=$(date +%s%N)
kill -0 "$first" 2> /dev/null && fail "closing did not end the program"
wait "$first" 2> /dev/null
echo "from the click on the cross to the program's end: $(((end - start) / 1000000)) ms" \
    "(xdotool's own click takes about 100 ms of it here)"
grep -q '^经度L=116' <(iconv -f GB18030 -t UTF-8 "$work/Gridvane.ini") || fail "the longitude was not kept"
grep -q '^纬度B=39' <(iconv -f GB18030 -t UTF-8 "$work/Gridvane.ini") || fail "Tab did not move to the latitude"
echo "all well"
