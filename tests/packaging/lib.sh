# shellcheck shell=bash
# Helpers for the package and install tests, sourced by check-deb, install-deb and check-install:
# one line per check, a count of failures, `finish` to end with status 1 if any check failed; the
# checks of an installed tree (check_tree), and the plays on a private X server (start_display,
# play, preview_opens). The caller sets $tmp, a folder of its own.
# shellcheck disable=SC2154 # tmp and runner are the caller's

failures=0

section() { printf '%s\n' "-- $1"; }
pass() { printf '   ok    %s\n' "$1"; }
fail() {
    printf '   FAIL  %s\n' "$1"
    failures=$((failures + 1))
}

# expect NAME COMMAND...: passes when COMMAND succeeds; its output is shown only on failure.
expect() {
    local name="$1" out
    shift
    if out="$("$@" 2>&1)"; then
        pass "$name"
    else
        fail "$name"
        [ -z "$out" ] || printf '%s\n' "$out" | sed 's/^/         /'
    fi
}

# expect_run NAME STATUS LINE COMMAND...: passes when COMMAND ends with STATUS and its standard
# error holds a line starting with LINE (any standard error when LINE is empty).
expect_run() {
    local name="$1" want="$2" line="$3" status=0 err
    shift 3
    err="$("$@" 2>&1 >/dev/null)" || status=$?
    if [ "$status" -eq "$want" ] && { [ -z "$line" ] || grep -qF -- "$line" <<<"$err"; }; then
        pass "$name: status $want"
    else
        fail "$name: status $status (wanted $want), standard error:"
        printf '%s\n' "$err" | sed 's/^/         /'
    fi
}

# names_bad_file NAME STATUS SHOW-LINE NAMED COMMAND...: COMMAND (show-play on a folder with a bad
# file) ends with STATUS, and what it writes (both streams) holds a line with SHOW-LINE (the
# show's own, as ever) and after it one with NAMED: show-play naming the file.
names_bad_file() {
    local name="$1" want="$2" line="$3" named="$4" status=0 err at_line at_named
    shift 4
    err="$("$@" 2>&1)" || status=$?
    at_line="$(grep -nF -- "$line" <<<"$err" | head -n1 | cut -d: -f1 || true)"
    at_named="$(grep -nF -- "$named" <<<"$err" | head -n1 | cut -d: -f1 || true)"
    if [ "$status" -eq "$want" ] && [ -n "$at_line" ] && [ -n "$at_named" ] &&
        [ "$at_named" -gt "$at_line" ]; then
        pass "$name: status $want, the show's line, then the file named"
    else
        fail "$name: status $status (wanted $want), output:"
        printf '%s\n' "$err" | sed 's/^/         /'
    fi
}

# appstream_clean METAINFO: appstreamcli finds nothing wrong, pedantic notes included, without the
# network; one note stays, that it does not know the id's top-level domain: show.invalid is
# reserved, since the project has no public home yet (see the metainfo file).
appstream_clean() {
    local report
    report="$(appstreamcli validate --no-net --pedantic "$1" 2>&1)" || { echo "$report"; return 1; }
    report="$(grep -E '^[EWIP]: ' <<<"$report" | grep -vF 'cid-maybe-not-rdns invalid.show.show' || true)"
    [ -z "$report" ] || { echo "$report"; return 1; }
}

# man_text PAGE: a manual page (gzipped or not) as plain ASCII text, without bold or underlining.
man_text() {
    zcat -f "$1" | groff -man -Tascii -P-cbou 2>/dev/null
}

# formats_cleanly PAGE: lintian's own test, nothing from groff's warnings while man formats it.
formats_cleanly() {
    local warnings
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}

# slot_files SHOW-ASSETS all|show: the files `show-assets slots` names, one a line: all of them,
# or those the show itself reads (not the fish tableau's).
slot_files() {
    "$1" slots | awk -v which="$2" '
        $1 ~ /^(music|catalogue|composite|fish|cue)$/ && !(which == "show" && $1 == "fish") {
            for (i = 2; i <= NF; i++) if ($i ~ /[.](tga|wav|mp3)$/) { print $i; break }
        }'
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
}

# check_tree PREFIX VERSION: what an install puts under PREFIX (/usr in the package), run from
# there: the programs, their manual pages, the default pack, the desktop entry and its icon, and
# show-play's refusals. Writes into $tmp.
check_tree() {
    local prefix="$1" version="$2" p
    local programs=(show show-assets show-capture show-preview show-play)
    section "contents"
    for p in "${programs[@]}"; do
        expect "bin/$p is an executable" test -x "$prefix/bin/$p"
        expect "$p has a manual page" compgen -G "$prefix/share/man/man1/$p.1*"
    done
    expect "the default pack passes the installed show-assets check" \
        "$prefix/bin/show-assets" check "$prefix/share/show"

    section "--version and --help"
    for p in "${programs[@]}"; do
        expect "$p --version prints \"$p $version\"" \
            test "$(env -u DISPLAY "$prefix/bin/$p" --version)" = "$p $version"
        expect "$p --help prints its usage" grep -q '^usage: ' <<<"$(env -u DISPLAY "$prefix/bin/$p" --help)"
    done
    # The show answers before anything opens: no display, no sound, no data/ here.
    mkdir -p "$tmp/nothing"
    local help status=0 f missing=""
    help="$(env -C "$tmp/nothing" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
        -u SDL_AUDIODRIVER "$prefix/bin/show" --help 2>&1)" || status=$?
    expect "show --help ends with status 0 where the show could not start" test "$status" -eq 0
    for f in $(slot_files "$prefix/bin/show-assets" show); do
        grep -qF -- "$f" <<<"$help" || missing+=" $f"
    done
    expect "show --help names every file the show reads${missing:+ (not:$missing)}" test -z "$missing"
    expect "show --help names the keys" grep -qE 'Esc.*Enter.*Space' <<<"$(tr '\n' ' ' <<<"$help")"
    # Any other argument is ignored: the show starts, and stops on the music it cannot find.
    status=0
    help="$(env -C "$tmp/nothing" -u DISPLAY SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen \
        timeout 30 "$prefix/bin/show" --fullscreen 2>&1)" || status=$?
    expect "show --fullscreen starts the show as show does (status 1: $help)" \
        test "$status:$help" = "1:Error: File not found"

    section "desktop entry and AppStream metainfo"
    local id=invalid.show.show
    local desktop="$prefix/share/applications/$id.desktop" metainfo="$prefix/share/metainfo/$id.metainfo.xml"
    expect "desktop-file-validate accepts it" desktop-file-validate "$desktop"
    expect "Exec runs an installed program" \
        test -x "$prefix/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
    expect "Icon names the installed icon, a 256x256 PNG" grep -q 'PNG image data, 256 x 256' \
        <<<"$(file "$prefix/share/icons/hicolor/256x256/apps/$(sed -n 's/^Icon=//p' "$desktop").png")"
    expect "appstreamcli validates the metainfo" appstream_clean "$metainfo"
    expect "the metainfo launches the desktop entry" \
        grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
    expect "the metainfo names the version as its newest release" \
        grep -qE "<release version=\"${version%%-*}\"" <<<"$(grep -m1 '<release ' "$metainfo")"
    expect "the screenshot is a 1280x720 frame of the pack" grep -q 'PNG image data, 1280 x 720' \
        <<<"$(file "$prefix/share/show/screenshot.png")"

    section "manual pages"
    local page
    for p in "${programs[@]}"; do
        page="$(compgen -G "$prefix/share/man/man1/$p.1*" || true)"
        [ -n "$page" ] || continue
        expect "$p.1 formats without warnings" formats_cleanly "$page"
        expect "$p.1 names the version" grep -qF "\"show $version\"" <<<"$(zcat -f "$page" | head -n1)"
    done
    # The option lists that drift: every option and command the programs' own usage texts list.
    local word text
    for p in show-capture show-preview; do
        text="$(man_text "$(compgen -G "$prefix/share/man/man1/$p.1*")")"
        for word in $("$prefix/bin/$p" --help | sed -nE 's/^ +(--[a-z]+).*/\1/p'); do
            expect "$p.1 describes $word" grep -qE -- "^ +$word( |$)" <<<"$text"
        done
    done
    text="$(man_text "$(compgen -G "$prefix/share/man/man1/show-assets.1*")")"
    for word in $("$prefix/bin/show-assets" --help | awk '$1 == "show-assets" { print $2 }'); do
        expect "show-assets.1 describes $word" grep -qE -- "^ +$word( |$)" <<<"$text"
    done

    section "show-play refuses what it cannot play"
    mkdir -p "$tmp/empty" "$tmp/with space/data"
    local play="$prefix/bin/show-play" name args status line argv
    # name | arguments (tab-separated) | status | a line on standard error
    while IFS='|' read -r name args status line; do
        IFS=$'\t' read -r -a argv <<<"$args"
        expect_run "$name" "$status" "$line" env DISPLAY=:0 "$play" "${argv[@]}"
    done <<EOF
a folder that does not exist|$tmp/missing|1|show-play: $tmp/missing is not a folder.
a folder without data/|$tmp/empty|1|show-play: no data/ folder in $tmp/empty: the show has nothing to play.
two folders|$tmp/empty	$tmp/empty|2|usage: show-play [DIR]
an unknown option|--fullscreen|2|show-play: unknown option '--fullscreen'
EOF
    expect_run "no display" 1 "show-play: there is no display here" \
        env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$play" "$tmp/with space"
    expect_run "--help" 0 "" "$play" --help

    # Its hints without a display are commands to paste: each one, as printed, on the installed
    # pack (in a folder whose name needs quoting), shows the show; on a machine without a sound card
    # as on one with it. The show on the virtual screen must still be playing after 8 s; the video
    # is cut short to one frame by options put after the printed ones (the last --out counts).
    local pack="$prefix/share/show" hints line
    hints="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER \
        PATH=/usr/bin:/bin "$play" "$pack" 2>&1 || true)"
    line="$(grep -F 'xvfb-run' <<<"$hints" | sed 's/^ *//')"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER HOME="$tmp" \
        timeout -k 5 8 sh -c "$line" >"$tmp/hint.out" 2>&1 || status=$?
    expect "the virtual-screen hint plays the show as printed: $line" \
        test \( "$status" -eq 124 -o "$status" -eq 137 \) -a ! -s "$tmp/hint.out"
    [ ! -s "$tmp/hint.out" ] || sed 's/^/         /' "$tmp/hint.out"
    line="$(grep -F 'show-capture' <<<"$hints" | sed 's/^ *//')"
    expect "the video hint runs as printed: $line" env -u DISPLAY HOME="$tmp" \
        sh -c "$line --at 1000 --out \"\$HOME/hint.png\" && test -s \"\$HOME/hint.png\""
}

# The plays below run on one private X server of 640x480 (start_display, stop_display), each
# program through the command in the array `runner`, which must end in `timeout ...` so that the
# program is the child of the process started. The caller sets `runner` (with
# DISPLAY="$display" and SDL_AUDIODRIVER=dummy) and makes $tmp/home, where the programs may write.
display=""
xvfb_pid=""
start_display() {
    exec 3>"$tmp/displayfd"
    timeout 600 Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$tmp/displayfd" ] && break
        sleep 0.1
    done
    display=":$(head -n1 "$tmp/displayfd")"
}
stop_display() {
    [ -n "$xvfb_pid" ] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}
on_display() { DISPLAY="$display" timeout -k 5 20 "$@"; }

# grab X Y W H OUT: the display's pixels in that rectangle as raw RGB bytes.
grab() {
    ffmpeg -v error -f x11grab -draw_mouse 0 -video_size "$3x$4" -i "$display+$1,$2" -frames:v 1 \
        -f rawvideo -pix_fmt rgb24 -y "$5"
}
# distinct_colours FILE: the number of different byte values in FILE.
distinct_colours() { od -An -v -tu1 "$1" | tr -s ' ' '\n' | sed '/^$/d' | sort -u | wc -l; }

# window_of PID: the visible window of the child of PID (the program that `runner` started) or
# of its own child (show-play runs the show as one), waited for up to 30 s.
window_of() {
    local runner_pid="$1" pid window=""
    for _ in $(seq 150); do
        pid="$(pgrep -P "$runner_pid" | head -n1 || true)"
        for pid in $pid $( [ -z "$pid" ] || pgrep -P "$pid" || true); do
            window="$(on_display xdotool search --onlyvisible --pid "$pid" 2>/dev/null |
                head -n1 || true)"
            [ -n "$window" ] && break
        done
        [ -n "$window" ] && break
        kill -0 "$runner_pid" 2>/dev/null || break
        sleep 0.2
    done
    echo "$window"
}

# play NAME DIR SHOW-PLAY ARGS...: runs show-play ARGS in DIR through `runner`, waits for the
# show's window, checks that it covers the screen and draws a picture, presses Space (the clock
# line) and Esc (the end, status 0).
play() {
    local name="$1" dir="$2"
    shift 2
    local out="$tmp/$name.out" err="$tmp/$name.err"
    env -C "$dir" "${runner[@]}" "$@" >"$out" 2>"$err" &
    local pid=$! window
    window="$(window_of "$pid")"
    if [ -z "$window" ]; then
        fail "$name: the show's window did not appear"
        sed 's/^/         /' "$err"
        pkill -KILL -P "$pid" 2>/dev/null || true
        wait "$pid" || true
        return
    fi
    # The window may be mapped before it takes the whole screen, or be replaced as it does: a
    # lookup that finds no window is tried again, and shows as this check's failure at the end.
    local geometry=""
    for _ in $(seq 25); do
        geometry="$(on_display xdotool getwindowgeometry --shell "$window" 2>/dev/null |
            grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' ' || true)"
        [ "$geometry" = "X=0 Y=0 WIDTH=640 HEIGHT=480 " ] && break
        sleep 0.2
    done
    expect "$name: the window covers the 640x480 screen ($geometry)" \
        test "$geometry" = "X=0 Y=0 WIDTH=640 HEIGHT=480 "
    # The opening scene's picture is on screen from the first frames: more than a few colours.
    local colours=0
    for _ in $(seq 20); do
        grab 0 0 640 480 "$tmp/$name.rgb" && colours="$(distinct_colours "$tmp/$name.rgb")"
        [ "$colours" -gt 16 ] && break
        sleep 0.25
    done
    expect "$name: the show draws a picture ($colours colour values on screen)" test "$colours" -gt 16
    # A key that does not reach the show shows as the checks below failing, not as a silent stop.
    on_display xdotool key space || true
    sleep 0.5
    on_display xdotool key Escape || true
    local status=0
    wait "$pid" || status=$?
    expect "$name: Esc ends the show with status 0" test "$status" -eq 0
    expect "$name: Space printed the show clock" grep -qE '^[0-9]+$' "$out"
    [ "$status" -eq 0 ] || sed 's/^/         /' "$err"
}

# preview_opens PACK PREVIEW CAPTURE: PREVIEW started paused at 36 s on PACK shows what CAPTURE
# --at 36000 draws of it, pixel for pixel, names no bad file, and ends with status 0 on Esc.
preview_opens() {
    local pack="$1" preview="$2" capture="$3" at=36000 w=320 h=180
    local name="show-preview" err="$tmp/preview.err"
    expect "show-capture draws the pack at $at ms" \
        env -C "$pack" "${runner[@]}" "$capture" --at "$at" --size "${w}x$h" --out "$tmp/home/still.png"
    ffmpeg -v error -i "$tmp/home/still.png" -f rawvideo -pix_fmt rgb24 -y "$tmp/still.rgb" || true
    env -C "$tmp" "${runner[@]}" "$preview" "$pack" --paused --start "$at" --size "${w}x$h" \
        >/dev/null 2>"$err" &
    local pid=$! window title=""
    window="$(window_of "$pid")"
    if [ -z "$window" ]; then
        fail "$name: the window did not appear"
        sed 's/^/         /' "$err"
        pkill -KILL -P "$pid" 2>/dev/null || true
        wait "$pid" || true
        return
    fi
    # The title names the scene and clock once the frame is drawn.
    for _ in $(seq 100); do
        title="$(on_display xdotool getwindowname "$window" 2>/dev/null || true)"
        [[ "$title" =~ ^scene\ [0-9]+\ ·\ 00:36\.000$ ]] && break
        sleep 0.1
    done
    expect "$name: the title names the clock ($title)" grep -qE '^scene [0-9]+ · 00:36\.000$' <<<"$title"
    local x=0 y=0 same=1
    eval "$(on_display xdotool getwindowgeometry --shell "$window" 2>/dev/null |
        grep -E '^(X|Y)=' | tr 'XY' 'xy' || true)"
    # The server may take a moment to have the frame in the window.
    for _ in $(seq 50); do
        grab "$x" "$y" "$w" "$h" "$tmp/preview.rgb" && cmp -s "$tmp/preview.rgb" "$tmp/still.rgb" &&
            same=0 && break
        sleep 0.1
    done
    expect "$name: the paused picture is show-capture's, pixel for pixel" test "$same" -eq 0
    on_display xdotool key Escape || true
    local status=0
    wait "$pid" || status=$?
    expect "$name: Esc ends it with status 0" test "$status" -eq 0
    expect "$name: no bad file named" test ! -s "$err"
    [ ! -s "$err" ] || sed 's/^/         /' "$err"
}
