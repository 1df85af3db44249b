# Sourced by format.sh and check-format.sh: prints, NUL-separated, the files
# given or every tracked or new C++ source of the tree.
list_sources() {
  if [ $# -gt 0 ]; then
    printf '%s\0' "$@"
  else
    git ls-files -z --cached --others --exclude-standard -- \
      'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
      'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h'
  fi
}
