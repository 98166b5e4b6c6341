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
  windows_qml_modules "$sdk/parts/qt_declarative/qml" "$runtime/qml"
  cp "$sdk/parts/mpv/bin/libmpv-2.dll" "$runtime/"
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
  # What debuggers read (libstdc++ alone carries 25 MB of it) is not shipped.
  find "$runtime" -iname '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
}

# windows_qml_modules FROM TO: the QML modules the pages import, with the modules those import,
# as the host's import scanner finds them in the SDK's FROM, copied into TO. The pages always use
# the Material style (src/app.cpp), so of the styles QtQuick.Controls may load only Material and
# Basic (Material's fallback) go along.
windows_qml_modules() {
  /usr/lib/qt6/libexec/qmlimportscanner -rootPath src -importPath "$1" |
    python3 -c 'import json, os, shutil, sys
src, dst = sys.argv[1:]
for m in json.load(sys.stdin):
    name, module = m.get("name", ""), m.get("relativePath")
    if not module or (name.startswith(("QtQuick.Controls.", "QtQuick.NativeStyle")) and
                      name.split(".")[2:3] not in (["Material"], ["Basic"], ["impl"])):
        continue
    # The module with its folders of files; a folder with a qmldir is a module of its own, and
    # designer/ serves only the form editor.
    for folder, subs, files in os.walk(os.path.join(src, module)):
        subs[:] = [d for d in subs if d != "designer" and
                   not os.path.exists(os.path.join(folder, d, "qmldir"))]
        out = os.path.join(dst, os.path.relpath(folder, src))
        os.makedirs(out, exist_ok=True)
        for f in files:
            shutil.copy(os.path.join(folder, f), out)' "$1" "$2"
  [ -e "$2/QtQuick/Controls/Material/qmldir" ] || {
    echo "windows-runtime: the import scanner found no Material style in $1" >&2
    return 1
  }
}
