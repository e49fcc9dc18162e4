# The weekday in other scripts, as a new user of a Debian desktop with the usual Noto fonts sees
# it: started in a locale of each script, the clock writes the weekday inside the date windows,
# and the rows above and below the date's line (the windows' frame lines among them), and the face
# left of the weekday, stay exactly as the untouched face picture has them.
#
# usage: scripts.sh ORVANTA DIALPROBE

source "$(dirname "$0")/lib.sh"
readonly CLOCK=$1
HERE=$(cd "$(dirname "$0")" && pwd)
readonly HERE
readonly FACE=$HERE/../../clock/artwork/face.bmp NOTO_FONTS=$HERE/fonts-noto.conf
sys_begin scripts 85

for dir in /usr/share/fonts/truetype/noto /usr/share/fonts/opentype/noto; do
    [[ -d $dir ]] || sys_die "$dir is missing (packages fonts-noto-core and fonts-noto-cjk; scripts/run-tests installs them)"
done
sys_start_display

# One locale per script.
readonly LOCALES=(
    "ru_RU.UTF-8|Cyrillic"
    "el_GR.UTF-8|Greek"
    "ja_JP.UTF-8|Japanese"
    "zh_CN.UTF-8|Chinese"
    "ar_EG.UTF-8|Arabic"
    "hi_IN.UTF-8|Devanagari"
    "th_TH.UTF-8|Thai"
)
# A Wednesday; at this time no hand passes near the date windows.
readonly WHEN="2026-03-04 10:08:37"

# The date windows (inclusive, picture pixels) less their one-pixel rim, and the date's line.
readonly WEEKDAY_WINDOW="231 254 258 269" DAY_WINDOW="281 254 301 269"
readonly LINE_TOP=255 LINE_BOTTOM=270 WEEKDAY_X=234

read -r _ _ FACE_W _ <<<"$(sys_dial --design)"

# outside_the_line PNG: the screenshot's pixels that show picture pixels around the date's line,
# compared with the picture: rows 246 to 279 outside the line from the weekday window's left rim
# to the picture's right edge, and within the line left of the weekday's place. Prints the number
# that differ and the first of them.
outside_the_line() {
    local differing first
    read -r differing _ first <<<"$(desk_print picture-differ "$1" "$FACE" 226 246 $((FACE_W - 1)) 279 \
        "except=$WEEKDAY_X,$LINE_TOP,$((FACE_W - 1)),$LINE_BOTTOM")"
    echo "$differing $first"
}

for entry in "${LOCALES[@]}"; do
    locale=${entry%%|*} script=${entry#*|}
    sys_start_clock_at "$WHEN" "LANG=$locale" "FONTCONFIG_FILE=$NOTO_FONTS" "$CLOCK"
    if ! id=$(sys_wait_window '^Zovodivazora Orvanta$' 10); then
        sys_fail "$script ($locale): no clock window within 10 s"
        sys_stop_clock
        continue
    fi
    # The date is written at the first tick; shots until both windows hold text and two shots agree.
    end=$(sys_deadline 8)
    previous=""
    while :; do
        size=$(sys_client_size "$id")
        png=$(sys_shot "$id" "$script")
        # shellcheck disable=SC2086
        read -r weekday_ink _ _ weekday_mask <<<"$(sys_dark_region "$png" $(sys_picture_box $size $WEEKDAY_WINDOW))"
        # shellcheck disable=SC2086
        read -r day_ink _ <<<"$(sys_dark_region "$png" $(sys_picture_box $size $DAY_WINDOW))"
        current="$size $weekday_mask"
        ((weekday_ink > 0 && day_ink > 0)) && [[ $current == "$previous" ]] && break
        previous=$current
        sys_before "$end" || break
        # Without text yet, looked at again once the window has changed; with text, at once.
        ((weekday_ink > 0 && day_ink > 0)) ||
            desk wait-changed "$id" "$SYS_WORK/$script-next.png" "$(sys_left "$end")" all "$(desk_print digest "$png" all)" || true
    done
    if ((weekday_ink > 0 && day_ink > 0)); then
        sys_pass "$script ($locale): the weekday and the day are written"
    else
        sys_fail "$script ($locale): no text in the weekday window ($weekday_ink dark pixels) or the day window ($day_ink) within 8 s ($png)"
    fi
    read -r differing first <<<"$(outside_the_line "$png")"
    if ((differing == 0)); then
        sys_pass "$script ($locale): frame lines and face around the date untouched"
    else
        sys_fail "$script ($locale): $differing pixels around the date's line differ from the face picture, $first ($png)"
    fi
    sys_stop_clock
done
