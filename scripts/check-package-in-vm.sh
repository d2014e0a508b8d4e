#!/usr/bin/env bash
# A developer's manual check of the Debian package on a fresh Debian 12 machine, in a virtual
# machine, that runs the README's "For a shop" (and "Updating") step by step, its commands taken
# from the README itself where they are commands: apt installs the package, the kiosk unit
# starts the till under cage on tty1 at boot, keys typed on the virtual keyboard sell a product;
# `systemctl edit` makes the drop-in, `dpkg-reconfigure keyboard-configuration` the German
# layout, and a product whose name has z y ä ö ü ß is typed; the database, the backups and the
# export files of "Computer ausschalten" land under /var/lib/ladora, the unit stays ended after
# it, a crash of the till is restarted; Alt+Shift+F12 ends the till, tty1 offers a login, and
# the administrator typed in there installs the ssh server with apt and starts the till again;
# from this machine (the shop's other computer) ssh-copy-id and ssh with a key through qemu's
# port forward, and over that login the settings (ladora-config), the polkit rule (checked with
# pkcheck beside the ssh session), ladora-restore, ladora-copy-out onto a virtual USB stick, the
# upgrade to the next version with apt (data, settings and drop-in kept), the old computer's
# half of "Moving to a new computer", removal (no link left) and purge (the data stay); then a
# second machine, a Debian 12 without the till, is the new computer: on its tty1 the ssh server
# typed in, over ssh the package carried there and installed with apt as the README's
# "Installing" has it, the drop-in and the enable block, and then it takes the archive and runs
# the till with the old one's data. That till then joins a shop: a third machine is the shop's
# server, linked to it by a network of their own, on which ladora-shop-server installs
# PostgreSQL with apt; a product and sales typed on the till reach it, with the link cut the
# till sells on and says so on its screen, and the sale arrives once the link is back;
# "Computer ausschalten" exports the whole shop.
#
# The guests have no package mirror: what apt installs in a booted guest (openssh-server, the
# new computer's package with its dependencies, PostgreSQL on the server) is fetched beforehand
# with the guest's own package lists and put into its apt cache, so that apt there runs as typed.
#
#   sudo scripts/check-package-in-vm.sh build-package/ladora_<version>_amd64.deb CACHE_DIR [WORK_DIR]
#
# Not part of the test suite: it needs root (debootstrap, chroot, mount), qemu-system-x86,
# debootstrap, e2fsprogs, attr and python3, the Debian mirror (MIRROR, by default the one
# apt uses on Debian 12) and about 12 GB of disk (three sparse disk images). The first run spends about three minutes in
# debootstrap; each run then takes about sixteen minutes under TCG on a busy host (PostgreSQL's
# install on the shop server and the package's on the new computer take two to four of them).
#
# CACHE_DIR keeps the debootstrapped base system and apt's downloads, so that a rerun is
# quick; delete it to start from scratch. WORK_DIR (default CACHE_DIR/run) is laid anew each
# run: the guest's root tree, its disk image, the serial console log (serial.log), the
# journal (journal*.txt), the screenshots (*.png) and the timings (timings.txt).
#
# The guest's Ladora.cfg gets shutdownOnExit "0", so "Computer ausschalten" does not power the
# guest off; the virtual machine is always stopped through its monitor ("quit"). Nothing here
# powers anything off.
#
# Settings, from the environment: ACCEL=kvm|tcg (default: KVM, and TCG if the guest kernel
# does not start under it), GUEST_CPUS (4), GUEST_VGA (virtio; QEMU's "std" VGA, bochs-drm,
# has no PRIME, without which cage cannot start), GUEST_UNIT_DROPIN (the unit drop-in for the
# first boot, printf-escaped; "none" for none), NEXT_DEB (the package to upgrade to, for example
# one built from a later commit: a clone with `git commit --allow-empty` on top, built and
# packed with cpack, is the next version by the project's own numbering; by default the given
# one again with its Debian revision raised, "<version>-1+next1", the same files); ONLY=shop-server
# (for working on that part: from the first boot's till straight to the shop server's part).
set -euo pipefail

if [ $# -lt 2 ]; then
  awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
deb="$(realpath "$1")"
cache="$(realpath -m "$2")"
work="$(realpath -m "${3:-$cache/run}")"
mirror="${MIRROR:-http://deb.debian.org/debian}"

if [ "$(id -u)" -ne 0 ]; then
  echo "check-package-in-vm: needs root (debootstrap, chroot, mount)" >&2
  exit 2
fi
for tool in debootstrap qemu-system-x86_64 mkfs.ext4 python3 tar setfattr getfattr chroot ssh ssh-keygen ssh-copy-id scp; do
  if ! command -v "$tool" > /dev/null; then
    echo "check-package-in-vm: $tool is missing (apt-get install debootstrap qemu-system-x86 e2fsprogs attr python3 openssh-client)" >&2
    exit 2
  fi
done
[ -f "$deb" ] || { echo "check-package-in-vm: no package $deb" >&2; exit 2; }

mkdir -p "$cache/apt-archives/partial" "$work"
start_time=$(date +%s.%N)
since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
log() { printf '[%6s s] %s\n' "$(since "$start_time")" "$*"; }
failures=0
fail() { log "FAIL: $*"; failures=$((failures + 1)); }
pass() { log "ok: $*"; }

# --- The base system: Debian 12 as debootstrap lays it, with a kernel, systemd and the guest
# agent through which this script looks inside. Nothing of the till's needs is added here:
# apt must bring those from the package's own dependencies.
base="$cache/base.tar"
if [ ! -f "$base" ]; then
  log "debootstrap bookworm from $mirror (once; cached in $base)"
  rm -rf "$cache/base.tmp"
  debootstrap --include=systemd-sysv,udev,linux-image-amd64,qemu-guest-agent,sqlite3,procps \
    bookworm "$cache/base.tmp" "$mirror" > "$cache/debootstrap.log" 2>&1 ||
    { echo "check-package-in-vm: debootstrap failed, see $cache/debootstrap.log" >&2; exit 1; }
  tar --xattrs --xattrs-include='*' --numeric-owner -C "$cache/base.tmp" -cf "$base.tmp" .
  mv "$base.tmp" "$base"
  rm -rf "$cache/base.tmp"
fi

# --- The guest's root tree, laid anew from the base, and the package installed into it by apt.
root="$work/rootfs"
mounts=()
unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -l "${mounts[$i]}" 2> /dev/null || true
  done
  mounts=()
}
qemu_pid=""
stop_vm() {
  if [ -n "$qemu_pid" ] && kill -0 "$qemu_pid" 2> /dev/null; then
    vmctl qmp quit > /dev/null 2>&1 || true
    for _ in $(seq 50); do kill -0 "$qemu_pid" 2> /dev/null || break; sleep 0.2; done
    kill "$qemu_pid" 2> /dev/null || true
  fi
  qemu_pid=""
}
cleanup() {
  unmount_all
  stop_vm
  if declare -F as_server > /dev/null; then as_server stop_vm; fi
}
trap cleanup EXIT

if [ -d "$root" ]; then
  # Mounts left by an interrupted run first: a bind mount of the cache is on the same file
  # system, and rm would go into it.
  awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/mounts | sort -r |
    while read -r m; do umount -l "$m"; done
  rm -rf --one-file-system "$root"
fi
rm -f "$work"/*.png "$work"/*.ppm "$work"/serial.log "$work"/disk.img
mkdir -p "$root"
log "unpacking the base system into $root"
tar --xattrs --xattrs-include='*' --numeric-owner -C "$root" -xpf "$base"

bind() {
  mount --bind "$1" "$2"
  mounts+=("$2")
}
# What apt in the tree needs: the kernel's file systems, the devices, apt's downloads.
mount_tree() {
  mount -t proc proc "$root/proc"; mounts+=("$root/proc")
  mount -t sysfs sysfs "$root/sys"; mounts+=("$root/sys")
  bind /dev "$root/dev"
  bind /dev/pts "$root/dev/pts"
  bind "$cache/apt-archives" "$root/var/cache/apt/archives"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}
mount_tree
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }

log "apt-get install ./$(basename "$deb") in the guest's tree (with its recommended packages)"
in_root apt-get update -q > "$work/apt.log" 2>&1
if ! in_root apt-get install -y -q "/tmp/$(basename "$deb")" >> "$work/apt.log" 2>&1; then
  tail -30 "$work/apt.log" >&2
  echo "check-package-in-vm: apt-get install of the package failed, see $work/apt.log" >&2
  exit 1
fi
# What a Debian 12 from the installer has besides: the keyboard's configuration (with its
# dialog, dpkg-reconfigure keyboard-configuration) and sudo for the administrator. The way in
# over ssh, which the README's "For a shop" has the shop install, is typed in on the till.
if ! in_root apt-get install -y -q keyboard-configuration sudo >> "$work/apt.log" 2>&1; then
  echo "check-package-in-vm: apt-get install keyboard-configuration sudo failed, see $work/apt.log" >&2
  exit 1
fi
grep -E '^(Setting up|Unpacking) ' "$work/apt.log" | awk '{ print $3 }' | sort -u > "$work/installed-packages.txt"
log "apt installed $(wc -l < "$work/installed-packages.txt") packages (list in installed-packages.txt)"
# The guests have no mirror. What a guest's own apt installs later comes in its apt cache,
# fetched here with the guest's own package lists, so that apt there runs as written and finds
# every package it needs already downloaded. for_guest_cache NAME PACKAGE...: fetches the
# packages and what they need; $work/NAME.debs lists the files.
for_guest_cache() {
  local name="$1" prefix; shift
  in_root apt-get install -s -q "$@" |
    awk '/^Inst / && $2 != "ladora" { v = $3; sub(/^\(/, "", v); sub(/:/, "%3a", v); print $2 "_" v "_" }' \
    > "$work/$name.prefixes"
  in_root apt-get install --download-only -y -q "$@" >> "$work/apt.log" 2>&1 ||
    { echo "check-package-in-vm: apt-get install --download-only $* failed, see $work/apt.log" >&2; exit 1; }
  : > "$work/$name.debs"
  while read -r prefix; do
    ls "$cache/apt-archives/$prefix"*.deb >> "$work/$name.debs"
  done < "$work/$name.prefixes"
}
# into_guest_cache NAME: puts those files into the tree's apt cache (before its disk is made).
into_guest_cache() { xargs -r cp -t "$root/var/cache/apt/archives/" < "$work/$1.debs"; }
out_of_guest_cache() { (cd "$root/var/cache/apt/archives" && xargs -r -n 1 basename < "$work/$1.debs" | xargs -r rm -f); }
# The shop server's PostgreSQL, which ladora-shop-server installs with apt; the ssh server,
# which the README's `sudo apt install openssh-server` installs on the till.
for_guest_cache postgresql postgresql
for_guest_cache openssh openssh-server
log "the guests' apt caches: $(wc -l < "$work/postgresql.debs") packages for PostgreSQL, $(wc -l < "$work/openssh.debs") for openssh-server"
rm -f "$root/tmp/$(basename "$deb")"
unmount_all

# The next version for the upgrade: NEXT_DEB, or this package with its revision raised. It
# stays on this machine, which is where the README has the package built, until the upgrade
# carries it to the till with scp.
version="$(dpkg-deb -f "$deb" Version)"
rm -f "$work"/next-*.deb
if [ -n "${NEXT_DEB:-}" ]; then
  cp "$NEXT_DEB" "$work/next.deb"
else
  rm -rf "$work/next"
  dpkg-deb -R "$deb" "$work/next"
  sed -i "s/^Version: .*/Version: $version+next1/" "$work/next/DEBIAN/control"
  dpkg-deb -b "$work/next" "$work/next.deb" > /dev/null
  rm -rf "$work/next"
fi
next_version="$(dpkg-deb -f "$work/next.deb" Version)"
dpkg --compare-versions "$next_version" gt "$version" ||
  { echo "check-package-in-vm: $next_version is not later than $version" >&2; exit 2; }
next_name="ladora_${next_version}_amd64.deb"
mkdir -p "$work/next-version"
mv "$work/next.deb" "$work/next-version/$next_name"

cfg="$root/opt/ladora/ConfigApp/Ladora.cfg"
getfattr -d -e text "$cfg" > "$work/cfg-after-install.txt" 2>&1 || true
# Never power the guest off: the monitor stops it.
setfattr -n user.shutdownOnExit -v 0 "$cfg"

# The shop's administrator, as the Debian installer makes the first user when root gets no
# password: in the group sudo, with a password (new each run) that ssh-copy-id and sudo ask for.
admin_password="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
# The shop's own network, between the tills and the shop server, with fixed addresses (as a
# shop's router would hand them out to these two cards); the card is told by its address.
shop_network=192.168.77.0/24
till_mac=52:54:00:77:00:20 till_address=192.168.77.20
server_mac=52:54:00:77:00:10 server_address=192.168.77.10
readme="$(dirname "$(realpath "$0")")/../README.md"
[ -f "$readme" ] || { echo "check-package-in-vm: no README.md beside scripts/" >&2; exit 2; }
# readme_block PATTERN: the README's code block (without its fences) that has a line matching
# PATTERN, so that what runs here is what the README says.
readme_block() {
  awk -v pattern="$1" '
    /^ *```/ { if (inside) { if (found) { printf "%s", text; exit } inside = 0 } else { inside = 1; text = ""; found = 0 } next }
    inside { text = text $0 "\n"; if ($0 ~ pattern) found = 1 }' "$readme"
}
readme_dropin="$(readme_block 'systemctl edit ladora.service' | awk 'typed; /systemctl edit ladora.service/ { typed = 1 }')"
[ -n "$readme_dropin" ] || { echo "check-package-in-vm: the README has no drop-in after systemctl edit" >&2; exit 2; }

# The machine itself, in the tree $root: a root file system on the virtio disk, no password for
# root on the serial console (for looking around by hand), the administrator, the network.
set_up_machine() {
  local machine mac_var address_var
  cat > "$root/etc/fstab" << 'EOF'
/dev/vda / ext4 defaults,errors=remount-ro 0 1
EOF
  echo ladora-vm > "$root/etc/hostname"
  printf '127.0.0.1 localhost\n127.0.1.1 ladora-vm\n' > "$root/etc/hosts"
  in_root passwd -d root > /dev/null
  in_root useradd -m -s /bin/bash -G sudo admin
  printf 'admin:%s\n' "$admin_password" | in_root chpasswd
  # The network card (qemu's user network, DHCP inside it), through which this machine, the
  # shop's other computer, reaches the till's ssh server; and the card in the shop's network.
  mkdir -p "$root/etc/systemd/network"
  printf '[Match]\nName=en*\n\n[Network]\nDHCP=ipv4\n' > "$root/etc/systemd/network/20-wired.network"
  for machine in till server; do
    mac_var=${machine}_mac address_var=${machine}_address
    printf '[Match]\nMACAddress=%s\n\n[Network]\nAddress=%s/24\n' "${!mac_var}" "${!address_var}" \
      > "$root/etc/systemd/network/10-shop-$machine.network"
  done
  in_root systemctl enable systemd-networkd > /dev/null 2>&1
  # Do not wait for the network at boot, nor for apt's timers.
  in_root systemctl mask systemd-networkd-wait-online.service apt-daily.timer apt-daily-upgrade.timer \
    > /dev/null 2>&1 || true
  # The editor for `systemctl edit`: it types the README's lines where systemctl's comment says.
  printf '%s\n' "$readme_dropin" > "$root/root/readme-dropin.txt"
  cat > "$root/root/type-dropin" << 'EOF'
#!/bin/sh
# systemctl edit's editor: the lines go below the comment that says where they belong.
grep -q '^### Anything between here' "$1" || exit 1
sed -i '/^### Anything between here/r /root/readme-dropin.txt' "$1"
EOF
  chmod 755 "$root/root/type-dropin"
}
set_up_machine
# The till's unit enabled as the README says.
in_root systemctl enable ladora.service > "$work/enable.log" 2>&1
in_root systemctl get-default > "$work/default-target.txt"
# Settings for the virtual machine only go into a drop-in. Its virtio GPU has no 3D (QEMU
# without virglrenderer and a display), and cage's GL renderer on Mesa's kms_swrast crashes
# there; cage's own software renderer, pixman, works. This one serves the first boot; later
# the README's own `systemctl edit` makes its drop-in in place of it. GUEST_UNIT_DROPIN=none
# leaves it out.
dropin="${GUEST_UNIT_DROPIN:-[Service]\nEnvironment=WLR_RENDERER=pixman}"
if [ "$dropin" != none ]; then
  mkdir -p "$root/etc/systemd/system/ladora.service.d"
  printf '%b\n' "$dropin" > "$root/etc/systemd/system/ladora.service.d/vm.conf"
fi

kernel="$(ls "$root"/boot/vmlinuz-* | sort -V | tail -1)"
initrd="$(ls "$root"/boot/initrd.img-* | sort -V | tail -1)"
cp "$kernel" "$work/vmlinuz"
cp "$initrd" "$work/initrd.img"

log "making the disk image (ext4 from the tree, extended attributes included; openssh-server in its apt cache)"
into_guest_cache openssh
truncate -s 4G "$work/disk.img"
mkfs.ext4 -q -F -L root -d "$root" "$work/disk.img"
# The tree stays as installed: the debs are gone from its cache again.
out_of_guest_cache openssh
# The USB stick for ladora-copy-out: a USB storage device with one partition holding an empty
# file system, as sticks come.
rm -f "$work/stick.img"
truncate -s 64M "$work/stick.img"
python3 - "$work/stick.img" << 'EOF'
import struct, sys
# One primary Linux partition from sector 2048 to the end, in an MBR partition table.
with open(sys.argv[1], "r+b") as f:
    sectors = f.seek(0, 2) // 512
    entry = struct.pack("<B3sB3sII", 0, b"\xfe\xff\xff", 0x83, b"\xfe\xff\xff", 2048, sectors - 2048)
    f.seek(446); f.write(entry)
    f.seek(510); f.write(b"\x55\xaa")
EOF
mkfs.ext4 -q -F -L STICK -E offset=$((2048 * 512)) "$work/stick.img" 63M

# --- Talking to the virtual machine: QMP (the monitor) and the guest agent, both JSON on a
# unix socket. One small program for both, and for reading screenshots.
cat > "$work/vmctl.py" << 'EOF'
import base64, json, os, socket, struct, sys, time, zlib

def connect(path, timeout):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.connect(path)
    return s, s.makefile("rwb")

def request(f, command, arguments=None):
    message = {"execute": command}
    if arguments is not None:
        message["arguments"] = arguments
    f.write(json.dumps(message).encode() + b"\n")
    f.flush()
    while True:
        line = f.readline()
        if not line:
            raise RuntimeError("connection closed")
        reply = json.loads(line)
        if "return" in reply:
            return reply["return"]
        if "error" in reply:
            raise RuntimeError(reply["error"].get("desc", str(reply["error"])))
        # QMP events: not for us.

def qmp_session():
    s, f = connect(sys_argv_socket("qmp"), 30)
    json.loads(f.readline())  # the greeting
    request(f, "qmp_capabilities")
    return s, f

def qmp(command, arguments=None):
    s, f = qmp_session()
    result = request(f, command, arguments)
    s.close()
    return result

def guest(command, arguments=None, timeout=10):
    s, f = connect(sys_argv_socket("qga"), timeout)
    token = int(time.time() * 1000) % 2**31
    # guest-sync skips whatever an earlier client left unread: replies up to the one that
    # carries this token are not ours.
    f.write(json.dumps({"execute": "guest-sync", "arguments": {"id": token}}).encode() + b"\n")
    f.flush()
    while True:
        line = f.readline()
        if not line:
            raise RuntimeError("connection closed")
        if json.loads(line).get("return") == token:
            break
    result = request(f, command, arguments)
    s.close()
    return result

def sys_argv_socket(kind):
    return f"{WORK}/{kind}.sock"

def guest_exec(argv, timeout=int(os.environ.get("VMCTL_TIMEOUT", "60"))):
    pid = guest("guest-exec", {"path": argv[0], "arg": argv[1:], "capture-output": True})["pid"]
    deadline = time.time() + timeout
    while True:
        status = guest("guest-exec-status", {"pid": pid})
        if status["exited"]:
            break
        if time.time() > deadline:
            raise RuntimeError(f"{argv} did not end within {timeout} s")
        time.sleep(0.1)
    sys.stdout.write(base64.b64decode(status.get("out-data", "")).decode(errors="replace"))
    sys.stderr.write(base64.b64decode(status.get("err-data", "")).decode(errors="replace"))
    return status.get("exitcode", 128 + status.get("signal", 0))

def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255", "not a P6 picture"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]

def write_png(path, width, height, rgb):
    raw = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
    open(path, "wb").write(png)

def colours(rgb):
    counts = {}
    for i in range(0, len(rgb), 3 * 7):  # every seventh pixel is plenty
        key = rgb[i:i + 3]
        counts[key] = counts.get(key, 0) + 1
    return counts

WORK = sys.argv[1]
what = sys.argv[2]
args = sys.argv[3:]
try:
    if what == "qmp":
        print(json.dumps(qmp(args[0], json.loads(args[1]) if len(args) > 1 else None)))
    elif what == "ping":
        guest("guest-ping", timeout=2)
    elif what == "exec":
        sys.exit(guest_exec(args))
    elif what == "keys":
        # Each argument is one key stroke: qcodes joined by "-" are pressed together. One
        # connection for all of them, so that the keys of a scan follow each other quickly
        # (the till takes a pause of 0.2 s as the end of a barcode) also on a busy machine.
        s, f = qmp_session()
        for stroke in args:
            request(f, "send-key", {"keys": [{"type": "qcode", "data": k} for k in stroke.split("-")],
                                    "hold-time": 40})
            time.sleep(0.06)
        s.close()
    elif what == "screendump":
        ppm = args[0] + ".ppm"
        qmp("screendump", {"filename": ppm})
        width, height, rgb = read_ppm(ppm)
        write_png(args[0] + ".png", width, height, rgb)
        print(width, height)
    elif what == "pixel":
        # pixel FILE.ppm X Y: the colour there as RRGGBB
        width, height, rgb = read_ppm(args[0])
        x, y = int(args[1]), int(args[2])
        print(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3].hex())
    elif what == "count":
        # count FILE.ppm RRGGBB X0 Y0 X1 Y1: how many pixels of that colour lie in the rectangle
        width, height, rgb = read_ppm(args[0])
        colour = bytes.fromhex(args[1])
        x0, y0, x1, y1 = (int(a) for a in args[2:6])
        print(sum(1 for y in range(y0, y1) for x in range(x0, x1)
                  if rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] == colour))
    elif what == "colours":
        # colours FILE.ppm: how many colours, and the share of the commonest one (in percent)
        width, height, rgb = read_ppm(args[0])
        counts = colours(rgb)
        total = sum(counts.values())
        top = max(counts.values())
        print(len(counts), round(100 * top / total), max(counts, key=counts.get).hex())
    else:
        sys.exit(f"vmctl: unknown command {what}")
except (OSError, RuntimeError) as error:
    print(f"vmctl: {error}", file=sys.stderr)
    sys.exit(125)
EOF
# vm_dir: the directory of the machine talked to (its sockets, its serial log); the till's is
# the work directory, the shop server's (see as_server) one of its own.
vm_dir="$work"
vmctl() { python3 "$work/vmctl.py" "$vm_dir" "$@"; }
# Runs a command in the guest as root and prints its output.
guest() { vmctl exec "$@"; }
guest_sh() { vmctl exec /bin/sh -c "$*"; }

# Waits until the command succeeds, at most $1 seconds; returns 1 when it never did.
# Under TCG every limit is four times as long.
slow=1
wait_for() {
  local limit=$(( $1 * slow )); shift
  local deadline=$(( $(date +%s) + limit ))
  until "$@" > /dev/null 2>&1; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}
elapsed() { since "$1"; }

# --- Boot. KVM where it works; some hosts (nested virtualisation) offer /dev/kvm but a
# guest kernel never gets past its decompressor there, so a kernel that has not printed its
# banner within 30 s is given up and the machine booted again under TCG. ACCEL=tcg or
# ACCEL=kvm chooses without trying.
boot_vm() {
  local accel
  # Under TCG without AVX2: Mesa's software renderer (llvmpipe, in cage and in the till) then
  # uses no gather instructions, which QEMU 7.2's TCG emulates such that masked-off lanes fault.
  # Nor what came with AVX2 in real processors (BMI1/2, VAES, VPCLMULQDQ), which "max" keeps
  # without it: libgcrypt's SHA-1 for AVX+BMI2 uses an AVX2 instruction (vpbroadcastd), and
  # apt's "file" method, which hashes a local package with it, died of SIGILL.
  if [ "$1" = kvm ]; then accel=(-accel kvm -cpu host); else accel=(-accel tcg,thread=multi -cpu max,-avx2,-bmi1,-bmi2,-vaes,-vpclmulqdq); fi
  rm -f "$vm_dir/qmp.sock" "$vm_dir/qga.sock" "$vm_dir/qemu.pid" "$vm_dir/serial.log"
  log "booting the virtual machine (${accel[*]})"
  boot_time=$(date +%s.%N)
  qemu-system-x86_64 "${accel[@]}" -smp "${GUEST_CPUS:-4}" -m 2048 \
    -kernel "$work/vmlinuz" -initrd "$work/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 ${vm_kernel_args:-} ${GUEST_KERNEL_ARGS:-}" \
    -drive file="$disk",format=raw,if=virtio \
    -vga "${GUEST_VGA:-virtio}" -display none \
    -serial file:"$vm_dir/serial.log" \
    -qmp unix:"$vm_dir/qmp.sock",server=on,wait=off \
    -chardev socket,path="$vm_dir/qga.sock",server=on,wait=off,id=qga0 \
    -device virtio-serial -device virtserialport,chardev=qga0,name=org.qemu.guest_agent.0 \
    "${vm_devices[@]}" \
    -daemonize -pidfile "$vm_dir/qemu.pid"
  qemu_pid="$(cat "$vm_dir/qemu.pid")"
}
kernel_started() { grep -q 'Linux version' "$vm_dir/serial.log"; }
# The till's devices: the USB stick; the network card of qemu's user network (the guest
# reaches nothing beyond qemu's own net: restrict=on) with the till's ssh port forwarded to
# this machine; and its card in the shop's network, a wire of its own between the till and the
# shop server (UDP on this machine's loopback: whichever machine starts first, the other's
# packets reach it once it is there; set_link on the card cuts it).
free_port() { python3 -c "import socket; s = socket.socket(socket.AF_INET, socket.$1); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])"; }
ssh_port="$(free_port SOCK_STREAM)"
till_udp="$(free_port SOCK_DGRAM)"
server_udp="$(free_port SOCK_DGRAM)"
vm_devices=(-name ladora-vm
  -device qemu-xhci -drive file="$work/stick.img",format=raw,if=none,id=stick -device usb-storage,drive=stick
  -nic user,model=virtio-net-pci,restrict=on,hostfwd=tcp:127.0.0.1:"$ssh_port"-:22
  -netdev socket,id=shop,udp=127.0.0.1:"$server_udp",localaddr=127.0.0.1:"$till_udp"
  -device virtio-net-pci,netdev=shop,id=shopnic,mac="$till_mac")
disk="$work/disk.img"
accel_choice="${ACCEL:-}"
if [ -z "$accel_choice" ]; then
  if [ -w /dev/kvm ]; then accel_choice=try-kvm; else accel_choice=tcg; fi
fi
case "$accel_choice" in
  try-kvm)
    boot_vm kvm
    if ! wait_for 30 kernel_started; then
      log "under KVM the guest kernel printed nothing in 30 s: booting again under TCG (slower)"
      stop_vm
      accel_used=tcg
      boot_vm tcg
    else
      accel_used=kvm
    fi
    ;;
  kvm|tcg) accel_used=$accel_choice; boot_vm "$accel_choice" ;;
  *) echo "check-package-in-vm: ACCEL is kvm or tcg" >&2; exit 2 ;;
esac

[ "$accel_used" = kvm ] || slow=4
# agent_or_boot_again: waits for the guest agent; a guest that gives no sign within 30 s (two
# minutes under TCG, where it answers after 25-45 s) is booted once more. Under TCG a guest
# kernel now and then hangs in its crypto self-tests at boot ("soft lockup ... cryptomgr_test").
agent_or_boot_again() {
  wait_for 30 vmctl ping && return 0
  log "no answer from the guest agent; the kernel's last lines: $(tail -n 2 "$vm_dir/serial.log" | tr '\n' ' ' | cut -c 1-160)"
  cp "$vm_dir/serial.log" "$vm_dir/serial-hung-boot.log" 2> /dev/null || true
  stop_vm
  boot_vm "$accel_used"
  wait_for 120 vmctl ping
}
if ! agent_or_boot_again; then
  tail -30 "$work/serial.log" >&2
  echo "check-package-in-vm: the guest agent never answered" >&2
  exit 1
fi
t_agent=$(elapsed "$boot_time")
log "guest agent answers ($t_agent s after qemu started)"

unit_active() { [ "$(guest systemctl is-active ladora.service)" = active ]; }
till_pid() { guest pgrep -x -u kasse ladora; }
# What is on the screen, by a few pixels of the till's 1280x800 picture (the virtio GPU's
# default mode): the dark green frame round every screen of the till, the welcome page's
# green, the sale page's yellow list, the main menu's white list with its grey highlight.
frame_colour=14b400 welcome_colour=14c800 sale_colour=c8c800 menu_colour=ffffff highlight_colour=bebebe
screen() {  # screen NAME: a screenshot NAME.png/.ppm in the work directory
  vmctl screendump "$work/$1" > /dev/null
}
pixel() { vmctl pixel "$work/probe.ppm" "$1" "$2"; }
screen_is() {  # screen_is X Y COLOUR [X Y COLOUR ...]: a fresh screenshot has these pixels
  screen probe || return 1
  while [ $# -ge 3 ]; do
    [ "$(pixel "$1" "$2")" = "$3" ] || return 1
    shift 3
  done
}
# The till is on the screen: its frame in two corners, and a picture of many colours (not
# the black of an empty screen, nor of cage with no window yet).
screen_shows_till() {
  screen_is 5 5 $frame_colour 1274 794 $frame_colour || return 1
  read -r n top _ < <(vmctl colours "$work/probe.ppm")
  [ "$n" -ge 8 ] && [ "$top" -lt 97 ]
}
welcome_page() { screen_is 5 5 $frame_colour 640 400 $welcome_colour 640 620 $welcome_colour; }
sale_page() { screen_is 5 5 $frame_colour 640 400 $sale_colour; }
main_menu() { screen_is 5 5 $frame_colour 640 620 $menu_colour; }
# The highlight on entry N (1-3) of the main menu, whose entries are 110 pixels high.
menu_highlight_on() { main_menu && [ "$(pixel 1000 $((80 + 110 * ($1 - 1))))" = $highlight_colour ]; }

# scan CHECK DIGITS...: the scanner's keys, again (at most three times) while CHECK does not
# come true within 5 s (20 s under TCG). On a busy host the guest sometimes gets a scan's keys
# a second late, which the till rightly takes as a barcode given up ("no key in time").
scan() {
  local check="$1" attempt; shift
  for attempt in 1 2 3; do
    vmctl keys ctrl "$@" ctrl
    if wait_for 5 $check; then
      [ "$attempt" -eq 1 ] || log "note: the scan of $(printf %s "$@") was read at try $attempt (journal: $(journal_count '^barcode given up (no key in time)') given up for a pause)"
      return 0
    fi
  done
  return 1
}
journal_count() { guest journalctl -b -t ladora --no-pager -o cat | grep -c "$1" || true; }
journal_has() { [ "$(journal_count "$1")" -ge "$2" ]; }
editor_open() { journal_has '^main window inactive$' $((editor_opens + 1)); }
unit_inactive() { [ "$(guest systemctl is-active ladora.service)" != active ] &&
                  [ "$(guest systemctl is-active ladora.service)" != activating ]; }
new_till() { local p; p=$(till_pid) && [ "$p" != "$old_pid" ]; }
# On the main menu: Down until its third entry, "Computer ausschalten", is highlighted (the
# menu shows no highlight at first).
to_computer_ausschalten() {
  local downs=0
  while ! menu_highlight_on 3 && [ $downs -lt 4 ]; do
    vmctl keys down
    downs=$((downs + 1))
    wait_for 5 menu_highlight_on $downs || true
  done
  if menu_highlight_on 3; then
    pass "\"Computer ausschalten\" highlighted after $downs Down keys"
  else
    fail "\"Computer ausschalten\" not highlighted after $downs Down keys"
  fi
}

# The way in over ssh (see the README below): a key for this machine, the administrator's
# login held open, and the README's commands run over it.
rm -rf "$work"/id_ed25519* "$work/known_hosts" "$work/ssh.ctl" "$work/home"
ssh-keygen -q -t ed25519 -N "" -C "check-package-in-vm" -f "$work/id_ed25519"
# ssh-copy-id asks for the administrator's password as a person would be asked, here by this
# program in place of the person.
printf '#!/bin/sh\necho %s\n' "$admin_password" > "$work/askpass"
chmod 700 "$work/askpass"
host_opts=(-F /dev/null -o UserKnownHostsFile="$work/known_hosts" -o StrictHostKeyChecking=accept-new -o ConnectTimeout=30)
ssh_opts=("${host_opts[@]}" -p "$ssh_port" -i "$work/id_ed25519" -o IdentitiesOnly=yes -o BatchMode=yes -o ControlPath="$work/ssh.ctl")
sshd_answers() { timeout 5 bash -c "exec 3<> /dev/tcp/127.0.0.1/$ssh_port && head -c 4 <&3" 2> /dev/null | grep -q SSH-; }
# ssh-copy-id keeps its scratch files in ~/.ssh: a home of its own here, not root's.
mkdir -p -m 700 "$work/home/.ssh"
copy_id() {
  HOME="$work/home" SSH_ASKPASS="$work/askpass" SSH_ASKPASS_REQUIRE=force \
    ssh-copy-id -i "$work/id_ed25519.pub" -p "$ssh_port" "${host_opts[@]}" admin@127.0.0.1 < /dev/null
}
# One login held open (a control master: the commands below go through it), so that the
# administrator is logged in while the till runs, as the README's polkit rule has in mind.
ssh_login() { ssh "${ssh_opts[@]}" -o ControlMaster=yes -o ControlPersist=yes -fN admin@127.0.0.1; }
ssh_logout() { ssh "${ssh_opts[@]}" -O exit admin@127.0.0.1 > /dev/null 2>&1 || true; }
# till_ssh COMMANDS: runs the commands in the administrator's shell on the till; sudo is given
# the password from a here-string (a person would type it) and then runs the command with the
# standard input it was given (sudo keeps the password for the shell that asked), so the
# commands run as written, also those that pipe into sudo.
till_ssh() {
  ssh "${ssh_opts[@]}" admin@127.0.0.1 \
    "sudo() { command sudo -S -v -p '' <<< '$admin_password' && command sudo -n \"\$@\"; }; $1"
}
scp_opts=("${host_opts[@]}" -P "$ssh_port" -i "$work/id_ed25519" -o IdentitiesOnly=yes -o BatchMode=yes -o ControlPath="$work/ssh.ctl")
to_till() { scp -q "${scp_opts[@]}" "$1" admin@127.0.0.1:; }
ssh_in() {
  wait_for 30 sshd_answers || { fail "no ssh server answers on 127.0.0.1:$ssh_port"; return 1; }
  if copy_id > "$work/ssh-copy-id$1.txt" 2>&1; then
    pass "ssh-copy-id admin@127.0.0.1 -p $ssh_port: $(grep -o 'Number of key(s) added: [0-9]*' "$work/ssh-copy-id$1.txt")"
  else
    fail "ssh-copy-id: $(tail -n 3 "$work/ssh-copy-id$1.txt" | tr '\n' ' ')"
  fi
  if ssh_login 2> "$work/ssh-login$1.txt" && [ "$(till_ssh 'id -un' 2>&1)" = admin ]; then
    pass "ssh admin@127.0.0.1 -p $ssh_port with the key alone (BatchMode: no password asked)"
  else
    fail "ssh with the key: $(tr '\n' ' ' < "$work/ssh-login$1.txt")"
    return 1
  fi
}
trap 'ssh_logout; cleanup' EXIT

# --- "Several tills: a shop server", run for real: a second machine, the shop's server, from
# a fresh disk of the same installed tree (the package brings ladora-shop-server) with
# PostgreSQL's packages in its apt cache, linked to the till by the shop's network alone. On it
# the README's block; on the till, over ssh, the steps the script prints, then: a product and a
# sale typed on the till reach the server; with the wire cut the till sells on, says so at the
# foot of the sales screen and keeps the sale; with the wire back the sale reaches the server;
# "Computer ausschalten" exports the whole shop, each sale line with the till's name.
server_pid=""
# as_server COMMAND...: runs COMMAND (a function of this script) on the shop server's machine.
as_server() {
  local vm_dir="$work/server" qemu_pid="$server_pid" disk="$work/disk-server.img" status=0
  local vm_kernel_args="systemd.hostname=kasse-server"
  local vm_devices=(-name kasse-server
    -netdev socket,id=shop,udp=127.0.0.1:"$till_udp",localaddr=127.0.0.1:"$server_udp"
    -device virtio-net-pci,netdev=shop,id=shopnic,mac="$server_mac")
  "$@" || status=$?
  server_pid="$qemu_pid"
  return "$status"
}
server_sql() { as_server guest runuser -u postgres -- psql -d ladora -tA -F '|' -c "$1"; }
server_has() { [ -n "$(server_sql "$1" 2> /dev/null)" ]; }
# The notice at the foot of the sales screen: red text (the colour of an aborted sale) on the
# frame's green, in the strip along the bottom of the sales view.
notice_colour=f00000
notice_pixels() { screen probe > /dev/null && vmctl count "$work/probe.ppm" $notice_colour 0 778 1280 800; }
notice_shown() { [ "$(notice_pixels)" -gt 20 ]; }
notice_gone() { [ "$(notice_pixels)" = 0 ]; }

shop_server_part() {
  local server_block server_boot till_steps offline_notice sale_barcode=4712
  log "README (Several tills): the shop server, a machine of its own from the installed tree, PostgreSQL in its apt cache"
  into_guest_cache postgresql
  rm -f "$work/disk-server.img"
  truncate -s 4G "$work/disk-server.img"
  mkfs.ext4 -q -F -L root -d "$root" "$work/disk-server.img"
  out_of_guest_cache postgresql
  mkdir -p "$work/server"
  as_server boot_vm "$accel_used"
  server_boot=$boot_time
  if as_server agent_or_boot_again; then
    pass "the shop server's machine answers ($(elapsed "$server_boot") s after qemu started)"
  else
    fail "the shop server's machine never answered"
    return 1
  fi
  server_block="$(readme_block 'ladora-shop-server --network' | sed "s#192\.168\.1\.0/24#$shop_network#")"
  log "on the shop server: $(grep -v '^#' <<< "$server_block" | sed 's/ *#.*//' | tr '\n' ';')"
  if VMCTL_TIMEOUT=$((300 * slow)) as_server guest bash -ec "$server_block" > "$work/shop-server.txt" 2>&1 &&
     grep -q '^The shop server is ready' "$work/shop-server.txt"; then
    pass "ladora-shop-server: PostgreSQL $(as_server guest_sh "psql --version" | awk '{ print $3 }') installed by its apt-get, $(as_server guest systemctl is-active postgresql); the till is $(as_server guest systemctl is-active ladora.service) there"
  else
    fail "ladora-shop-server on the server: $(tail -n 8 "$work/shop-server.txt" | tr '\n' ' ')"
    return 1
  fi
  # The steps it prints for each till, as printed (indented commands), over ssh on the till.
  till_steps="$(sed -n 's/^      //p' "$work/shop-server.txt")"
  log "on the till over ssh, as ladora-shop-server printed them: $(sed 's/passfile=[^"]*/…/; s/:[A-Za-z0-9]\{16,\}/:<password>/' <<< "$till_steps" | tr '\n' ';' | cut -c 1-300)"
  old_pid=$(till_pid)
  if till_ssh "set -e; $till_steps" > "$work/shop-till-steps.txt" 2>&1 &&
     [ "$(guest stat -c '%U %a' /var/lib/ladora/pgpass)" = "kasse 600" ] &&
     guest getfattr --only-values -n user.shopServer /opt/ladora/ConfigApp/Ladora.cfg 2> /dev/null | grep -q "host=$server_address "; then
    pass "the till's steps: /var/lib/ladora/pgpass (kasse, 600), shopServer host=$server_address, tillName $(guest getfattr --only-values -n user.tillName /opt/ladora/ConfigApp/Ladora.cfg 2> /dev/null)"
  else
    fail "the till's steps: $(tr '\n' ' ' < "$work/shop-till-steps.txt"); pgpass $(guest stat -c '%U %a' /var/lib/ladora/pgpass 2>&1)"
  fi
  if wait_for 60 new_till && wait_for 60 welcome_page && wait_for 60 journal_has '^shop server reached$' 1 &&
     wait_for 30 server_has "SELECT name FROM tills"; then
    pass "the till restarted and reached the shop server: tills there: $(server_sql 'SELECT name FROM tills' | tr '\n' ' ')"
  else
    fail "the till did not reach the shop server: $(guest journalctl -b -t ladora --no-pager -o cat | grep -i 'shop' | tail -n 3 | tr '\n' ' ')"
    return 1
  fi
  # A product made on the till (an unknown barcode opens the editor) and sold at once.
  editor_opens=$(journal_count '^main window inactive$')
  stores=$(journal_count '^new id ')
  log "keys: a scan of $sale_barcode (no product), the name \"Brot\" in the editor, Space (sold)"
  scan editor_open 4 7 1 2 || fail "the unknown barcode $sale_barcode did not open the product editor"
  vmctl keys shift-b r o t tab 4 comma 5 tab tab 1 2 tab ret
  wait_for 15 journal_has '^new id ' $((stores + 1)) || fail "the product Brot was not stored on the till"
  vmctl keys spc
  wait_for 15 welcome_page || fail "the welcome page did not come back after selling Brot"
  server_trades="SELECT t.number, t.prize, s.name FROM trades t JOIN products p ON p.id = t.productid
                 JOIN tills s ON s.id = t.till WHERE p.barcode = '$sale_barcode' ORDER BY t.id"
  server_trade_count() { [ "$(server_sql "$server_trades" | wc -l)" -ge "$1" ]; }
  if wait_for 60 server_has "SELECT 1 FROM products WHERE barcode = '$sale_barcode' AND name = 'Brot'"; then
    pass "the product made on the till is on the server: $(server_sql "SELECT name, barcode, prize FROM products WHERE barcode = '$sale_barcode'")"
  else
    fail "the server lacks the product Brot: $(server_sql 'SELECT name, barcode FROM products' 2>&1 | tr '\n' ' ')"
  fi
  if wait_for 60 server_trade_count 1; then
    pass "the sale typed on the till is in the server's trades (number|prize|till): $(server_sql "$server_trades" | tr '\n' ' ')"
  else
    fail "the sale did not reach the server's trades"
  fi
  screen 11-shop-connected
  if notice_gone; then
    pass "connected: no notice at the foot of the sales screen"
  else
    fail "connected, yet $(notice_pixels) pixels of the notice's red at the foot of the screen"
  fi
  # The wire to the server cut: the till sells on, keeps the sale and says so.
  log "the shop's network cut at the server's card (set_link off); a scan of $sale_barcode, Space"
  notices_cleared=$(journal_count '^shop notice: ""$')
  as_server vmctl qmp set_link '{"name": "shopnic", "up": false}' > /dev/null
  local_trades() { guest runuser -u kasse -- sqlite3 /var/lib/ladora/ladora.db \
    "SELECT count(*) FROM trades t JOIN products p ON p.id = t.productid WHERE p.barcode = '$sale_barcode'"; }
  local_trade_count() { [ "$(local_trades)" -ge "$1" ]; }
  scan sale_page 4 7 1 2 || fail "the scan of $sale_barcode did not open the sale page with the server cut off"
  vmctl keys spc
  if wait_for 15 local_trade_count 2 && wait_for 15 welcome_page; then
    pass "with the server cut off the till stores the sale ($(local_trades) sales of Brot in its file)"
  else
    fail "with the server cut off the till did not store the sale ($(local_trades) in its file)"
  fi
  offline_notice='shop notice: "Keine Verbindung zum Laden-Server – 1 Verkauf wartet"'
  if wait_for 60 journal_has "^$offline_notice\$" 1 && wait_for 15 notice_shown; then
    pass "the till noticed: $offline_notice; on the screen: $(notice_pixels) pixels of the notice's red at the foot"
  else
    fail "no notice of the lost server: $(guest journalctl -b -t ladora --no-pager -o cat | grep -i 'shop' | tail -n 3 | tr '\n' ' '); $(notice_pixels) red pixels"
  fi
  screen 12-shop-offline
  if server_trade_count 2; then
    fail "the server got the sale through a cut wire"
  else
    pass "the server has not got the sale meanwhile"
  fi
  log "the shop's network back (set_link on)"
  as_server vmctl qmp set_link '{"name": "shopnic", "up": true}' > /dev/null
  if wait_for 120 server_trade_count 2 && wait_for 30 journal_has '^shop notice: ""$' $((notices_cleared + 1)) && wait_for 15 notice_gone; then
    pass "back: the waiting sale reached the server ($(server_sql "$server_trades" | tr '\n' ' ')), the notice is gone"
  else
    fail "after the wire came back: server trades $(server_sql "$server_trades" | tr '\n' ' '), $(notice_pixels) red pixels"
  fi
  screen 13-shop-back
  # "Computer ausschalten" on a till of a shop: the whole shop's export, which has the sales of
  # every till. A second till's sale is put into the server's tables as that till would send it.
  server_sql "INSERT INTO tills (id, name) VALUES ('vm-check-second-till', 'Kasse 2');
              INSERT INTO trades (productid, prize, date, number, till, tradeid)
                SELECT productid, prize, date, number, 'vm-check-second-till', 1 FROM trades ORDER BY id LIMIT 1" \
    > "$work/shop-second-till.txt" 2>&1 || fail "the second till's sale on the server: $(tr '\n' ' ' < "$work/shop-second-till.txt")"
  log "keys: Esc, \"Computer ausschalten\" (the whole shop's export, with a sale of \"Kasse 2\" on the server)"
  exports_before=$(guest_sh 'ls /var/lib/ladora/export/ | grep -c "^Verkaeufe_Detailiert_"' || true)
  vmctl keys esc
  wait_for 15 main_menu || fail "Esc did not bring the main menu on the shop's till"
  to_computer_ausschalten
  vmctl keys ret
  newer_export() { [ "$(guest_sh 'ls /var/lib/ladora/export/ | grep -c "^Verkaeufe_Detailiert_"')" -gt "$exports_before" ]; }
  if wait_for 60 unit_inactive && wait_for 15 newer_export; then
    guest_sh 'cat "$(ls -t /var/lib/ladora/export/Verkaeufe_Detailiert_*.cvs | head -n 1)"' > "$work/shop-export-detail.txt"
    brot_lines() { grep -cP "\tBrot\t$sale_barcode\t.*\t$1\$" "$work/shop-export-detail.txt" || true; }
    if [ "$(brot_lines 'Kasse 1')" -ge 1 ] && [ "$(brot_lines 'Kasse 2')" = 1 ] &&
       [ "$(brot_lines '.*')" = $(($(brot_lines 'Kasse 1') + 1)) ]; then
      pass "the whole shop's export: each line of Brot ends with its till's name: $(grep -P "\tBrot\t" "$work/shop-export-detail.txt" | tr '\t\n' '| ')"
    else
      fail "the shop's detailed export: $(tr '\t\n' '| ' < "$work/shop-export-detail.txt" | cut -c 1-300)"
    fi
  else
    fail "\"Computer ausschalten\" on the shop's till: $(guest systemctl is-active ladora.service), exports $exports_before -> $(guest_sh 'ls /var/lib/ladora/export/' | tr '\n' ' ')"
  fi
  as_server guest_sh "journalctl -b --no-pager" > "$work/journal-server.txt" 2>&1 || true
  log "stopping the shop server through its monitor (quit)"
  as_server stop_vm
}

# The end: the machines stopped through their monitors, the timings, the verdict.
finish() {
  ssh_logout
  log "stopping the virtual machine through its monitor (quit)"
  stop_vm
  as_server stop_vm
  # The disk images hold the guests' files; the tree they were made from is not needed any more.
  rm -rf --one-file-system "$root"
  cat > "$work/timings.txt" << EOF
accelerator: $accel_used
guest agent answering after qemu started: $t_agent s
till process (kasse) after qemu started: ${t_process:--} s
till on the screen after qemu started: $t_screen s
till on the screen again after kill -SEGV: ${t_restart:--} s
EOF
  cat "$work/timings.txt"
  if [ "$failures" -eq 0 ]; then
    log "all checks passed; screenshots, logs and timings in $work"
    exit 0
  fi
  log "$failures checks failed; see $work (serial.log, journal*.txt, *.png)"
  exit 1
}

if wait_for 120 unit_active; then
  pass "ladora.service is active ($(elapsed "$boot_time") s after qemu started)"
else
  fail "ladora.service is not active"
fi
if wait_for 60 till_pid; then
  t_process=$(elapsed "$boot_time")
  pass "the till runs as kasse, pid $(till_pid) ($t_process s)"
else
  fail "no process ladora of user kasse"
fi
if wait_for 120 screen_shows_till; then
  t_screen=$(elapsed "$boot_time")
  pass "the till is on the screen ($t_screen s after qemu started)"
else
  t_screen=-
  fail "the screen never showed the till"
fi
screen 1-at-boot || true
restarts=$(guest systemctl show -P NRestarts ladora.service)
if [ "$restarts" = 0 ]; then
  pass "the unit started the till at the first try (NRestarts 0)"
else
  fail "the unit needed restarts at boot: NRestarts $restarts"
fi
if grep -qx seatd "$work/installed-packages.txt"; then
  log "note: apt installed seatd"
fi
guest_sh 'journalctl -b --no-pager' > "$work/journal-boot.txt" 2>&1 || true

# "Computer ausschalten" with shutdownOnExit "1" runs /sbin/poweroff as kasse: polkit must
# allow that to the till's process (asked, not done: pkcheck only answers).
if pid=$(till_pid) && guest pkcheck --action-id org.freedesktop.login1.power-off --process "$pid" > /dev/null; then
  pass "polkit allows the till (pid $pid) to power off (pkcheck)"
else
  fail "polkit does not allow the till to power off (pkcheck)"
fi

guest getfattr -d -e text /opt/ladora/ConfigApp/Ladora.cfg > "$work/cfg-in-guest.txt" 2>&1 || true
if grep -q 'user.databasePath="/var/lib/ladora/ladora.db"' "$work/cfg-in-guest.txt" &&
   grep -q 'user.csvExportPath="/var/lib/ladora/export"' "$work/cfg-in-guest.txt"; then
  pass "Ladora.cfg in the guest points to /var/lib/ladora"
else
  fail "Ladora.cfg in the guest: $(tr '\n' ' ' < "$work/cfg-in-guest.txt")"
fi

backup_count() { guest_sh 'ls /var/lib/ladora/backup/ladora_*.db 2>/dev/null | wc -l'; }
has_backup() { [ "$(backup_count)" -ge 1 ]; }
if wait_for 30 has_backup; then
  pass "start-up backup: $(guest_sh 'ls /var/lib/ladora/backup' | tr '\n' ' ')"
else
  fail "no start-up backup in /var/lib/ladora/backup"
fi

# ONLY=shop-server: from here straight to the shop server's part, with this till (for working
# on that part; the whole check runs it on the new computer at the end).
if [ "${ONLY:-}" = shop-server ]; then
  guest env DEBIAN_FRONTEND=noninteractive apt-get install -y -q openssh-server > "$work/ssh-enable.txt" 2>&1 ||
    fail "apt-get install openssh-server: $(tail -n 3 "$work/ssh-enable.txt" | tr '\n' ' ')"
  ssh_in "" && shop_server_part
  finish
fi

# --- A product, put in while the till is stopped (the till reads the products at start).
barcode=4006381333931
log "systemctl stop ladora.service; a product with barcode $barcode; systemctl start"
guest systemctl stop ladora.service
sleep 4  # longer than RestartSec: a stop must not come back
if unit_inactive && ! till_pid > /dev/null 2>&1; then
  pass "after systemctl stop the unit stays stopped ($(guest systemctl is-active ladora.service))"
else
  fail "after systemctl stop: $(guest systemctl is-active ladora.service)"
fi
guest runuser -u kasse -- sqlite3 /var/lib/ladora/ladora.db \
  "INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate)
   VALUES ('Testseife', '$barcode', 'aus dem VM-Test', 2.5, 10, 1, date('now'));"
# --- The README's "Starting the till when the computer starts" as written, the first boot's
# vm.conf gone: the drop-in made by `systemctl edit` (its editor types the README's lines), the
# keyboard by `dpkg-reconfigure keyboard-configuration` and the restart after it, then the
# block that reloads, enables and starts the unit. The dialog's answers (Generic 105-key PC,
# German, German) are given to debconf beforehand; /etc/default/keyboard goes first, as
# keyboard-configuration takes a file that exists over the answers.
log "README: systemctl edit ladora.service; dpkg-reconfigure keyboard-configuration (German); systemctl restart; the enable block"
guest rm -f /etc/systemd/system/ladora.service.d/vm.conf
guest systemctl daemon-reload
# systemctl edit wants a terminal: script(1) gives it one.
if guest script -qec 'SYSTEMD_EDITOR=/root/type-dropin systemctl edit ladora.service' /dev/null > "$work/edit.txt" 2>&1 &&
   guest_sh 'grep -v "^#" /etc/systemd/system/ladora.service.d/override.conf' > "$work/override.txt" 2>&1 &&
   grep -qx 'Environment=WLR_RENDERER=pixman' "$work/override.txt"; then
  pass "systemctl edit ladora.service made the README's drop-in: $(grep -v '^$' "$work/override.txt" | tr '\n' ' ')"
else
  fail "systemctl edit ladora.service: $(cat "$work/edit.txt" "$work/override.txt" 2> /dev/null | tr '\n' ' ')"
fi
guest_sh "printf '%s\n' \
  'keyboard-configuration keyboard-configuration/model select Generic 105-key PC' \
  'keyboard-configuration keyboard-configuration/modelcode string pc105' \
  'keyboard-configuration keyboard-configuration/layout select German' \
  'keyboard-configuration keyboard-configuration/variant select German' \
  'keyboard-configuration keyboard-configuration/layoutcode string de' \
  'keyboard-configuration keyboard-configuration/variantcode string' \
  'keyboard-configuration keyboard-configuration/xkb-keymap select de' \
  'keyboard-configuration keyboard-configuration/optionscode string' \
  'keyboard-configuration keyboard-configuration/altgr select The default for the keyboard layout' \
  'keyboard-configuration keyboard-configuration/compose select No compose key' \
  'debconf debconf/frontend select Noninteractive' | debconf-set-selections && rm -f /etc/default/keyboard" \
  > "$work/keyboard-answers.txt" 2>&1 || fail "debconf-set-selections: $(cat "$work/keyboard-answers.txt")"
start_time_till=$(date +%s.%N)
if guest bash -ec "$(readme_block 'dpkg-reconfigure keyboard-configuration')" > "$work/keyboard.txt" 2>&1 &&
   guest grep -qx 'XKBLAYOUT="de"' /etc/default/keyboard; then
  pass "dpkg-reconfigure keyboard-configuration wrote $(guest grep '^XKBLAYOUT=' /etc/default/keyboard); systemctl restart"
else
  fail "dpkg-reconfigure keyboard-configuration: $(tr '\n' ' ' < "$work/keyboard.txt") $(guest cat /etc/default/keyboard 2>&1 | tr '\n' ' ')"
fi
guest_sh "echo 'debconf debconf/frontend select Dialog' | debconf-set-selections" > /dev/null 2>&1 || true
if guest bash -ec "$(readme_block 'sudo systemctl enable ladora.service')" > "$work/enable-block.txt" 2>&1 &&
   grep -qx graphical.target "$work/enable-block.txt"; then
  pass "the README's apt install, daemon-reload, enable, start and get-default: graphical.target"
else
  fail "the README's enable block: $(tail -n 5 "$work/enable-block.txt" | tr '\n' ' ')"
fi
if wait_for 60 screen_shows_till && wait_for 30 till_pid; then
  pass "the till is back on the screen after the restart ($(elapsed "$start_time_till") s)"
else
  fail "the till did not come back after the restart"
fi
# What the till got: the layout from the file dpkg-reconfigure wrote, the renderer from the drop-in.
guest_sh "tr '\\0' '\\n' < /proc/$(till_pid)/environ" > "$work/till-environment.txt" 2>&1 || true
if grep -qx 'XKB_DEFAULT_LAYOUT=de' "$work/till-environment.txt" && grep -qx 'WLR_RENDERER=pixman' "$work/till-environment.txt"; then
  pass "the till's environment has XKB_DEFAULT_LAYOUT=de and the drop-in's WLR_RENDERER=pixman"
else
  fail "the till's environment: $(grep -E '^(XKB|WLR)' "$work/till-environment.txt" | tr '\n' ' ')"
fi
vmctl screendump "$work/2-welcome" > /dev/null
if welcome_page; then
  pass "the till starts on the welcome page of selling"
else
  fail "the till does not show the welcome page"
fi

# --- Selling with the keyboard: the barcode as a scanner sends it (left Control, the digits,
# left Control), then Space stores the sale.
log "keys: ctrl $barcode ctrl (a scan), Space (store)"
digits=()
for ((i = 0; i < ${#barcode}; i++)); do digits+=("${barcode:$i:1}"); done
if scan sale_page "${digits[@]}"; then
  pass "the scan opened the sale page"
else
  fail "the scan did not open the sale page"
fi
screen 3-sale
vmctl keys spc
trade_rows() { guest runuser -u kasse -- sqlite3 /var/lib/ladora/ladora.db \
  "SELECT t.number, t.prize FROM trades t JOIN products p ON p.id = t.productid WHERE p.barcode = '$barcode';"; }
has_trade() { [ -n "$(trade_rows)" ]; }
if wait_for 15 has_trade; then
  pass "the sale is stored: trades row (number|prize) $(trade_rows | tr '\n' ' ')"
else
  fail "no trade row for $barcode in /var/lib/ladora/ladora.db"
fi
if wait_for 15 welcome_page; then
  pass "after the sale the welcome page again"
else
  fail "the welcome page did not come back after the sale"
fi
screen 4-after-sale
# The till's diagnostics reach the journal under the unit's name for them.
if guest journalctl -b -t ladora --no-pager | grep -q "barcode readed: $barcode"; then
  pass "journalctl -t ladora shows the till's diagnostics (the barcode read)"
else
  fail "journalctl -t ladora lacks the till's \"barcode readed: $barcode\""
fi

# --- The German layout: an unknown barcode opens the editor, and the name is typed on the keys
# that carry z y ä ö ü ß on a German keyboard (QEMU's key codes name the keys of a US one:
# y and z change places, ä ö ü ß lie on ' ; [ -). With a US layout it would read "yz ';[-".
editor_opens=$(journal_count '^main window inactive$')
stores=$(journal_count '^new id ')
log "keys: a scan of 4711 (no product), then the name \"zy äöüß\" and the rest in the editor"
if scan editor_open 4 7 1 1; then
  pass "the unknown barcode opened the product editor"
else
  fail "the unknown barcode did not open the product editor"
fi
vmctl keys y z spc apostrophe semicolon bracket_left minus tab 4 comma 5 tab tab 1 2 tab ret
if wait_for 15 journal_has '^new id ' $((stores + 1)); then
  name=$(guest runuser -u kasse -- sqlite3 /var/lib/ladora/ladora.db "SELECT name FROM products WHERE barcode = '4711'")
  if [ "$name" = "zy äöüß" ]; then
    pass "typed on the German layout, the new product is named \"$name\""
  else
    fail "the new product is named \"$name\", not \"zy äöüß\" (the keyboard layout is not German)"
  fi
else
  fail "the new product was not stored"
fi
screen 4a-german-product
vmctl keys spc
wait_for 15 welcome_page || fail "the welcome page did not come back after selling the new product"

# --- "Computer ausschalten": Esc to the main menu, Down until the third entry is highlighted
# (the menu shows no highlight at first), Enter.
log "keys: Esc (main menu), Down until \"Computer ausschalten\" is highlighted, Enter"
vmctl keys esc
if wait_for 15 main_menu; then
  pass "Esc: the main menu"
else
  fail "Esc did not bring the main menu"
fi
to_computer_ausschalten
screen 5-menu-ausschalten
restarts_before=$(guest systemctl show -P NRestarts ladora.service)
vmctl keys ret
if wait_for 30 unit_inactive; then
  pass "the till ended after \"Computer ausschalten\" ($(guest systemctl show -P Result ladora.service))"
else
  fail "the unit is still $(guest systemctl is-active ladora.service) after \"Computer ausschalten\""
fi
sleep 5  # longer than RestartSec
restarts_after=$(guest systemctl show -P NRestarts ladora.service)
if unit_inactive && [ "$restarts_after" = "$restarts_before" ]; then
  pass "and it stays ended ($(guest systemctl is-active ladora.service), NRestarts $restarts_after)"
else
  fail "it did not stay ended: $(guest systemctl is-active ladora.service), NRestarts $restarts_before -> $restarts_after"
fi
guest_sh 'ls -l /var/lib/ladora/export' > "$work/export-listing.txt" 2>&1 || true
for name in Produkte Verkaeufe Verkaeufe_Detailiert; do
  file=$(guest_sh "ls /var/lib/ladora/export/ | grep -E '^${name}_[0-9]+_[0-9]+_[0-9]{4}_[0-9]+-[0-9]+\.cvs\$'" || true)
  if [ -n "$file" ]; then
    pass "export file $file"
  else
    fail "no export file ${name}_*.cvs in /var/lib/ladora/export"
  fi
done
if guest_sh "cat /var/lib/ladora/export/Verkaeufe_Detailiert_*.cvs" | grep -q Testseife; then
  pass "the detailed sales export holds the sale"
else
  fail "the detailed sales export lacks the sale"
fi
if [ "$(backup_count)" -ge 2 ]; then
  pass "a second backup from \"Computer ausschalten\" ($(backup_count) in all)"
else
  fail "no backup from \"Computer ausschalten\""
fi
guest_sh "journalctl -b --no-pager" > "$work/journal-after-exit.txt" 2>&1 || true

# --- A crash is restarted.
log "systemctl start ladora.service; kill -SEGV the till"
guest systemctl start ladora.service
if wait_for 60 till_pid && wait_for 60 screen_shows_till; then
  old_pid=$(till_pid)
  restarts_before=$(guest systemctl show -P NRestarts ladora.service)
  guest kill -SEGV "$old_pid"
  crash_time=$(date +%s.%N)
  restarted() { local p; p=$(till_pid) && [ "$p" != "$old_pid" ]; }
  if wait_for 60 restarted && wait_for 60 screen_shows_till; then
    t_restart=$(elapsed "$crash_time")
    pass "after kill -SEGV $old_pid the unit started the till again: pid $(till_pid), NRestarts $restarts_before -> $(guest systemctl show -P NRestarts ladora.service), on screen $t_restart s after the kill"
  else
    t_restart=-
    fail "the till was not restarted after kill -SEGV"
  fi
  screen 6-after-crash || true
else
  t_restart=-
  fail "the till did not start again for the crash check"
fi
guest_sh "journalctl -b --no-pager" > "$work/journal-after-crash.txt" 2>&1 || true

# --- The way in at the till: Alt+Shift+F12 on the main menu, "Beenden"; the unit stays ended
# and tty1 offers a login.
log "keys: Esc (main menu), Alt+Shift+F12, Enter (\"Beenden\")"
vmctl keys esc
wait_for 15 main_menu || fail "Esc did not bring the main menu for the maintenance keys"
restarts_before=$(guest systemctl show -P NRestarts ladora.service)
questions=$(journal_count '^main window inactive$')
vmctl keys alt-shift-f12
# The question is a window of the till's own: the main window says it has lost the keys.
if wait_for 10 journal_has '^main window inactive$' $((questions + 1)); then
  pass "Alt+Shift+F12 on the main menu asks"
else
  fail "Alt+Shift+F12 on the main menu asked nothing"
fi
screen 7-maintenance-question
vmctl keys ret
if wait_for 30 unit_inactive; then
  pass "Alt+Shift+F12, Beenden: the till ended ($(guest systemctl show -P Result ladora.service))"
else
  fail "the unit is still $(guest systemctl is-active ladora.service) after Alt+Shift+F12 and Beenden"
fi
sleep 5  # longer than RestartSec
if unit_inactive && [ "$(guest systemctl show -P NRestarts ladora.service)" = "$restarts_before" ]; then
  pass "and it stays ended"
else
  fail "it did not stay ended after ending for maintenance"
fi
getty_active() { [ "$(guest systemctl is-active getty@tty1.service)" = active ]; }
if wait_for 30 getty_active; then
  pass "tty1 offers a login (getty@tty1.service active)"
else
  fail "no login on tty1 after the till ended: getty@tty1 $(guest systemctl is-active getty@tty1.service)"
fi
screen 8-console-login || true
# The README's next step there: log in as the administrator and start the till again, typed on
# the virtual keyboard (the text console keeps the kernel's US keymap: console-setup, which
# would load another, is not installed).
type_text() {  # type_text TEXT: each character as its key, then Enter
  local text="$1" c keys=() i
  for ((i = 0; i < ${#text}; i++)); do
    c="${text:$i:1}"
    case "$c" in
      [a-z0-9]) keys+=("$c") ;;
      [A-Z]) keys+=("shift-${c,}") ;;
      ' ') keys+=(spc) ;;
      .) keys+=(dot) ;;
      -) keys+=(minus) ;;
      /) keys+=(slash) ;;
      *) echo "type_text: no key for '$c'" >&2; return 1 ;;
    esac
  done
  vmctl keys "${keys[@]}" ret
}
# tty1_waits NAME: a process NAME on tty1 waits for a key (in a read, select or poll on the
# terminal). Keys typed before that may be thrown away: agetty, login and sudo flush what was
# typed ahead when they set up the terminal (for login and sudo see asks_password).
tty1_waits() {
  guest_sh "for p in \$(pgrep -t tty1 -x $1); do
              case \$(cat /proc/\$p/wchan) in do_select|do_sys_poll|wait_woken|n_tty_read) exit 0 ;; esac
            done; exit 1"
}
# asks_password NAME: a process NAME on tty1 asks for a password: the terminal reads whole lines
# without echo (readline at the shell's prompt reads keys one by one, also without echo).
asks_password() {
  guest pgrep -t tty1 -x "$1" > /dev/null || return 1
  guest_sh 'stty -F /dev/tty1 -a' | tr ' ' '\n' > "$work/tty1-modes.txt" || return 1
  grep -qx -- -echo "$work/tty1-modes.txt" && grep -qx icanon "$work/tty1-modes.txt"
}
# The administrator's shell on tty1 (a logind session only where libpam-systemd is installed:
# the new computer's Debian has none before the till's package brings it).
admin_on_tty1() { guest pgrep -t tty1 -u admin -x bash; }
# The administrator's shell on tty1 waits for a line (readline in select), no command running.
# Lines typed while a command runs may be read by that command: the next line waits for this.
tty1_prompt() {
  guest_sh 'for p in $(pgrep -t tty1 -u admin -x bash); do
              [ "$(cat /proc/$p/wchan)" = do_select ] && [ -z "$(pgrep -P $p)" ] && exit 0
            done; exit 1'
}
type_command() {  # type_command LINE: typed on tty1, then waits for the prompt again
  type_text "$1" || return 1
  sleep 2  # the keys reach the shell and it starts the command
  wait_for 60 tty1_prompt
}
# There also the README's first steps of the way in over ssh, those on the till's computer:
# apt installs openssh-server from the packages in the guest's apt cache (it has no mirror).
# apt runs on a terminal of sudo's own (use_pty), to which sudo passes the keys of tty1; what is
# typed for apt's question waits there until apt reads it.
apt_runs() { guest pgrep -x apt; }
ssh_installed() { [ "$(guest dpkg-query -W -f='${db:Status-Status}' openssh-server 2> /dev/null)" = installed ] && ! apt_runs; }
# tty1_ssh_server: logs in on tty1 as the administrator and types the README's lines for the
# till's computer: sudo apt install openssh-server (the password; y once apt asks),
# sudo systemctl enable --now ssh, ip -brief address.
tty1_ssh_server() {
  if ! wait_for 60 tty1_waits agetty; then
    fail "no agetty waits on tty1"
    return 1
  fi
  type_text admin
  if wait_for 15 asks_password login && type_text "$admin_password" && wait_for 30 admin_on_tty1; then
    pass "logged in as admin on tty1"
  else
    fail "the login on tty1 as admin failed (tty1: $(tr '\n' ' ' < "$work/tty1-modes.txt" 2> /dev/null | cut -c 1-120))"
    return 1
  fi
  wait_for 30 tty1_prompt || fail "no prompt of the administrator's shell on tty1"
  type_text "sudo apt install openssh-server"
  if ! wait_for 15 asks_password sudo; then
    fail "sudo apt install openssh-server on tty1: sudo asked for no password ($(guest_sh 'for p in $(pgrep -t tty1); do echo $(cat /proc/$p/comm) $(cat /proc/$p/wchan); done' | tr '\n' ' '))"
  elif type_text "$admin_password" && wait_for 30 apt_runs && type_text y &&
       wait_for 120 ssh_installed && wait_for 30 tty1_prompt; then
    pass "typed on tty1, sudo apt install openssh-server installed $(guest dpkg-query -W -f='${Version}' openssh-server) from the apt cache (ssh $(guest systemctl is-active ssh))"
  else
    fail "sudo apt install openssh-server on tty1: $(guest dpkg-query -W -f='${db:Status-Status}' openssh-server 2>&1); $(guest tail -n 3 /var/log/apt/term.log 2>&1 | tr '\n' ' ')"
  fi
  # sudo keeps the password for this terminal for a while: it does not ask again.
  type_command "sudo systemctl enable --now ssh" || fail "sudo systemctl enable --now ssh on tty1 did not end"
  type_command "ip -brief address" || fail "ip -brief address on tty1 did not end"
}
log "keys on tty1: admin, the password; sudo apt install openssh-server, the password, y; sudo systemctl enable --now ssh; ip -brief address; sudo systemctl start ladora.service"
if tty1_ssh_server; then
  old_pid=none
  type_text "sudo systemctl start ladora.service"
  if wait_for 60 till_pid && wait_for 60 screen_shows_till; then
    pass "typed on tty1, sudo systemctl start ladora.service brought the till back (pid $(till_pid))"
  else
    fail "sudo systemctl start ladora.service on tty1 did not bring the till back"
  fi
fi
screen 8a-back-from-console || true
if journal_has '^ended for maintenance$' 1; then
  pass "the till's diagnostics say it ended for maintenance"
else
  fail "the journal lacks \"ended for maintenance\""
fi

# --- The way in over ssh from another computer, as the README says. This machine is the other
# computer: it reaches the till's port 22 through qemu's forward to 127.0.0.1:$ssh_port (the
# address `ip -brief address` shows in the guest is qemu's network's own). From here on the
# README's commands run over that login as the administrator, sudo asking for the password.
log "README: the till's ssh server (typed in on tty1 above); ssh-copy-id and ssh from this machine"
if [ "$(guest systemctl is-enabled ssh)" = enabled ] && [ "$(guest systemctl is-active ssh)" = active ]; then
  pass "ssh on the till: enabled and active"
else
  fail "ssh on the till: $(guest systemctl is-enabled ssh) $(guest systemctl is-active ssh)"
fi
guest_address() { guest ip -brief address | awk '$1 != "lo" && $3 != "" { sub("/.*", "", $3); print $3; exit }'; }
has_address() { [ -n "$(guest_address)" ]; }
if wait_for 30 has_address; then
  log "ip -brief address on the till: $(guest_address) (reached from here as 127.0.0.1:$ssh_port)"
else
  fail "the till's computer has no address: $(guest ip -brief address | tr '\n' ' ')"
fi
ssh_in "" || true

# --- The README's settings block over ssh: show all, show one, set two, restart the till.
log "README (Settings) over ssh: ladora-config ...; sudo ladora-config welcomeString2 \"im Dorfladen Müller\"; sudo systemctl restart ladora.service"
if till_ssh "set -e; $(readme_block 'sudo ladora-config welcomeString2')" > "$work/config.txt" 2>&1 &&
   [ "$(guest getfattr --only-values -n user.welcomeString2 /opt/ladora/ConfigApp/Ladora.cfg 2> /dev/null)" = "im Dorfladen Müller" ] &&
   grep -q '^databasePath *"*/var/lib/ladora/ladora.db' "$work/config.txt"; then
  pass "ladora-config over ssh: $(grep '^welcomeString2' "$work/config.txt" | tail -n 1)"
else
  fail "the README's ladora-config block over ssh: $(tr '\n' ' ' < "$work/config.txt")"
fi
if wait_for 60 till_pid && wait_for 60 screen_shows_till; then
  pass "after sudo systemctl restart ladora.service the till is on the screen (pid $(till_pid))"
else
  fail "the till did not start with sudo systemctl restart ladora.service"
fi

# --- Powering off beside an ssh login, and the README's polkit rule (asked, not done: pkcheck
# only answers). With the administrator logged in, logind asks polkit for
# "power-off-multiple-sessions", which the till's active session has without the rule. A
# process of kasse outside any session has no such right; the rule gives it.
sessions=$(guest_sh 'loginctl list-sessions --no-legend' | awk '{ print $3 }' | sort -u | tr '\n' ' ')
if [[ " $sessions " == *" admin "* && " $sessions " == *" kasse "* ]] &&
   guest pkcheck --action-id org.freedesktop.login1.power-off-multiple-sessions --process "$(till_pid)" > /dev/null 2>&1; then
  pass "logged in: $sessions; the till may power off beside the ssh login (power-off-multiple-sessions)"
else
  fail "sessions $sessions; power-off-multiple-sessions of the till: $(guest pkcheck --action-id org.freedesktop.login1.power-off-multiple-sessions --process "$(till_pid)" 2>&1 | tr '\n' ' ')"
fi
outsider=$(guest_sh 'setpriv --reuid=kasse --regid=kasse --clear-groups sleep 600 > /dev/null 2>&1 & echo $!')
outsider_allowed() { guest pkcheck --action-id org.freedesktop.login1.power-off --process "$outsider"; }
if outsider_allowed > /dev/null 2>&1; then
  fail "without the rule polkit lets a process of kasse outside a session (pid $outsider) power off"
else
  pass "without the rule polkit does not let a process of kasse outside a session power off"
fi
readme_block 'polkit.addRule' > "$work/50-ladora-poweroff.rules"
if to_till "$work/50-ladora-poweroff.rules" &&
   till_ssh "sudo cp 50-ladora-poweroff.rules /etc/polkit-1/rules.d/50-ladora-poweroff.rules" > "$work/polkit.txt" 2>&1 &&
   wait_for 30 outsider_allowed; then
  pass "with the README's /etc/polkit-1/rules.d/50-ladora-poweroff.rules polkit lets kasse power off from outside a session too"
else
  fail "the README's polkit rule: $(tr '\n' ' ' < "$work/polkit.txt"); pkcheck: $(outsider_allowed 2>&1 | tr '\n' ' ')"
fi
guest kill "$outsider" > /dev/null 2>&1 || true

# --- The README's restore over ssh, of the first backup (from the first boot, before the
# product Testseife was put in): the till stops, the backup is in place, the till comes back on
# screen with its data.
first_backup=$(guest_sh 'ls /var/lib/ladora/backup/ladora_*.db | head -n 1')
old_pid=$(till_pid)
log "README (Restoring a backup) over ssh: sudo ls /var/lib/ladora/backup/; sudo ladora-restore $first_backup"
restore_block="$(readme_block 'sudo ladora-restore' | sed "s#/var/lib/ladora/backup/ladora_[0-9_-]*\.db#$first_backup#")"
if till_ssh "set -e; $restore_block" > "$work/restore.txt" 2>&1 && grep -qx "$(basename "$first_backup")" "$work/restore.txt"; then
  pass "ladora-restore: $(grep -v '^ladora_.*\.db$' "$work/restore.txt" | tr '\n' ' ')"
else
  fail "the README's restore: $(tr '\n' ' ' < "$work/restore.txt")"
fi
if wait_for 60 new_till && wait_for 60 screen_shows_till; then
  pass "after the restore the till is on the screen again (pid $(till_pid))"
else
  fail "the till did not come back after ladora-restore"
fi
products_now=$(guest runuser -u kasse -- sqlite3 /var/lib/ladora/ladora.db "SELECT count(*) FROM products WHERE barcode = '$barcode'")
kept=$(guest_sh 'ls /var/lib/ladora/ | grep -c "^ladora.db.before-restore-"' || true)
owner=$(guest stat -c %U:%G /var/lib/ladora/ladora.db)
if [ "$products_now" = 0 ] && [ "$kept" -ge 1 ] && [ "$owner" = kasse:kasse ]; then
  pass "the database is the backup's (no Testseife), owned by $owner; the one before is kept aside"
else
  fail "after the restore: Testseife rows $products_now, kept copies $kept, owner $owner"
fi
screen 9-after-restore || true
if till_ssh "sudo ladora-restore /etc/hostname" > "$work/restore-bad.txt" 2>&1; then
  fail "ladora-restore took /etc/hostname"
else
  pass "ladora-restore refuses a file that is no database: $(head -n 1 "$work/restore-bad.txt")"
fi

# --- The README's copy onto a USB stick over ssh: the stick's partition as lsblk shows it in
# place of the README's example sdb1.
stick_partition() { guest_sh 'lsblk -nrpo NAME,TYPE,TRAN | awk "\$3 == \"usb\" { disk = \$1 } \$2 == \"part\" && disk != \"\" && index(\$1, disk) == 1 { print \$1 }"' | head -n 1; }
has_stick() { [ -n "$(stick_partition)" ]; }
if wait_for 30 has_stick; then
  dev=$(stick_partition)
  log "README (Copying the exports to a USB stick) over ssh, the stick's partition $dev"
  copy_block="$(readme_block 'sudo ladora-copy-out' | sed "s#/dev/sdb1#$dev#")"
  if till_ssh "set -e; $copy_block" > "$work/copy-out.txt" 2>&1 && grep -q "^Copied " "$work/copy-out.txt" &&
     ! guest_sh "grep -q ' /media/usb ' /proc/mounts"; then
    pass "ladora-copy-out: $(grep '^Copied ' "$work/copy-out.txt"); unmounted"
  else
    fail "the README's copy-out: $(tr '\n' ' ' < "$work/copy-out.txt")"
  fi
  guest_sh "mount -o ro $dev /media/usb && ls -R /media/usb" > "$work/stick-listing.txt" 2>&1 || true
  if [ "$(grep -c '\.cvs$' "$work/stick-listing.txt")" -ge 3 ] && grep -q '^ladora_.*\.db$' "$work/stick-listing.txt"; then
    pass "on the stick, mounted again: the export files and the newest backup"
  else
    fail "the stick holds: $(tr '\n' ' ' < "$work/stick-listing.txt")"
  fi
  guest umount /media/usb || true
  if till_ssh "sudo ladora-copy-out /media/usb" > "$work/copy-out-bad.txt" 2>&1; then
    fail "ladora-copy-out copied onto the till's own disk (stick not mounted)"
  else
    pass "without the stick mounted ladora-copy-out refuses: $(head -n 1 "$work/copy-out-bad.txt")"
  fi
else
  fail "the guest sees no partition on a USB stick: $(guest lsblk -nrpo NAME,TYPE,TRAN | tr '\n' ' ')"
fi

# --- The README's update: the next version carried to the till with scp and installed over the
# old one with apt; the till is stopped and started again, and the database, the backups, the
# exports, the settings and the unit's drop-in stay.
data_state() {
  guest_sh 'runuser -u kasse -- sqlite3 /var/lib/ladora/ladora.db "SELECT * FROM products; SELECT * FROM trades" | md5sum;
            ls /var/lib/ladora/export; getfattr -d -e text /opt/ladora/ConfigApp/Ladora.cfg 2> /dev/null;
            ls /etc/systemd/system/graphical.target.wants/ | grep ladora'
}
state() { data_state; guest_sh 'grep -v "^#" /etc/systemd/system/ladora.service.d/override.conf'; }
backups() { guest_sh 'ls /var/lib/ladora/backup'; }
state > "$work/state-before-upgrade.txt" || true
backups > "$work/backups-before-upgrade.txt"
old_pid=$(till_pid)
restarts_before=$(guest systemctl show -P NRestarts ladora.service)
update_block="$(readme_block 'git pull && make package' | grep 'sudo apt install' | sed "s#\./ladora_[^ ]*\.deb#./$next_name#")"
log "README (Updating) over ssh: scp $next_name; $update_block"
if to_till "$work/next-version/$next_name" && till_ssh "$update_block" > "$work/upgrade.txt" 2>&1 &&
   [ "$(guest dpkg-query -W -f='${Version}' ladora)" = "$next_version" ]; then
  pass "upgraded from $version to $next_version"
else
  fail "the upgrade failed: $(tail -n 5 "$work/upgrade.txt" | tr '\n' ' ')"
fi
if grep -q 'Stopping the till' "$work/upgrade.txt" && grep -q 'Starting the till again' "$work/upgrade.txt"; then
  pass "the upgrade stopped the till and started it again"
else
  fail "the upgrade did not stop and start the till: $(grep -i till "$work/upgrade.txt" | tr '\n' ' ')"
fi
if wait_for 60 new_till && wait_for 60 screen_shows_till && unit_active &&
   [ "$(guest systemctl show -P NRestarts ladora.service)" = "$restarts_before" ]; then
  pass "after the upgrade the till is on the screen again (pid $(till_pid))"
else
  fail "the till is not back after the upgrade"
fi
state > "$work/state-after-upgrade.txt" || true
backups > "$work/backups-after-upgrade.txt"
if cmp -s "$work/state-before-upgrade.txt" "$work/state-after-upgrade.txt" &&
   [ -z "$(comm -23 "$work/backups-before-upgrade.txt" "$work/backups-after-upgrade.txt")" ]; then
  pass "the upgrade kept the database, the backups, the exports, the settings, the enablement and the drop-in"
else
  fail "the upgrade changed: $(diff "$work/state-before-upgrade.txt" "$work/state-after-upgrade.txt" | tr '\n' ' ')"
fi

# --- "Moving to a new computer", the old computer's half: the till stopped, the data and the
# settings into a tar archive, carried off to this machine.
move_block="$(readme_block '# on the old computer')"
old_half="$(sed -n '/# on the old computer/,/# on the new computer/p' <<< "$move_block" | sed '$d')"
new_half="$(sed -n '/# on the new computer/,$p' <<< "$move_block")"
log "README (Moving to a new computer), the old computer over ssh: $(grep -v '^#' <<< "$old_half" | tr '\n' ';')"
if till_ssh "set -e; $old_half" > "$work/move-old.txt" 2>&1 &&
   scp -q "${scp_opts[@]}" admin@127.0.0.1:ladora-move.tar.gz "$work/ladora-move.tar.gz" 2>> "$work/move-old.txt"; then
  pass "the old computer's tar archive, carried off: $(du -h "$work/ladora-move.tar.gz" | cut -f 1)"
else
  fail "the old computer's half of the move: $(tr '\n' ' ' < "$work/move-old.txt")"
fi
data_state > "$work/state-old-computer.txt" || true
backups > "$work/backups-old-computer.txt"

# --- Removal over ssh: the till stopped, no link left; the data and the settings stay. Purge:
# the settings go, the data stay. apt asks whether to go on: y on its standard input answers.
log "README (Updating) over ssh: sudo apt remove ladora; sudo apt purge ladora (y to apt's question)"
till_ssh "sudo apt remove ladora" <<< y > "$work/remove.txt" 2>&1 || fail "apt remove failed: $(tail -n 5 "$work/remove.txt" | tr '\n' ' ')"
links=$(guest_sh 'find /etc/systemd/system -name ladora.service | wc -l')
if ! till_pid > /dev/null 2>&1 && [ "$links" = 0 ] && guest test -f /var/lib/ladora/ladora.db &&
   guest test -f /opt/ladora/ConfigApp/Ladora.cfg; then
  pass "removed: the till is not running, no link to the unit is left, the data and Ladora.cfg stay"
else
  fail "after the removal: till $(till_pid 2>/dev/null || echo gone), links $links"
fi
guest_sh 'systemctl list-units --all --plain --no-legend | grep ladora' > "$work/units-after-remove.txt" 2>&1 || true
till_ssh "sudo apt purge ladora" <<< y > "$work/purge.txt" 2>&1 || fail "apt purge failed: $(tail -n 5 "$work/purge.txt" | tr '\n' ' ')"
if ! guest test -e /opt/ladora/ConfigApp/Ladora.cfg && guest test -f /var/lib/ladora/ladora.db &&
   guest id kasse > /dev/null; then
  pass "purged: Ladora.cfg is gone; /var/lib/ladora and the user kasse stay"
else
  fail "after the purge: $(guest_sh 'ls -la /opt/ladora/ConfigApp /var/lib/ladora 2>&1' | tr '\n' ' ')"
fi
guest_sh "journalctl -b --no-pager" > "$work/journal.txt" 2>&1 || true
ssh_logout

log "stopping the old computer through its monitor (quit)"
stop_vm
mv "$work/serial.log" "$work/serial-old-computer.log"

# --- "Moving to a new computer", the new computer's half. The README has the package installed
# there first: a second machine, Debian 12 as its installer leaves it (no till yet), on which
# the README's steps run as on a new till: on tty1 the ssh server typed in, then over ssh the
# package carried there with scp and installed with apt, the drop-in and the enable block; then
# the archive carried over by scp and the README's new-computer lines.
log "the new computer: Debian 12 as its installer leaves it, what apt will install there in its apt cache"
new_computer_disk() {
  local root="$work/rootfs-new"
  rm -rf --one-file-system "$root"
  mkdir -p "$root"
  tar --xattrs --xattrs-include='*' --numeric-owner -C "$root" -xpf "$base"
  mount_tree
  in_root apt-get update -q >> "$work/apt.log" 2>&1
  in_root apt-get install -y -q keyboard-configuration sudo >> "$work/apt.log" 2>&1
  cp "$work/next-version/$next_name" "$root/tmp/"
  for_guest_cache new-computer "/tmp/$next_name" openssh-server
  rm -f "$root/tmp/$next_name"
  unmount_all
  set_up_machine
  into_guest_cache new-computer
  truncate -s 4G "$disk"
  mkfs.ext4 -q -F -L root -d "$root" "$disk"
  rm -rf --one-file-system "$root"
}
disk="$work/disk-new-computer.img"
new_computer_disk
log "the new computer's apt cache: $(wc -l < "$work/new-computer.debs") packages for the till's package and openssh-server"
boot_vm "$accel_used"
if agent_or_boot_again; then
  pass "the new computer answers ($(elapsed "$boot_time") s after qemu started)"
else
  fail "the new computer never answered"
fi
getty_active_there() { [ "$(guest systemctl is-active getty@tty1.service)" = active ]; }
wait_for 60 getty_active_there || fail "the new computer offers no login on tty1"
log "keys on the new computer's tty1: admin, the password; sudo apt install openssh-server, the password, y; sudo systemctl enable --now ssh; ip -brief address"
tty1_ssh_server || true
rm -f "$work/known_hosts"  # another computer behind the same port: another host key
ssh_in "-new" || true
# The README's install, as typed: apt asks whether to go on (the package brings the libraries
# and the kiosk's packages), and y is the answer.
install_line="$(readme_block 'apt install ./ladora_1.1.0-1_amd64' | grep 'sudo apt install' | sed "s#\./ladora_[^ ]*\.deb#./$next_name#")"
log "README (Installing) over ssh on the new computer: scp $next_name; $install_line"
install_start=$(date +%s.%N)
if to_till "$work/next-version/$next_name" &&
   till_ssh "$install_line" <<< y > "$work/install-new.txt" 2>&1 &&
   [ "$(guest dpkg-query -W -f='${Version}' ladora)" = "$next_version" ]; then
  pass "apt installed $next_version with $(grep -c '^Setting up ' "$work/install-new.txt") packages in $(elapsed "$install_start") s: kasse $(guest id -u kasse > /dev/null && echo exists), the unit $(guest systemctl is-enabled ladora.service || true)"
else
  fail "the README's install on the new computer: $(tail -n 5 "$work/install-new.txt" | tr '\n' ' ')"
fi
# Never power the guest off: the monitor stops it.
guest setfattr -n user.shutdownOnExit -v 0 /opt/ladora/ConfigApp/Ladora.cfg || fail "shutdownOnExit 0 on the new computer"
# The drop-in for this machine's graphics, by systemctl edit as the README has it made again
# on a new computer; then the README's enable block over ssh.
if guest script -qec 'SYSTEMD_EDITOR=/root/type-dropin systemctl edit ladora.service' /dev/null > "$work/edit-new.txt" 2>&1 &&
   till_ssh "set -e; $(readme_block 'sudo systemctl enable ladora.service')" > "$work/enable-new.txt" 2>&1 &&
   grep -qx graphical.target "$work/enable-new.txt" && wait_for 60 till_pid && wait_for 120 screen_shows_till; then
  pass "systemctl edit, the README's enable block: the new computer's till is on the screen ($(elapsed "$boot_time") s after qemu started)"
else
  fail "the new computer's till did not start: $(cat "$work/edit-new.txt" "$work/enable-new.txt" 2> /dev/null | tail -n 5 | tr '\n' ' ')"
fi
log "README (Moving to a new computer), the new computer over ssh: $(grep -v '^#' <<< "$new_half" | tr '\n' ';')"
if to_till "$work/ladora-move.tar.gz" && till_ssh "set -e; $new_half" > "$work/move-new.txt" 2>&1; then
  pass "the new computer's half ran; ladora-config there: $(grep '^welcomeString2' "$work/move-new.txt")"
else
  fail "the new computer's half of the move: $(tr '\n' ' ' < "$work/move-new.txt")"
fi
data_state > "$work/state-new-computer.txt" || true
backups > "$work/backups-new-computer.txt"
owner=$(guest stat -c %U:%G /var/lib/ladora/ladora.db)
if cmp -s "$work/state-old-computer.txt" "$work/state-new-computer.txt" &&
   [ -z "$(comm -23 "$work/backups-old-computer.txt" "$work/backups-new-computer.txt")" ] &&
   [ "$owner" = kasse:kasse ] && grep -q '^welcomeString2 *"*im Dorfladen Müller' "$work/move-new.txt"; then
  pass "the new computer has the old one's database, backups, exports and settings (owner $owner)"
else
  fail "after the move: owner $owner; $(diff "$work/state-old-computer.txt" "$work/state-new-computer.txt" | tr '\n' ' ')"
fi
if wait_for 60 till_pid && wait_for 60 screen_shows_till; then
  pass "the new computer's till is on the screen with the moved data (pid $(till_pid))"
else
  fail "the new computer's till did not start after the move"
fi
screen 10-new-computer || true
shop_server_part || true
guest_sh "journalctl -b --no-pager" > "$work/journal-new-computer.txt" 2>&1 || true
finish
