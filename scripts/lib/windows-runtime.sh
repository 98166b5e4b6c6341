# windows_runtime BUILD SDK: gathers beside the Windows program what it needs, into
# BUILD/runtime (what windows-deploy does on Windows, done here from the SDK): the toolkit's
# plugins and QML modules, the engine (loaded from the program's folder only) and every DLL of
# the SDK or the compiler's runtime that these import, followed through their imports. Windows'
# own DLLs are not found here and stay where Windows keeps them. Sourced by windows-check.
windows_runtime() {
  local build=$1 sdk=$2 runtime=$1/runtime file dll key dir found
  rm -rf "$runtime"
  mkdir -p "$runtime"
  cp "$build/src/zelvo-iptv-player.exe" "$runtime/"
  cp -r "$sdk/parts/qt_base/plugins" "$runtime/plugins"
  cp -r "$sdk/parts/qt_declarative/qml" "$runtime/qml"
  x86_64-w64-mingw32-strip -o "$runtime/libmpv-2.dll" "$sdk/parts/mpv/bin/libmpv-2.dll"
  printf '[Paths]\nPrefix=.\nPlugins=plugins\nQmlImports=qml\n' >"$runtime/qt.conf"
  local dirs=("$sdk"/parts/*/bin /usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib)
  local -A seen=()
  local queue=()
  while IFS= read -r -d '' file; do queue+=("$file"); done \
    < <(find "$runtime" \( -iname '*.exe' -o -iname '*.dll' \) -print0)
  while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
      key=${dll,,}
      [ -z "${seen[$key]:-}" ] || continue
      seen[$key]=1
      [ -e "$runtime/$dll" ] && continue
      for dir in "${dirs[@]}"; do
        found=$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)
        if [ -n "$found" ]; then
          cp "$found" "$runtime/"
          queue+=("$runtime/$(basename "$found")")
          break
        fi
      done
    done
  done
}
