#!/usr/bin/env bash
# Opens the web pages of a Fotolark album folder as the people who receive it do: headless
# Chromium and Firefox ESR (Debian's), from file:// and from http://, at a desktop window
# (1280 x 800) and a phone screen (390 x 844). Each page's console must stay free of errors
# and no page may name a file outside the folder; the screenshots are for a person to look at.
#   tools/web-pages-check.sh [output folder]   (default: build/web-check; FOTOLARK_BUILD_DIR
#                                               picks another build folder)
# Exit status 0 when every page loaded without a console error, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FOTOLARK_BUILD_DIR:-build}
out=$(realpath -m "${1:-$build_dir/web-check}")
cmake --build "$build_dir" --target fotolark-screenshots fotolark-disc >/dev/null
rm -rf "$out"
mkdir -p "$out/shots" "$out/logs"

# The demo albums, handed over as a folder exactly as a USB stick would get them.
"$build_dir/app/fotolark-screenshots" --albums "$out/base" >/dev/null
mkdir -p "$out/stick"
"$build_dir/cli/fotolark-disc" --folder "$out/stick" --base "$out/base" --title "Summer Walks" --no-verify
site="$out/stick/Summer Walks"
album=Web/album-1.html
photo=$(cd "$site" && ls Web | grep -m1 -E '^album-1-photo-[0-9]+\.html$')

failed=0
if grep -rlE '(src|href)="(https?:)?//' "$site" --include='*.html' --include='*.css'; then
    echo "FAIL: the pages above name files outside the folder"
    failed=1
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" >"$out/logs/http.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT
for _ in $(seq 50); do
    curl -sf "http://127.0.0.1:$port/index.html" >/dev/null 2>&1 && break
    sleep 0.1
done

mkdir -p "$out/firefox-profile"
# Console messages and script errors of the pages go to the standard output.
cat >"$out/firefox-profile/user.js" <<'PREFS'
user_pref("devtools.console.stdout.content", true);
user_pref("browser.dom.window.dump.enabled", true);
PREFS

# shot <browser> <url> <width,height> <picture>; the browser's log in logs/.
shot() {
    local browser=$1 url=$2 size=$3 png=$4 log="$out/logs/$(basename "$4" .png).log" errors
    if [ "$browser" = chromium ]; then
        timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
            --user-data-dir="$out/chromium-profile" --enable-logging=stderr --v=0 \
            --screenshot="$png" --window-size="$size" "$url" >"$log" 2>&1 || true
        errors=$(grep -F ':CONSOLE' "$log" || true)
    else
        timeout 120 firefox-esr --headless --no-remote --profile "$out/firefox-profile" \
            --screenshot "$png" --window-size="$size" "$url" >"$log" 2>&1 || true
        # Firefox's own services report on the same channel; only the page's lines count.
        errors=$(grep -E '^(JavaScript (error|warning)|console\.(error|warn): ")' "$log" | grep -vF 'resource://' || true)
    fi
    if [ ! -s "$png" ]; then
        echo "FAIL: $browser made no picture of $url"
        failed=1
    elif [ -n "$errors" ]; then
        printf 'FAIL: %s %s:\n%s\n' "$browser" "$url" "$errors"
        failed=1
    else
        echo "ok    $browser $size $url"
    fi
}

for browser in chromium firefox; do
    for scheme in file http; do
        base="file://$site"
        [ "$scheme" = http ] && base="http://127.0.0.1:$port"
        for page in index.html "$album" "Web/$photo"; do
            name=$(basename "$page" .html)
            for size in 1280,800 390,844; do
                shot "$browser" "$base/$page" "$size" "$out/shots/$browser-$scheme-$name-${size/,/x}.png"
            done
        done
    done
done
echo "Screenshots in $out/shots"
exit $failed
