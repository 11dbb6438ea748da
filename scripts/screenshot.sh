#!/usr/bin/env bash
# Photographs every built screen: starts the program on a fresh demo installation under a
# virtual 1280x1024 X display with a real window manager (openbox, so windows get their frames
# and the focus as on a desktop), opens each screen from the menu with its letter, as a user
# does, and writes one PNG per screen into a folder. Look at the pictures after a change.
#
# Usage: scripts/screenshot.sh [OUT_DIR]     (default: REPO/docs/screens)
# Environment: WZ_BUILD_DIR (default REPO/build-demo), WZ_SHOT_DELAY (seconds a screen is given
# to open, default 2).
#
# Writes: menu, item-picker, item-master, fund-master, repricing, places, entry-form, settings, organisation-switch, eprescription,
# withdrawal, file-check, period-close, year-close, reindex, backup, restore, manual, console, about, settlement,
# ereport, ftp-update, exit-question (and, into the default folder, the manual's copies in
# docs/kezikonyv/kepek). Each
# step checks that the window it expects is the active one; the script fails when one is not.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${WZ_BUILD_DIR:-$REPO/build-demo}
OUT=$(realpath -m "${1:-$REPO/docs/screens}")
DELAY=${WZ_SHOT_DELAY:-2}

"$REPO/scripts/install-deps.sh"
cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target wzelbor wzdemo

# A fresh installation each time, so the pictures do not depend on earlier runs.
DEMO=$BUILD/demo-screens
rm -rf "$DEMO"
"$BUILD/tools/demo/wzdemo" "$DEMO" >/dev/null
# The user manual beside it, as the demo script puts it there.
cp -r "$REPO/docs/kezikonyv/." "$DEMO/"
mkdir -p "$OUT"

# A free display number.
display=99
while [[ -e /tmp/.X${display}-lock ]]; do display=$((display + 1)); done
export DISPLAY=:$display

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

(cd "$DEMO" && exec "$BUILD/src/app/wzelbor") >/dev/null 2>&1 &
program=$!
pids+=("$program")
sleep 5

active_title() {
    xdotool getactivewindow getwindowname 2>/dev/null || true
}

# shot NAME EXPECTED: the active window's title must contain EXPECTED.
shot() {
    local name=$1 expected=$2 title
    title=$(active_title)
    if [[ "$title" != *"$expected"* ]]; then
        echo "screenshot: $name: the active window is \"$title\", not \"$expected\"" >&2
        exit 1
    fi
    import -window root "$OUT/$name.png"
    echo "$OUT/$name.png"
}

# press KEY...: the keys go to the focused window, then the screen is given time to open.
press() {
    xdotool key --clearmodifiers "$@"
    sleep "$DELAY"
}

if ! kill -0 "$program" 2>/dev/null; then
    echo "screenshot: the program did not start" >&2
    exit 1
fi
shot menu "TB kód"

press c # Cikkek: the item master opens with its picker
shot item-picker "Keresés - Saját cikkek"
press Escape
shot item-master "Cikkek"
press Escape
shot menu-after "TB kód"
rm -f "$OUT/menu-after.png"

press o
shot fund-master "Keresés - OEP törzs"
press Escape

press Aacute
shot repricing "Átárazás"
press Escape

press h
shot places "Forgalmazói helyek"
press Escape

press r
shot entry-form "Vények rögzítése"
press Escape
# R is also the letter of "Állományrendezés", which opens next with its question: No.
if [[ "$(active_title)" == "wzelbor" ]]; then
    shot reindex "wzelbor"
    press Return
fi

press j
shot settings "Rendszerjellemzők"
press Escape

press k
shot organisation-switch "Elszámolási kódok"
press Escape

# E opens the e-report and X ends the program, the letters tested first: the import and the
# withdrawal are reached with the arrows from Elszámolási kódok.
press Right Return
shot eprescription "Letöltött E-vények beolvasása"
press Escape

press Down Return
shot withdrawal "Vény korrekciója"
press Escape

press a
shot file-check "TB. adatellenőrzés"
press Escape

press z
shot period-close "Elszámolás lezárása"
press Escape

# É does not reach the menu through xdotool: the year close is the button below.
press Down Return
shot year-close "Éves zárás"
press Escape

press m
shot backup "Adatok mentése"
press Escape

press v
shot restore "Adatok visszaállítása"
press Escape

press d
shot manual "Dokumentáció megtekintése"
press Escape

press s
shot console "Szervíz műveletek"
press Escape

press n
shot about "Névjegy"
press Return

press t
shot settlement "TB elszámolás"
press Escape

press e
shot ereport "E-Jelentés küldése"
press Escape
# E is also the letter of the e-prescription import, which opens next.
if [[ "$(active_title)" == Letöltött* ]]; then press Escape; fi

press f
shot ftp-update "OEP-törzs letöltése"
press Escape

press Escape
shot exit-question ""
press Return # the question defaults to No: the menu stays

# The manual shows the same pictures beside it, so that a copied installation has them too.
if [[ "$OUT" == "$(realpath -m "$REPO/docs/screens")" ]]; then
    cp "$OUT"/*.png "$REPO/docs/kezikonyv/kepek/"
fi
echo "pictures: $OUT"
