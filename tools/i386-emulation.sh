#!/bin/sh
# 32-bit (i386) Linux programs on this machine, wine's 32-bit loader among
# them: how they run, and a way to run them under user-mode emulation where
# the kernel runs none (IA-32 emulation off: "Exec format error").
#
#   sh tools/i386-emulation.sh probe
#       prints "native" (the kernel runs them), "emulated" (a binfmt_misc
#       handler of the machine runs them under qemu) or "none".
#   sh tools/i386-emulation.sh run COMMAND [ARGS]
#       runs COMMAND with every i386 program it starts under
#       qemu-i386-static (package qemu-user-static).
#
# "run" registers an i386 entry with flag F (the interpreter is opened once,
# so it works in any mount namespace) in a binfmt_misc instance of its own,
# inside a user namespace: the kernel consults binfmt_misc before its own ELF
# loader, so every i386 program in there is emulated and nothing outside it
# changes, even where the kernel runs i386 programs itself. Kernels before
# 6.7 have one binfmt_misc for the whole machine; there, and only where the
# kernel runs no i386 program, "run" registers the entry in it (unless one
# is registered for i386 already) and removes it again when COMMAND ends.
#
# Wine's 32-bit processes need the emulated address space reserved up to the
# top of the 4 GB (without it wine stops with "failed to map the shared user
# data"): "run" exports QEMU_RESERVED_VA=0xffff0000, which native programs
# ignore.
set -eu

loader=/usr/lib/wine/wine
binfmt=/proc/sys/fs/binfmt_misc
entry_name=wrendle-i386
# The ELF header of an i386 executable or shared object (e_type 2 or 3).
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
# The same magic as binfmt_misc lists it, to find an entry of anyone's.
listed_magic='magic 7f454c4601010100000000000000000002000300'

fail() {
  echo "i386-emulation: $*" >&2
  exit 1
}

# probe: runs wine's 32-bit loader once plainly and once asking qemu (if it
# is qemu that runs it) to trace system calls to the error output.
probe() {
  if ! "$loader" --version > /dev/null 2>&1; then
    echo none
  elif QEMU_STRACE=1 "$loader" --version 2>&1 > /dev/null | grep -Eq '^[0-9]+ [a-z_0-9]+\('; then
    echo emulated
  else
    echo native
  fi
}

must_be_emulated() {
  case "$(probe)" in
    emulated) ;;
    native) fail "i386 programs still run natively: the binfmt_misc entry did not take effect" ;;
    *) fail "wine's 32-bit loader ($loader) does not run under qemu-i386-static either" ;;
  esac
}

i386_entry_registered() {
  for file in "$binfmt"/*; do
    case "${file##*/}" in register | status) continue ;; esac
    if grep -qx enabled "$file" && grep -qx "$listed_magic" "$file"; then return 0; fi
  done
  return 1
}

register_entry() {
  printf '%s' ":$entry_name:M::$magic:$mask:$(command -v qemu-i386-static):F" > "$binfmt/register" ||
    fail "binfmt_misc refused the i386 entry"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
  probe)
    probe
    ;;
  run)
    [ $# -gt 0 ] || fail "run: no command given"
    command -v qemu-i386-static > /dev/null ||
      fail "qemu-i386-static is missing (tools/setup-debian.sh installs qemu-user-static)"
    [ -x "$loader" ] || fail "$loader is missing (package wine32:i386)"
    export QEMU_RESERVED_VA=0xffff0000
    if unshare --user --map-root-user --mount mount -t binfmt_misc binfmt_misc "$binfmt" 2> /dev/null; then
      exec unshare --user --map-root-user --mount sh "$0" in-namespace "$@"
    fi
    # The machine's own binfmt_misc: as it is where a handler of the machine
    # emulates i386 programs already; the entry is added only where the
    # kernel runs none, not even the i386 dynamic loader (wine32 brings it).
    if [ "$(probe)" = emulated ]; then exec "$@"; fi
    if /lib/ld-linux.so.2 --version > /dev/null 2>&1; then
      fail "this kernel has no binfmt_misc of a user namespace's own, and runs i386 programs itself: the machine's binfmt_misc stays as it is"
    fi
    [ "$(id -u)" -eq 0 ] || fail "registering i386 programs in the machine's binfmt_misc needs root"
    [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" ||
      fail "cannot mount binfmt_misc on $binfmt"
    if ! i386_entry_registered; then
      register_entry
      trap 'echo -1 > "$binfmt/$entry_name"' EXIT
    fi
    must_be_emulated
    "$@"
    ;;
  in-namespace)
    # A fresh instance, even over one that the namespace inherited.
    mount -t binfmt_misc binfmt_misc "$binfmt" || fail "cannot mount binfmt_misc in a user namespace"
    register_entry
    must_be_emulated
    exec "$@"
    ;;
  *)
    fail "usage: sh tools/i386-emulation.sh probe | run COMMAND [ARGS]"
    ;;
esac
