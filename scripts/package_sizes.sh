#!/usr/bin/env bash
# Prints what installing the Debian packages would add to a minimal Debian system (only the
# essential and required packages installed), as apt would resolve it: the number of packages
# and their installed size, without and with recommended packages, for vistrel-cli alone, with
# its text module, and for vistrel. Nothing is installed: apt runs in simulation against a made-up status file.
# Usage: scripts/package_sizes.sh FOLDER-WITH-THE-DEBS   (needs current apt lists)
set -euo pipefail
folder="$(cd "${1:?folder with the .deb files}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The minimal system: the essential and required packages with what they depend on, as apt
# resolves them on an empty system, recorded as installed with this machine's versions.
status="$work/status"
: > "$work/empty"
required="$(dpkg-query -W -f='${Package} ${Priority} ${Essential}\n' | awk '$2=="required" || $3=="yes" {print $1}')"
closure="$(apt-get -s -o Dir::State::status="$work/empty" -o Debug::NoLocking=1 --no-install-recommends \
           install $required 2>/dev/null | awk '/^Inst /{print $2}')"
for p in $(printf '%s\n' $required $closure | sort -u); do
  # Packages this machine lacks are taken from the apt lists.
  dpkg-query -s "$p" 2>/dev/null ||
    apt-cache show --no-all-versions "$p" | sed '/^Package:/a Status: install ok installed'
  echo
done > "$status"

# The packages a simulated apt-get install of the given arguments adds, one "KiB name" a line.
added() {
  local packages own=() p
  packages="$(apt-get -s -o Dir::State::status="$status" -o Debug::NoLocking=1 install "$@" 2>/dev/null |
              awk '/^Inst /{print $2}')"
  for p in $packages; do
    case "$p" in vistrel|vistrel-cli|vistrel-cli-text) own+=("$p") ;; esac
  done
  for p in "${own[@]}"; do
    echo "$(dpkg-deb -f "$(ls "$folder/${p}"_*.deb)" Installed-Size) $p"
  done
  # shellcheck disable=SC2086
  apt-cache show --no-all-versions $(grep -vxE 'vistrel|vistrel-cli|vistrel-cli-text' <<<"$packages") 2>/dev/null |
    awk '/^Package:/{name=$2} /^Installed-Size:/{print $2, name}'
}
measure() {
  added "$@" | awk '{kib += $1; n++} END {printf "%4d packages, %7.1f MiB", n, kib / 1024}'
}

cli="$(ls "$folder"/vistrel-cli_*.deb)"
text="$(ls "$folder"/vistrel-cli-text_*.deb)"
desktop="$(ls "$folder"/vistrel_*.deb)"
for p in "$cli" "$text" "$desktop"; do
  printf '%-40s own size %6s KiB\n' "$(basename "$p")" "$(dpkg-deb -f "$p" Installed-Size)"
done
echo "vistrel-cli alone:           $(measure --no-install-recommends "$cli")   with recommends: $(measure "$cli")"
echo "vistrel-cli with its text:   $(measure --no-install-recommends "$cli" "$text")   with recommends: $(measure "$cli" "$text")"
echo "vistrel (with vistrel-cli):  $(measure --no-install-recommends "$cli" "$desktop")   with recommends: $(measure "$cli" "$desktop")"
if [ -n "${VERBOSE:-}" ]; then
  echo "largest packages vistrel-cli pulls in:"
  added --no-install-recommends "$cli" | sort -rn | head -n 15
fi
