# Shared by the copy benchmarks: finds ostrivane-cli and bench_copy_tool in the build
# folder $build and sets $cli and $tool to their full paths; ends the script when one is
# missing or a program named in the arguments is not installed.
cli="$build/bin/ostrivane-cli"
tool="$build/bin/bench_copy_tool"
for bin in "$cli" "$tool"; do
  [ -x "$bin" ] || { echo "no $bin: build ostrivane-cli and bench_copy_tool in $build first" >&2; exit 2; }
done
cli=$(realpath "$cli")
tool=$(realpath "$tool")
for program in "$@"; do
  command -v "$program" >/dev/null || { echo "$program is not installed (scripts/install-deps.sh)" >&2; exit 2; }
done
