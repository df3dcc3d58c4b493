#!/bin/bash
# Plays the real program on a virtual X server with real key events, as a player at the keyboard:
# the title, a new game, the hero's description, the opening skipped, a run until the camera
# changes, the options window opened with F1 (the run key held meanwhile moves nothing) and closed,
# the run on into the second room, full screen with F11 (made by the program itself, as no window
# manager runs here), then the window closed as a window manager closes it.
#   xvfbPlay.sh PROGRAM DEMO_FOLDER WORK_FOLDER
# The demo's files are copied into WORK_FOLDER, where the program writes its log (zembra.log); its
# terminal output goes to out.txt. The script writes the steps it reached to steps.txt, the log's last
# line before the close to lastLine.txt and the program's exit status to status.txt. Exits 0 when it
# got through, 1 where it could not (steps.txt says why). Xvfb and the program never outlive it.
# Every step waits on what the log shows; how long a key is held follows the frame time the log
# shows, and each wait gives up after a minute at the machine's pace (tests/support/machinePace.sh:
# the load read again while it waits).
set -u
program=$1
demo=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/machinePace.sh
. "$here/../support/machinePace.sh"
cd "$work" || exit 1
cp "$demo"/*.PAK "$demo"/*.OBR . || exit 1
# A third of the frames of the default: the software renderer draws every one of them, and every
# wait below follows the frame time the log shows.
echo "graphics.frameLimit = 20" >veld_remaster.cfg

# Each wait's limit on an idle machine, in seconds.
alone=60

# The processes started: each by its number and by its /proc folder, held open (holdChild).
xvfb=""
xvfbFolder=""
zembra=""
zembraFolder=""
step() { echo "$EPOCHREALTIME $*" >>steps.txt; } # with the time, to see where a slow run spent it
# Holds a child just started (its number in $2) by its /proc folder, open on a descriptor whose
# number goes to the variable named in $1; empty when the child has gone already. A signal sent
# through it (signalThrough.py) reaches that process or none: the shell reaps a child as soon as it
# ends, and its number may then go to another process, which a signal by number would reach.
holdChild() {
    local -n held=$1
    local stat
    held=""
    exec {held}<"/proc/$2" 2>/dev/null || { held=""; return 0; }
    # Still this shell's child, read through the folder held (not another that took the number).
    stat=$(cat "/proc/$$/fd/$held/stat" 2>/dev/null)
    # shellcheck disable=SC2086 # the fields after the name, one word each
    set -- ${stat##*) }
    [ "${2:-}" = "$$" ] || { exec {held}<&-; held=""; }
}
cleanUp() {
    [ -n "$zembraFolder" ] && python3 "$here/../support/signalThrough.py" KILL "$zembraFolder"
    [ -n "$xvfbFolder" ] && python3 "$here/../support/signalThrough.py" TERM "$xvfbFolder" && wait "$xvfb" 2>/dev/null
}
trap cleanUp EXIT
trap 'step "stopped from outside"; exit 1' TERM INT

# A free display: the server picks it and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>display.txt 2>xvfb.txt &
xvfb=$!
holdChild xvfbFolder "$xvfb"
pacedStart $alone
until [ -s display.txt ] || pacedExpired; do
    sleep 0.1
done
[ -s display.txt ] || { step "Xvfb did not start within $(pacedGranted) s: $(cat xvfb.txt)"; exit 1; }
DISPLAY=":$(head -n 1 display.txt)"
export DISPLAY

# No session bus on this display: without the address libdbus would try to start one. The software
# renderer draws on the calling thread: its worker threads cost more than they save on small frames.
LP_NUM_THREADS=0 DBUS_SESSION_BUS_ADDRESS=disabled: SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    "$program" --data . >out.txt 2>&1 &
zembra=$!
holdChild zembraFolder "$zembra"

# Until the log holds TEXT (a fixed string) COUNT times; polls every PAUSE seconds, within the limit.
waitFor() {
    local text=$1 count=${2:-1} pause=${3:-0.1} n
    pacedStart $alone
    until pacedExpired; do
        n=$(grep -cF -- "$text" zembra.log 2>/dev/null)
        [ "${n:-0}" -ge "$count" ] && return 0
        kill -0 "$zembra" 2>/dev/null || { step "the program ended while waiting for: $text"; exit 1; }
        sleep "$pause"
    done
    step "timed out after $(pacedGranted) s waiting for: $text"
    exit 1
}
# The length of one frame in milliseconds as the log last showed it: a fade logs its frames and
# game ticks (60 a second, at most 15 a frame); 100 ms before the first fade.
frameMs() {
    local fade
    fade=$(grep -F "[FADE] in: " zembra.log 2>/dev/null | tail -n 1)
    [[ $fade =~ ([0-9]+)\ frames,\ ([0-9]+)\ ticks ]] || { echo 100; return; }
    local frames=${BASH_REMATCH[1]} ticks=${BASH_REMATCH[2]}
    [ "$frames" -gt 0 ] || { echo 100; return; }
    local ms=$((ticks * 1000 / 60 / frames))
    [ "$ticks" -ge $((15 * frames)) ] && ms=$((ms * $(machineSlowness))) # frames longer than the clock counts
    echo $((ms > 33 ? ms : 33))
}
# Presses KEY until the log holds TEXT. The screens take a key when a frame sees it down and log
# it only once it is let go, so the key is held for eight frames as the log measures them (half a
# second at least), or until TEXT comes, then let go; when TEXT has not come within forty frames
# after, the press was not seen (a frame that took longer) and is made again, up to three times.
pressFor() {
    local key=$1 text=$2 n tries hold wait
    for tries in 1 2 3; do
        hold=$(($(frameMs) * 8 / 50))
        xdotool keydown "$key"
        for _ in $(seq $((hold > 10 ? hold : 10))); do
            n=$(grep -cF -- "$text" zembra.log 2>/dev/null)
            [ "${n:-0}" -ge 1 ] && break
            sleep 0.05
        done
        xdotool keyup "$key"
        wait=$(($(frameMs) * 40 / 100))
        for _ in $(seq $((wait > 20 ? wait : 20))); do
            n=$(grep -cF -- "$text" zembra.log 2>/dev/null)
            [ "${n:-0}" -ge 1 ] && return 0
            kill -0 "$zembra" 2>/dev/null || { step "the program ended while waiting for: $text"; exit 1; }
            sleep 0.1
        done
        step "$key pressed again: no $text yet"
    done
    waitFor "$text"
}
# Until the log has not grown for twenty frames: the program has nothing more to say for now.
waitQuiet() {
    local size last=-1 still=0
    pacedStart $alone
    until pacedExpired; do
        size=$(stat -c %s zembra.log)
        if [ "$size" = "$last" ]; then
            still=$((still + 1))
            [ $((still * 100)) -ge $(($(frameMs) * 20)) ] && return 0
        else
            still=0
            last=$size
        fi
        sleep 0.1
    done
    step "the log did not settle within $(pacedGranted) s"
    exit 1
}

window=""
pacedStart $alone
until [ -n "$window" ] || pacedExpired; do
    window=$(xdotool search --pid "$zembra" 2>/dev/null | head -n 1)
    [ -n "$window" ] || sleep 0.1
done
[ -n "$window" ] || { step "no window of the program within $(pacedGranted) s"; exit 1; }
# A small window keeps the software renderer's work small. There is no window manager to give the
# window the keyboard: the key events go where the focus is.
xdotool windowsize "$window" 400 250 windowmove "$window" 0 0 windowraise "$window" windowfocus --sync "$window" ||
    { step "could not size and focus the window"; exit 1; }
step "window $window on $DISPLAY"
# The pointer: the menus and the hero choice follow it, and the server starts it at the screen's
# centre, over the right hero of the sized window, where the program may or may not have seen it
# yet. It is put over the left hero, the one the keys choose, before the first key: the program sees
# the move before that key (the server keeps their order), so no screen later sees it move.
xdotool mousemove --window "$window" 100 125 || { step "could not place the pointer"; exit 1; }

waitFor "[FADE] in" 1
step "title"
pressFor Return "[MENU] Title: the player pressed"
waitFor "[FADE] in" 2
step "main menu"
pressFor Return "[MENU] Main menu: new game"
waitFor "[FADE] in" 3
step "hero choice"
pressFor Return "[MAIN] Book: reading text "
# Whichever hero was chosen, its description is the book the log names.
book=$(grep -oE '\[MAIN\] Book: reading text [0-9]+' zembra.log | head -n 1 | grep -oE '[0-9]+$')
waitFor "[MAIN] Book: page 0 shown"
step "hero description (text $book)"
pressFor Return "[MAIN] Book: text $book closed"
waitFor "over the 3D scene" 1
step "opening"
pressFor Return "[MAIN] Start routine: floor 0 room 0, play" # skips the opening
waitFor "over the 3D scene" 2
step "play"
started=${EPOCHREALTIME//[.,]/} # microseconds
xdotool keydown Shift_L Up
waitFor "[MLOOP] Camera 1 of room 0" 1 0.05
xdotool keyup Up Shift_L
ran=$(((${EPOCHREALTIME//[.,]/} - started) / 1000)) # milliseconds
step "walked in $ran ms"
pressFor F1 "[MLOOP] Options window opened (F1)"
step "options open"
# Twice as long as the run to the first room's second camera took, which is longer than the rest of
# the way into the second room: the game stands still and takes no keys meanwhile.
xdotool keydown Shift_L Up
sleep "$((2 * ran / 1000)).$(printf %03d $((2 * ran % 1000)))"
xdotool keyup Up Shift_L
pressFor F1 "[MLOOP] Options window closed"
step "options closed"
xdotool keydown Shift_L Up
waitFor "[MLOOP] Camera 0 of room 1 (floor camera 2)" 1 0.05
xdotool keyup Up Shift_L
step "second room"
# Full screen, which no window manager makes here: the program covers the display with the window
# itself, draws its frames at the display's size and says so.
pressFor F11 "[SDL] Full screen on: "
xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p' >geometry.txt
step "full screen"
waitQuiet
tail -n 1 zembra.log >lastLine.txt
python3 "$here/xvfbCloseWindow.py" "$window" || { step "could not send the close"; exit 1; }
pacedStart $alone
while kill -0 "$zembra" 2>/dev/null && ! pacedExpired; do
    sleep 0.1
done
kill -0 "$zembra" 2>/dev/null && { step "the program did not end within $(pacedGranted) s after the close"; exit 1; }
wait "$zembra"
echo $? >status.txt
zembraFolder=""
step "closed"
