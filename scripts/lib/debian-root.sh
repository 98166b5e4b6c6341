# Debian roots of a given release, made with debootstrap and kept outside the clone, in the user's
# cache folder (ZELVO_ROOTS to move them), so that a later clone finds them made, with the
# packages, the build folder and the compiler cache they hold; sourced by scripts/root and
# scripts/package-test. Needs root (debootstrap, chroot, mount).

# debian_roots: the folder that holds them.
debian_roots() {
  echo "${ZELVO_ROOTS:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvo/roots}"
}

# debian_root_tools: debootstrap and rsync, installed when missing.
debian_root_tools() {
  local tool
  for tool in debootstrap rsync; do
    command -v "$tool" >/dev/null || {
      export DEBIAN_FRONTEND=noninteractive
      apt-get update -qq
      apt-get install -y -qq --no-install-recommends debootstrap rsync >/dev/null
      return
    }
  done
}

# debian_root_suite PLATFORM: the release's code name (debian12 → bookworm).
debian_root_suite() {
  case "$1" in
  debian12) echo bookworm ;;
  debian13) echo trixie ;;
  *) return 1 ;;
  esac
}

# debian_root_make SUITE DIR: a minimal root at DIR, made once (DIR/.complete marks it whole).
debian_root_make() {
  local suite=$1 root=$2
  [ -e "$root/.complete" ] && return
  mkdir -p "$(dirname "$root")"
  rm -rf "$root.partial"
  debootstrap --variant=minbase "$suite" "$root.partial" http://deb.debian.org/debian >/dev/null
  rm -rf "$root"
  mv "$root.partial" "$root"
  touch "$root/.complete"
}

# debian_root_mount DIR: /proc, /sys, /dev, a private /tmp and the host's name server in the root;
# debian_root_unmount takes them away again (the caller traps it on EXIT).
debian_root_mounted=()
debian_root_mount() {
  local root=$1
  _mount_in() { # type-or-bind, source, target
    mkdir -p "$root$3"
    if [ "$1" = bind ]; then mount --bind "$2" "$root$3"; else mount -t "$1" "$2" "$root$3"; fi
    debian_root_mounted+=("$root$3")
  }
  _mount_in proc proc /proc
  _mount_in sysfs sys /sys
  _mount_in bind /dev /dev
  _mount_in devpts devpts /dev/pts
  _mount_in tmpfs tmpfs /dev/shm
  _mount_in tmpfs tmpfs /tmp
  cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}
debian_root_unmount() {
  local i
  for ((i = ${#debian_root_mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${debian_root_mounted[$i]}" 2>/dev/null || true
  done
  debian_root_mounted=()
}

# debian_root_run DIR COMMAND...: COMMAND in the root, with a clean environment.
debian_root_run() {
  local root=$1
  shift
  env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI=$CI} ${ZELVO_PRESET:+ZELVO_PRESET=$ZELVO_PRESET} \
    chroot "$root" "$@"
}
