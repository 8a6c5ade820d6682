#!/usr/bin/env bash
# Fetches and unpacks a Debian source package for a cross build, once, without touching the
# machine's apt configuration:
#   bash scripts/debian-source.sh SOURCE BINARY DEST
# unpacks the source package SOURCE into DEST (nothing to do when DEST holds it already), in the
# version of the installed binary package BINARY when the mirrors have it, else the newest they
# serve. The
# source list is our own (the machine's Debian mirrors, as deb-src), kept beside DEST.
set -euo pipefail
source_package=$1
binary_package=$2
dest=$(realpath -m "$3")
[ -f "$dest/.vestrel-unpacked" ] && exit 0

apt_dir="$dest.apt"
rm -rf "$apt_dir" "$dest"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/source"
mirrors() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(ORIGIN)' 'Created-By: Packages' |
    awk '$4 == "Debian" { print $1, $2, $3 }' | sort -u
}
if [ -z "$(mirrors)" ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
fi
mirrors | while read -r uri release component; do
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $release $component"
done > "$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1"
             -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update -qq
version=$(dpkg-query -W -f='${Version}' "$binary_package" 2>/dev/null || true)
# A mirror may list a version (often a security update's) whose files it does not serve: then each
# release's own version is tried.
fetch_source() {
  apt-get "${apt_options[@]}" source -qq --download-only "$1" 2>/dev/null
}
(cd "$apt_dir/source" &&
   { fetch_source "$source_package=$version" || fetch_source "$source_package" ||
     for release in $(mirrors | awk '{ print $2 }' | sort -u); do
       fetch_source "$source_package/$release" && break
     done; })
ls "$apt_dir"/source/"${source_package}"_*.dsc >/dev/null
# apt has checked every file against Debian's signed index; dpkg-source would want the
# maintainers' keyring for the .dsc's own signature.
dpkg-source --no-check -x "$apt_dir"/source/"${source_package}"_*.dsc "$dest" >/dev/null
touch "$dest/.vestrel-unpacked"
