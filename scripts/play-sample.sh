#!/usr/bin/env bash
# The sample's whole road, as a device meets it: the sample is packed as the
# application's 1.0.0, its update 1.0.1 is published, the local servers
# start, and the player updates, restarts into the new scripts, logs in,
# talks to the game server and switches to the battle.
#
#   scripts/play-sample.sh BIN_DIR WORK_DIR
#
# BIN_DIR holds quillmere, quillmere-pack and quillmere-servers. WORK_DIR is
# emptied and then holds the copy of the project, the packed application, the
# servers' root and the player's data; nothing else is written. With a display
# the player opens its window and the road ends when it is closed; without
# one (or with QUILLMERE_HEADLESS=1) the player runs headless for
# QUILLMERE_FRAMES frames (default 600, ten seconds) and writes a screenshot.
# The servers stop with the player. The exit status is the player's.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 BIN_DIR WORK_DIR" >&2
  exit 2
fi
bin=$(cd "$1" && pwd)
work=$2
sample="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/sample"
for program in quillmere quillmere-pack quillmere-servers; do
  [[ -x "$bin/$program" ]] || { echo "play-sample: $bin/$program was not built" >&2; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/host"
work=$(cd "$work" && pwd)

# The servers run until their standard input closes: when this script ends,
# however it ends, they end too.
coproc servers { exec "$bin/quillmere-servers" --root "$work/host" --until-stdin-closes 2>"$work/servers.log"; }
servers_pid=$servers_PID
servers_in=${servers[1]} servers_out=${servers[0]}
stop_servers() {
  exec {servers_in}>&-
  wait "$servers_pid" 2>/dev/null || true
}
trap stop_servers EXIT

game_port="" http_port=""
while [[ -z "$game_port" || -z "$http_port" ]] && read -r -t 10 line <&"$servers_out"; do
  case $line in
    "game-server listening on "*) game_port=${line##*:} ;;
    "version-gate listening on "*) http_port=${line##*:} ;;
  esac
done
if [[ -z "$game_port" || -z "$http_port" ]]; then
  echo "play-sample: the servers did not start" >&2
  cat "$work/servers.log" >&2
  exit 1
fi
echo "play-sample: game server on 127.0.0.1:$game_port, version gate and patch host on 127.0.0.1:$http_port"

# A copy of the project for the stage "Develop", which asks the local gate,
# with the local game server's address in its content.
project="$work/project"
cp -r "$sample" "$project"
rm -rf "$project/Update-1.0.1"
printf 'Develop' >"$project/Assets/StreamingAssets/stage"
sed -i "s#http://127.0.0.1:8080/#http://127.0.0.1:$http_port/#" "$project/Assets/StreamingAssets/config.json"
sed -i "s#\"port\": [0-9]*#\"port\": $game_port#" "$project/Assets/BundleResources/Config/GameServer.json"

"$bin/quillmere-pack" build "$project" "$work/app" --platform windows >"$work/pack.log"
echo "play-sample: packed the application with content $(cat "$project/Assets/StreamingAssets/version.txt")"
cp -r "$sample/Update-1.0.1/." "$project/"
"$bin/quillmere-pack" publish "$project" "$work/host" --platform windows >>"$work/pack.log"
echo "play-sample: published the update $(cat "$project/Assets/StreamingAssets/version.txt")"

# A display that answers: DISPLAY may name an X server that is gone.
has_display() {
  [[ -n "${WAYLAND_DISPLAY:-}" ]] && return 0
  [[ -n "${DISPLAY:-}" ]] && xdotool getdisplaygeometry >/dev/null 2>&1
}

player=("$bin/quillmere" "$work/app" --data "$work/data")
if [[ "${QUILLMERE_HEADLESS:-0}" == 1 ]] || ! has_display; then
  shot="$work/screenshot.png"
  echo "play-sample: no display, so the player runs headless for ${QUILLMERE_FRAMES:-600} frames"
  status=0
  "${player[@]}" --headless --frames "${QUILLMERE_FRAMES:-600}" --screenshot "$shot" {servers_in}>&- || status=$?
  [[ $status -eq 0 ]] && echo "play-sample: the last frame is in $shot"
  exit "$status"
fi
echo "play-sample: the player opens its window; close it to end"
"${player[@]}" {servers_in}>&-
