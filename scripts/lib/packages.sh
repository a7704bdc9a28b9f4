# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that need Debian packages (bash only):
#   source "$here/scripts/lib/packages.sh"
#   install_missing_packages cmake ninja-build ...
# Installs only the packages that are not installed yet: one "apt-get update" before
# the first install of the run, no questions asked, through sudo when the script
# does not run as root. Waits up to ten minutes for another apt or dpkg to finish.

# Runs a command as root: as it is for root, through sudo otherwise.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

zabs_packages_updated=${zabs_packages_updated:-}

install_missing_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  if [ -z "$zabs_packages_updated" ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    zabs_packages_updated=1
  fi
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
}
