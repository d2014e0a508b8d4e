# What the maintenance commands ladora-restore, ladora-copy-out and ladora-config share: the
# settings of the installed till and the places they name, the till's unit, and how to fail.
# Sourced, not run.
#
# LADORA_ROOT, empty normally, names a directory every path is taken under (as in the package's
# maintainer scripts), and LADORA_SYSTEMCTL a program in place of systemctl; the script tests
# set them. Both are left alone on a shop's computer.

ladora_root="${LADORA_ROOT:-}"
ladora_prefix=/opt/ladora
ladora_cfg="$ladora_root$ladora_prefix/ConfigApp/Ladora.cfg"
ladora_unit=ladora.service
ladora_systemctl="${LADORA_SYSTEMCTL:-systemctl}"

# The settings, with their defaults as the till applies them.
ladora_settings="databasePath csvExportPath welcomeString1 welcomeString2 shutdownOnExit backupPath
shopServer tillName reorderLevel"
ladora_default() {
  case "$1" in
    databasePath) echo "./ladora.db" ;;
    csvExportPath) echo "." ;;
    welcomeString1) echo "Willkommen" ;;
    welcomeString2) echo "bei der Marlinde" ;;
    shutdownOnExit) echo "1" ;;
    backupPath) echo "backup beside the database file" ;;
    shopServer) echo "empty: this till alone" ;;
    tillName) echo "the host name" ;;
    reorderLevel) echo "5" ;;
  esac
}

die() {
  echo "$ladora_command: $*" >&2
  exit 1
}

usage_error() {
  echo "$ladora_command: $*" >&2
  echo "Try '$ladora_command --help'." >&2
  exit 2
}

need_root() {
  [ "$(id -u)" -eq 0 ] || die "must be run as root (sudo $ladora_command ...)"
}

need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (apt install $(ladora_package_of "$tool"))"
  done
}
ladora_package_of() {
  case "$1" in
    getfattr|setfattr) echo attr ;;
    sqlite3) echo sqlite3 ;;
    *) echo "$1" ;;
  esac
}

# A setting's value as the till reads it, or nothing (status 1) when it is not set.
ladora_setting() {
  [ -e "$ladora_cfg" ] || return 1
  getfattr --only-values -n "user.$1" "$ladora_cfg" 2>/dev/null
}

# A path of the settings as the till takes it: a relative one from the program's directory.
ladora_place() {
  case "$1" in
    /*) echo "$ladora_root$1" ;;
    *) echo "$ladora_root$ladora_prefix/${1#./}" ;;
  esac
}

ladora_database() {
  ladora_place "$(ladora_setting databasePath || ladora_default databasePath)"
}
ladora_export_dir() {
  ladora_place "$(ladora_setting csvExportPath || ladora_default csvExportPath)"
}
ladora_backup_dir() {
  local setting
  if setting="$(ladora_setting backupPath)"; then
    ladora_place "$setting"
  else
    echo "$(dirname "$(ladora_database)")/backup"
  fi
}

# True when the till's unit is running now.
ladora_till_running() {
  "$ladora_systemctl" is-active --quiet "$ladora_unit"
}
