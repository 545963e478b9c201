#!/usr/bin/env bash
# Installs every Debian package the build, the application and the tests need, and any package
# named on the command line.
# Idempotent: apt runs only when a package is missing, so a second run takes seconds.
set -euo pipefail

# Packages are installed without their recommendations, so what the application needs only at run
# time is listed here too: the SVG loader of gdk-pixbuf (the game logos and bundled icons are SVG),
# Mesa's drivers (GL for GTK and WebKit's compositor, also under Xvfb), and the GStreamer plugins
# WebKit plays the live video streams with. The fuzz targets need clang and its libFuzzer and
# sanitizer runtimes, which clang only recommends.
packages=(
  cmake ninja-build g++ pkg-config clang-format clang libclang-rt-14-dev
  libgtkmm-4.0-dev libwebkitgtk-6.0-dev
  nlohmann-json3-dev libre2-dev libcurl4-openssl-dev libssl-dev libsecret-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-common libgl1-mesa-dri
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-gl
  gstreamer1.0-libav
  xvfb xauth dbus-daemon fonts-noto-cjk ca-certificates openssl locales nodejs
)
# A caller that needs more (scripts/lab.sh) names its packages.
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
# No package may stop to ask a question. sudo starts its command with a clean environment, so the
# setting goes on its command line.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
if ((EUID != 0)); then
  apt=(sudo DEBIAN_FRONTEND=noninteractive apt-get)
fi
"${apt[@]}" update -q
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
