#!/usr/bin/env bash
# The lab: the application against the imitation game sites of tests/fixtures/sites, served on
# this machine under real-looking host names (tests/lab/hosts.txt).
#
#   scripts/lab.sh                      starts the application in the lab
#   scripts/lab.sh --screenshots DIR    photographs every workspace page and dock tab with data, at
#                                       1040x720 and 1920x1080, into DIR (under Xvfb), and stops
#   scripts/lab.sh --website-data DIR   logs in on the imitation portal, quits, starts again, clears
#                                       the website data, starts again: photographs the portal at
#                                       each start into DIR (under Xvfb) and prints what it shows
#
# Everything runs in private mount and network namespaces of its own: the lab's certificate
# authority is trusted, the lab's host names resolve to 127.0.0.1 and the lab's sites.json is the
# application's only there, and the imitation server listens on port 443 of a loopback nobody else
# sees. Settings, profile files, website data and every other per-user folder live in build/lab/,
# so nothing on the machine changes. As root
# it uses plain namespaces; as another user, a user namespace (Debian 12 allows them by default).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
lab="$repo/build/lab"
bin="$repo/build/test-ui"

if [[ "${1:-}" != "--inside" ]]; then
  mode=""
  shots=""
  case "${1:-}" in
    "") ;;
    --screenshots | --website-data)
      [[ -n "${2:-}" ]] || { echo "lab: $1 needs a folder" >&2; exit 2; }
      mkdir -p "$2"
      mode=$1
      shots=$(cd "$2" && pwd)
      ;;
    *) echo "usage: scripts/lab.sh [--screenshots DIR | --website-data DIR]" >&2; exit 2 ;;
  esac

  bash scripts/setup.sh iproute2
  cmake --preset test-ui >/dev/null
  cmake --build --preset test-ui --target jix jix-web-extension jix_lab_server jix_lab_shots

  mkdir -p "$lab"
  mapfile -t hosts < <(grep -v '^#' tests/lab/hosts.txt | grep .)
  # A new authority for every start: its key never outlives the lab it signed for.
  rm -rf "$lab/certificates"
  host_arguments=()
  for host in "${hosts[@]}"; do host_arguments+=(--host "$host"); done
  "$bin/tests/jix_lab_server" --certificates "$lab/certificates" "${host_arguments[@]}" >/dev/null
  {
    echo "127.0.0.1 localhost"
    echo "::1 localhost"
    for host in "${hosts[@]}"; do echo "127.0.0.1 $host"; done
  } > "$lab/hosts"
  cat /etc/ssl/certs/ca-certificates.crt "$lab/certificates/ca.pem" > "$lab/ca-certificates.crt"
  # The RSG sources verify against the digests of the scripts the lab serves.
  sed_digests=(-e "")
  while read -r game file; do
    digest=$(sha256sum "tests/fixtures/sites/$file" | cut -d' ' -f1)
    sed_digests+=(-e "s|@$game@|$digest|")
  done < <(grep -v '^#' tests/lab/rsg-bundles.txt | grep .)
  sed "${sed_digests[@]}" tests/lab/sites.json > "$lab/sites.json"

  if ((EUID == 0)); then
    exec unshare --mount --net --propagation private "$0" --inside "$mode" "$shots"
  fi
  exec unshare --user --map-root-user --mount --net --propagation private "$0" --inside "$mode" "$shots"
fi

# Inside the namespaces.
mode="${2:-}"
shots="${3:-}"
ip link set lo up
# WebKit asks for addresses only where an interface other than the loopback has one: a veth pair
# with an address and a default route makes the hosts file's names resolve.
ip link add jixlab0 type veth peer name jixlab1
ip addr add 10.213.0.1/24 dev jixlab0
ip link set jixlab0 up
ip link set jixlab1 up
ip route add default via 10.213.0.2 dev jixlab0
mount --bind "$lab/hosts" /etc/hosts
mount --bind "$lab/ca-certificates.crt" /etc/ssl/certs/ca-certificates.crt
mount --bind "$lab/sites.json" "$repo/resources/config/sites.json"

"$bin/tests/jix_lab_server" --serve --routes tests/lab/routes.json \
  --certificate "$lab/certificates/server.pem" --key "$lab/certificates/server.key" \
  > "$lab/server.out" 2> "$lab/server.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^ready' "$lab/server.out" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { cat "$lab/server.log" >&2; exit 1; }
  sleep 0.1
done
grep -q '^ready' "$lab/server.out" || { echo "lab: the imitation server did not start" >&2; exit 1; }

# The lab's own settings and profile files, and a session bus of its own: no keyring answers
# there, so the radar credential stays in memory and the user's keyring is never touched.
home="$lab/home"
case "$mode" in
  --screenshots) home="$lab/screenshots-home"; rm -rf "$home" ;;
  --website-data) home="$lab/website-data-home"; rm -rf "$home" ;;
esac
mkdir -p "$home"
export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
# The display's socket stays where the desktop's runtime folder has it.
if [[ -n "${WAYLAND_DISPLAY:-}" && "$WAYLAND_DISPLAY" != /* && -n "${XDG_RUNTIME_DIR:-}" ]]; then
  export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
fi
# The runtime folder too: the web engine's sandbox leaves a folder there for every web process.
mkdir -p -m 0700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime"
# The imitation radar service names the one (public, fake) credential it accepts when it starts.
credential=$(sed -n 's/^radar on .*, credential //p' "$lab/server.log" | head -1)

if [[ -z "$mode" ]]; then
  echo "lab: the radar credential of the imitation service is $credential" >&2
  dbus-run-session -- "$bin/src/jix"
  exit
fi

if [[ "$mode" == --website-data ]]; then
  # Four starts of the application over one profile, each a process of its own as a player's are.
  status=0
  number=0
  for step in log-in look clear look; do
    number=$((number + 1))
    dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
      "$bin/tests/jix_lab_shots" --out "$shots/$number-$step" --account "$step" --size 1040x720 || status=1
  done
  echo "lab: pictures in $shots" >&2
  exit "$status"
fi

status=0
for size in 1040x720 1920x1080; do
  dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$bin/tests/jix_lab_shots" --out "$shots" --games tests/fixtures/sites/lab/games.json --size "$size" \
    --radar-credential "$credential" || status=1
done
echo "lab: screenshots in $shots" >&2
exit "$status"
