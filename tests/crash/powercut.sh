#!/usr/bin/env bash
# Power cuts right after saves that returned: an ext4 image on a loop device, shut down at
# once without flushing its journal (what a power cut leaves of it), mounted again. Every
# save that reported success must show the new bytes, its backup the old ones, and no
# temporary may be left: for a plain file (replaced), the same without unnamed temporaries,
# and a file with a second link (written in place). A control run whose saves skip the flush
# of the folder shows that the check can tell.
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

# The bytes before and after the save, the latter computed in memory; a save on the ordinary
# disk must write them, so that a save that wrote wrong bytes every time shows here.
"$driver" --fixture "$work/old.zst" || fail "the fixture cannot be written"
"$driver" --expected "$work/new.zst" || fail "the expected bytes cannot be written"
cmp -s "$work/old.zst" "$work/new.zst" && fail "the save changes nothing"
mkdir "$work/reference"
cp "$work/old.zst" "$work/reference/game.zst"
"$driver" "$work/reference/game.zst" || fail "a save on the ordinary disk fails"
cmp -s "$work/reference/game.zst" "$work/new.zst" || fail "a save on the ordinary disk does not write the expected bytes"

truncate -s 64M "$work/disk.img"
mkfs.ext4 -q -F "$work/disk.img"
loop=$(losetup -f --show "$work/disk.img") || fail "no loop device"
mkdir "$mnt"

# One save and a power cut right after it returned. Prints: what the state holds, what its
# backup holds, how many temporaries are left, the save's exit status.
trial() {
    local way=$1 folder="$mnt/saves"
    mount "$loop" "$mnt"
    rm -rf "$folder" "$mnt/links"
    mkdir "$folder" "$mnt/links"
    cp "$work/old.zst" "$folder/game.zst"
    chmod 640 "$folder/game.zst"
    local flags=(--backup --power-cut)
    case $way in
        fallback) flags+=(--no-tmpfile) ;;
        inplace) ln "$folder/game.zst" "$mnt/links/game.zst" ;;
        control) flags+=(--no-folder-flush) ;;
    esac
    sync -f "$folder/game.zst"   # the old state is on disk before the save starts
    local status=0
    "$driver" "$folder/game.zst" "${flags[@]}" 2>/dev/null || status=$?
    umount "$mnt"
    mount "$loop" "$mnt"   # the journal is replayed: what a restart after the cut shows
    local left bytes=other backup=none
    left=$(find "$folder" -mindepth 1 ! -name game.zst ! -name game.zst.bak | wc -l)
    if cmp -s "$folder/game.zst" "$work/new.zst"; then bytes=new
    elif cmp -s "$folder/game.zst" "$work/old.zst"; then bytes=old
    fi
    if [ "$way" = inplace ] && ! cmp -s "$folder/game.zst" "$mnt/links/game.zst"; then bytes=other; fi
    if [ -e "$folder/game.zst.bak" ]; then
        cmp -s "$folder/game.zst.bak" "$work/old.zst" && backup=old || backup=other
    fi
    umount "$mnt"
    echo "$bytes $backup $left $status"
}

failed=0
for way in replace fallback inplace control; do
    new=0 old=0 other=0 left=0 returned=0 backups=0 badBackups=0
    for _ in $(seq "$saves"); do
        read -r bytes backup leftovers status < <(trial "$way")
        case $bytes in new) new=$((new + 1)) ;; old) old=$((old + 1)) ;; *) other=$((other + 1)) ;; esac
        case $backup in old) backups=$((backups + 1)) ;; other) badBackups=$((badBackups + 1)) ;; esac
        left=$((left + leftovers))
        [ "$status" != 0 ] || returned=$((returned + 1))
    done
    if [ "$way" = control ]; then
        echo "control, the same saves without the flush of the folder: $new new bytes, $old old, $other other," \
             "$left temporaries left"
        continue
    fi
    echo "$way: $saves saves, $returned reported success, each followed at once by a power cut: $new show" \
         "the new bytes, $old the old bytes, $other other bytes; $left temporaries left; $backups backups" \
         "of the old bytes, $badBackups of other bytes"
    [ "$returned" = "$saves" ] && [ "$new" = "$saves" ] && [ "$left" = 0 ] && [ "$badBackups" = 0 ] &&
        [ "$backups" = "$saves" ] || failed=1
done

if e2fsck -fn "$loop" >/dev/null 2>&1; then echo "the file system checks clean"; else echo "e2fsck reports problems"; fi
[ "$failed" = 0 ] || { echo "powercut: FAILED"; exit 1; }
echo "powercut: passed"
