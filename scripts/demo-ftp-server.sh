#!/usr/bin/env bash
# Starts a local FTP server for trying the update screen on the demo installation: it serves a
# fund source archive for this month with prices 10% above the demo's, points the demo's
# settings at the server, and runs until Ctrl+C.
#
# Usage: scripts/demo-ftp-server.sh
# Environment: WZ_BUILD_DIR (default REPO/build-demo), WZ_DEMO_DIR (default BUILD/demo),
# WZ_FTP_PORT (default 2121).
# Then, in the program on the demo: "Frissítés letöltése / FTP-szerverről" (F), "Időszak:" this
# month as ÉÉ/HH, "Hozzáférési jelszó:" demo, "Letöltés"; then "Átárazás" (Á) with "Árváltozás
# dátuma" the first day of this month reprices the items from it.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${WZ_BUILD_DIR:-$REPO/build-demo}
DEMO=${WZ_DEMO_DIR:-$BUILD/demo}
PORT=${WZ_FTP_PORT:-2121}
USER_NAME=demo
PASSWORD=demo
ARCHIVE_PASSWORD=demo

"$REPO/scripts/install-deps.sh"
cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target wzelbor wzdemo wzforras
if [[ ! -f "$DEMO/wzelbor.dbf" ]]; then
    "$BUILD/tools/demo/wzdemo" "$DEMO" >/dev/null
fi

SERVER=$BUILD/ftp-demo
rm -rf "$SERVER"
mkdir -p "$SERVER/root/LETWZELBOR" "$SERVER/source"
FROM=$(date +%Y%m01)
"$BUILD/tools/wzforras" "$DEMO" "$SERVER/source" 10 "$FROM"
ARCHIVE=$SERVER/root/LETWZELBOR/micikkek_$(date +%y_%m).zip
7za a "-p$ARCHIVE_PASSWORD" -y "$ARCHIVE" "$SERVER/source/micikkek.dbf" \
    "$SERVER/source/micikkek.cdx" >/dev/null

# The demo's settings name this server; settings typed on the screen ("Rögzít") come first.
INI=$DEMO/wzelbor.ini
touch "$INI"
sed -i -e '/^ftpszerver=/d' -e '/^ftpuser=/d' -e '/^ftppw=/d' -e '/^ftptls=/d' "$INI"
# The loopback demo server speaks no TLS, which the program otherwise requires for the login.
printf 'ftpszerver=127.0.0.1:%s\r\nftpuser=%s\r\nftppw=%s\r\nftptls=nem\r\n' "$PORT" "$USER_NAME" \
    "$PASSWORD" >>"$INI"
rm -f "$DEMO"/ftpszerver.txt "$DEMO"/ftpuser.txt "$DEMO"/ftppw.txt

cat <<MSG
FTP server on 127.0.0.1:$PORT (user $USER_NAME), serving $(basename "$ARCHIVE")
In the program on $DEMO: F, "Időszak:" $(date +%y/%m), "Hozzáférési jelszó:" $ARCHIVE_PASSWORD,
"Letöltés"; then Á (Átárazás) with "Árváltozás dátuma" $(date +%Y.%m).01 reprices from the new
source, whose prices are 10% higher from that day. Ctrl+C stops the server.
MSG
exec /usr/bin/python3 "$REPO/tests/service/ftp_test_server.py" "$SERVER/root" "$USER_NAME" \
    "$PASSWORD" "$PORT"
