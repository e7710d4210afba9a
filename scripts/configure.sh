# Sourced by the build scripts. configure_once <build folder> <cmake options...> configures
# the project into that folder unless it already is; later builds then only build.
configure_once() {
  local build=$1
  shift
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" "$@" >/dev/null
  fi
}
