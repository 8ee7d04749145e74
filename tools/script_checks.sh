# Checks shared by the scripts that render speech (sourced, POSIX sh).

# require_tools TOOL...: stops when a tool is not on the path.
require_tools() {
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "$0: $tool is missing (tools/setup-debian.sh installs it)" >&2; exit 1; }
  done
}

# require_count NAME VALUE WHAT: stops unless VALUE is a whole number of at
# least 1 (NAME is the setting, WHAT what it counts).
require_count() {
  case $2 in
    '' | *[!0-9]* | 0) echo "$0: $1 must be a count of $3, at least 1" >&2; exit 2 ;;
  esac
}
