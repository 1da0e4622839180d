#!/usr/bin/env bash
# lab-setup.sh BUILD_DIR [--ld N] [--memu N] [--nox N]
# Installs the emulator stand-ins built in BUILD_DIR/lab into the Wine prefix
# BUILD_DIR/wineprefix (made first when needed), with exactly N instances of
# each product (2 when not given), and writes the products' registry values.
# Instances of an earlier run that are not asked for again are removed.
set -eu
usage() { echo "usage: $0 BUILD_DIR [--ld N] [--memu N] [--nox N]" >&2; exit 2; }
[ $# -ge 1 ] || usage
build=$(cd "$1" && pwd)
shift
ld=2 memu=2 nox=2
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage
  case $1 in
    --ld) ld=$2 ;;
    --memu) memu=$2 ;;
    --nox) nox=$2 ;;
    *) usage ;;
  esac
  shift 2
done
here=$(cd "$(dirname "$0")" && pwd)
bin="$build/lab"
for exe in dnmultiplayer dnplayer ld MEmu MEmuConsole MEmuManage Nox; do
  [ -f "$bin/$exe.exe" ] || { echo "$bin/$exe.exe is missing: build the target lab first" >&2; exit 1; }
done

"$here/wine-prefix.sh" setup "$build"
c="$build/wineprefix/drive_c"
# The program builds per-user paths from the Windows user name, so ask Wine for it.
user=$(timeout 60 "$here/wine-env.sh" "$build" cmd /c 'echo %USERNAME%' | tr -d '\r\n')
[ -n "$user" ] || { echo "could not read the Windows user name" >&2; exit 1; }
profile="$c/users/$user"

ld_dir="$c/lab/LDPlayer"
ld_config="$profile/AppData/Roaming/ChangZhi2/config"
memu_dir="$c/lab/Microvirt/MEmu"
memu_manage_dir="$c/lab/Microvirt/MEmuHyperv"
nox_bin="$c/lab/Nox/bin"
nox_list="$profile/AppData/Local/MultiPlayerManager/multiplayer.xml"

# --remove-destination: a stand-in still running keeps its old image intact.
install_exe() { mkdir -p "$2" && cp --remove-destination "$bin/$1" "$2/$1"; }
install_exe dnmultiplayer.exe "$ld_dir"
install_exe dnplayer.exe "$ld_dir"
install_exe ld.exe "$ld_dir"
install_exe MEmu.exe "$memu_dir"
install_exe MEmuConsole.exe "$memu_dir"
install_exe MEmuManage.exe "$memu_manage_dir"
install_exe Nox.exe "$nox_bin"
# The stand-ins' launch logs count the starts of this install only.
rm -f "$ld_dir/launches.log" "$memu_dir/launches.log" "$c/lab/Nox/launches.log"

rm -rf "$ld_dir/vms" "$memu_dir/MemuHyperv VMs" "$nox_bin/BignoxVMS"
rm -f "$ld_config"/*.config
mkdir -p "$ld_dir/vms" "$ld_config" "$memu_dir/MemuHyperv VMs" "$nox_bin/BignoxVMS" "$(dirname "$nox_list")"

# A disk image whose time is long past: a start stamps it anew.
make_disk() { printf '# Disk DescriptorFile\n' >"$1"; touch -d '2020-01-02 03:04:05' "$1"; }

# Titles alternate between Chinese and Latin ones; they hold no blank and no
# "-0", which the program's title search would take apart.
title() { if (( $2 % 2 == 0 )); then echo "$1多开$2"; else echo "$3box$2"; fi; }

for ((i = 0; i < ld; i++)); do
  d="$ld_dir/vms/leidian$i"
  mkdir -p "$d"
  cat >"$d/leidian.vbox" <<XML
<?xml version="1.0"?>
<Machine name="leidian$i">
  <Forwarding name="adb" proto="1" hostip="127.0.0.1" hostport="$((5555 + 2 * i))" guestport="5555"/>
</Machine>
XML
  make_disk "$d/data.vmdk"
  printf '[boot]\r\ndelaySeconds=3\r\n' >"$d/lab.ini"
  printf '{\r\n    "statusSettings.playerName": "%s"\r\n}\r\n' "$(title 雷电 $i ld)" >"$ld_config/leidian$i.config"
done

for ((i = 0; i < memu; i++)); do
  name=MEmu
  (( i == 0 )) || name="MEmu_$i"
  d="$memu_dir/MemuHyperv VMs/$name"
  mkdir -p "$d"
  cat >"$d/$name.memu" <<XML
<?xml version="1.0"?>
<MemuHyperv version="1.12-windows">
  <Machine uuid="$(printf '{4d454d55-%04x-4000-8000-%012x}' "$i" "$i")" name="$name">
    <GuestProperties>
      <GuestProperty name="name_tag" value="$(title 逍遥 $i memu)" timestamp="0" flags=""/>
    </GuestProperties>
    <Forwarding name="ADB" proto="1" hostip="127.0.0.1" hostport="$((21503 + 10 * i))" guestport="5555"/>
  </Machine>
</MemuHyperv>
XML
  make_disk "$d/disk1.vmdk"
done

{
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<MultiPlayerManager>\r\n'
  for ((i = 0; i < nox; i++)); do
    id="Nox_$i"
    printf '    <Instance name="%s" id="%s"/>\r\n' "$(title 夜神 $i nox)" "$id"
    # The first instance's machine folder is its id without "_0".
    name=${id//_0/}
    d="$nox_bin/BignoxVMS/$name"
    mkdir -p "$d"
    port=$((62001 + 24 * i))
    cat >"$d/$name.vbox" <<XML
<?xml version="1.0"?>
<Machine name="$name">
  <Forwarding name="port1" proto="1" hostip="127.0.0.1" hostport="$((port + 1))" guestport="5037"/>
  <Forwarding name="port2" proto="1" hostip="127.0.0.1" hostport="$port" guestport="5555"/>
</Machine>
XML
    make_disk "$d/$name-disk2.vmdk"
  done
  printf '</MultiPlayerManager>\r\n'
} >"$nox_list"

# regedit reads a UTF-16 file; backslashes are doubled inside .reg strings.
iconv -f UTF-8 -t UTF-16 >"$build/lab-registry.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\ChangZhi2\dnplayer]
"InstallDir"="C:\\lab\\LDPlayer\\"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\apkfile\DefaultIcon]
@="C:\\lab\\Microvirt\\MEmu\\apk.ico"

[HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Nox\shell\open\command]
@="C:\\lab\\Nox\\bin\\Nox.exe %1 %2 %3"
REG
timeout 60 "$here/wine-env.sh" "$build" regedit /S "$build/lab-registry.reg"
echo "lab: $ld LDPlayer, $memu MEmu, $nox Nox instances in $build/wineprefix (user $user)"
# adb, the device simulators, findstr and the script engine.
"$here/lab-device-setup.sh" "$build"
