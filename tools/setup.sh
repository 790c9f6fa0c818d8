#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests use,
# and leaves the font cache current. Does nothing when all of them are
# already present and the cache is current.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc
  qt6-charts-dev libqt6opengl6-dev qt6-image-formats-plugins qt6-qpa-plugins
  libgl-dev libxkbcommon-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev libtiff-dev libtiff-tools libgif-dev imagemagick
  libcurl4-openssl-dev libssl-dev
  ca-certificates  # the certificates https checks against; libcurl only recommends them
  libshp-dev pxlib-dev
  unixodbc unixodbc-dev libsqliteodbc libsqlite3-dev sqlite3 odbc-postgresql postgresql tdsodbc
  libxlsxwriter-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pyftpdlib libxml2-utils python3-dbfread poppler-utils shapelib python3-openpyxl
  xvfb xauth fontconfig fonts-dejavu-core fonts-dejavu-extra xdotool openbox x11-utils
  fusefat dosfstools
)

# One query for all of them: the check runs before every build and start.
declare -A status
while read -r name state; do
  if [ -n "$name" ]; then status[$name]=$state; fi
done <<<"$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)"
missing=()
for p in "${packages[@]}"; do
  [ "${status[$p]:-}" = "install ok installed" ] || missing+=("$p")
done

# Whether fontconfig's caches of the system's font folders are out of date:
# every program that draws text (openbox, Qt) would read those folders
# afresh at each start, seconds on a small machine. Some packages change a
# font folder after fontconfig's own trigger has cached it.
font_cache_stale() {
  local empty scan
  empty=$(mktemp -d)
  scan=$(HOME=$empty XDG_CACHE_HOME=$empty FC_DEBUG=128 fc-list : family 2>/dev/null || true)
  rm -rf "$empty"
  [[ $scan == *"Scanning dir"* ]]
}

refresh_fonts=false
if [ ${#missing[@]} -eq 0 ]; then
  font_cache_stale || exit 0
  refresh_fonts=true
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    if [ ${#missing[@]} -eq 0 ]; then
      echo "setup: the font cache is out of date, and refreshing it needs root: run" >&2
      echo "       su -c 'fc-cache -s' once, or install sudo as root." >&2
      exit 1
    fi
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: installing them needs root, and sudo is not installed. Either run this" >&2
    echo "       script once as root (su -c tools/setup.sh), or install sudo as root" >&2
    echo "       (apt-get install sudo; adduser $(id -un) sudo) and log in again." >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # The tests start PostgreSQL servers of their own. Debian's server package
  # would create a cluster of its own and start it on port 5432: while it
  # is installed here, a setting of postgresql-common's drop-in folder says
  # not to (createcluster.conf reads it last), and it is removed afterwards,
  # so that later PostgreSQL installs of the machine behave as usual.
  no_cluster=/etc/postgresql-common/createcluster.d/lumivardex-setup.conf
  if [[ " ${missing[*]} " == *" postgresql "* ]]; then
    "${sudo_cmd[@]}" mkdir -p "$(dirname "$no_cluster")"
    echo "create_main_cluster = false" | "${sudo_cmd[@]}" tee "$no_cluster" >/dev/null
    trap '"${sudo_cmd[@]}" rm -f "$no_cluster"' EXIT
  fi
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
  font_cache_stale && refresh_fonts=true
fi
if $refresh_fonts; then
  "${sudo_cmd[@]}" fc-cache -s
fi
