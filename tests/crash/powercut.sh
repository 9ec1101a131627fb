#!/usr/bin/env bash
# Power cuts right after saves that returned: an ext4 image on a loop device, shut down at
# once without flushing its journal (what a power cut leaves of it), mounted again. Every
# save that reported success must show the new bytes, its backup the old ones, and no
# temporary may be left. A control run whose saves skip the flush of the folder shows that
# the check can tell.
# Usage: powercut.sh <save_once> [saves]    (root, with loop devices)
set -euo pipefail

fail() { echo "powercut: $*" >&2; exit 2; }

driver=$(realpath "${1:?usage: powercut.sh <save_once> [saves]}")
saves=${2:-10}
[ "$(id -u)" = 0 ] || fail "needs root, for a loop device and mounts"
for tool in mkfs.ext4 losetup mount umount cmp; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

work=$(mktemp -d)
mnt="$work/mnt"
loop=""
cleanup() {
    mountpoint -q "$mnt" && umount "$mnt"
    [ -z "$loop" ] || losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT

# The bytes before and after the save, made on the ordinary disk.
"$driver" --fixture "$work/old.zst"
mkdir "$work/reference"
cp "$work/old.zst" "$work/reference/game.zst"
"$driver" "$work/reference/game.zst"
cp "$work/reference/game.zst" "$work/new.zst"
cmp -s "$work/old.zst" "$work/new.zst" && fail "the save changes nothing"

truncate -s 64M "$work/disk.img"
mkfs.ext4 -q -F "$work/disk.img"
loop=$(losetup -f --show "$work/disk.img") || fail "no loop device"
mkdir "$mnt"

# One save and a power cut right after it returned. Prints one word: what the state holds.
trial() {
    local control=$1 folder="$mnt/saves"
    mount "$loop" "$mnt"
    rm -rf "$folder"
    mkdir "$folder"
    cp "$work/old.zst" "$folder/game.zst"
    chmod 640 "$folder/game.zst"
    sync -f "$folder/game.zst"   # the old state is on disk before the save starts
    local status=0
    if [ "$control" = control ]; then
        "$driver" "$folder/game.zst" --backup --no-folder-flush --power-cut 2>/dev/null || status=$?
    else
        "$driver" "$folder/game.zst" --backup --power-cut || status=$?
    fi
    umount "$mnt"
    mount "$loop" "$mnt"   # the journal is replayed: what a restart after the cut shows
    local left
    left=$(find "$folder" -mindepth 1 ! -name game.zst ! -name game.zst.bak | wc -l)
    local bytes=other
    if cmp -s "$folder/game.zst" "$work/new.zst"; then bytes=new
    elif cmp -s "$folder/game.zst" "$work/old.zst"; then bytes=old
    fi
    local backup=none
    if [ -e "$folder/game.zst.bak" ]; then
        cmp -s "$folder/game.zst.bak" "$work/old.zst" && backup=old || backup=other
    fi
    umount "$mnt"
    echo "$bytes $backup $left $status"
}

run() {
    local control=$1 count=$2 new=0 old=0 other=0 left=0 returned=0 backups=0 badBackups=0
    for _ in $(seq "$count"); do
        read -r bytes backup leftovers status < <(trial "$control")
        case $bytes in new) new=$((new + 1)) ;; old) old=$((old + 1)) ;; *) other=$((other + 1)) ;; esac
        case $backup in old) backups=$((backups + 1)) ;; other) badBackups=$((badBackups + 1)) ;; esac
        left=$((left + leftovers))
        [ "$status" != 0 ] || returned=$((returned + 1))
    done
    echo "$new $old $other $left $returned $backups $badBackups"
}

read -r new old other left returned backups badBackups < <(run save "$saves")
echo "powercut: $saves saves, $returned reported success, each followed at once by a power cut:"
echo "  $new show the new bytes, $old the old bytes, $other other bytes; $left temporaries left;" \
     "$backups backups of the old bytes, $badBackups backups of other bytes"
read -r cnew cold cother cleft _ _ _ < <(run control "$saves")
echo "  control, the same saves without the flush of the folder: $cnew new, $cold old, $cother other," \
     "$cleft temporaries left"

e2fsck -fn "$loop" >/dev/null 2>&1 && echo "  the file system checks clean" || echo "  e2fsck reports problems"
[ "$returned" = "$saves" ] && [ "$new" = "$saves" ] && [ "$left" = 0 ] && [ "$badBackups" = 0 ] &&
    [ "$backups" = "$saves" ] || { echo "powercut: FAILED"; exit 1; }
echo "powercut: passed"
