#!/usr/bin/env bash
# Runs the README's test command in a fresh Debian 12 root: a minimal debootstrap root in which
# nothing is installed but what scripts/setup.sh installs, with no LANG and an empty environment.
# A build machine usually has more installed than a newcomer's, so only a run here shows that the
# setup script installs everything the build, the application and the tests need.
#
# Usage, as root, from anywhere in the repository:
#   scripts/fresh-check.sh [--cpus LIST] [--ci] [--user] [--keep] [--lab DIR]
#     --cpus LIST  pin the run to these processors (taskset -c LIST), e.g. 0,1
#     --ci         run as CI does (CI=true: warnings are errors)
#     --user       run as a newcomer who is not root: the root gets sudo and a user "developer"
#                  who may use it, owns the working tree, and runs the setup and the test command
#     --keep       keep the run's root afterwards and print where it is
#     --lab DIR    run the lab's photographer (scripts/lab.sh --screenshots) instead of the tests
#                  and copy its pictures to DIR
#
# The bootstrapped root is made once and cached in JIX_FRESH_CACHE (default /var/tmp/jix-fresh);
# every run starts from a pristine copy of it. The working tree is copied in as git sees it
# (tracked files and untracked files that are not ignored, never build/), so uncommitted changes
# are tested too. Downloaded packages are kept beside the cache so that a rerun downloads nothing;
# they are installed afresh every time.
set -euo pipefail

# The part that runs inside its own mount and process namespaces (see the end of this file): every
# mount made here and every process started in the root disappear with the namespace even if this
# script is killed, and the trap below unmounts in order on every ordinary exit path.
if [[ "${1:-}" == "--inside" ]]; then
  root=$2 cpus=$3 ci=$4 lab=$5 user=$6
  mounted=()
  leave() {
    # Processes the tests left running in the root (this shell is process 1 of the namespace).
    local entry pid
    for entry in /proc/[0-9]*; do
      pid=${entry#/proc/}
      ((pid != $$)) && kill -KILL "$pid" 2>/dev/null || true
    done
    local index
    for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
      umount "${mounted[index]}" 2>/dev/null || umount --lazy "${mounted[index]}" || true
    done
  }
  trap leave EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  mount_at() {
    local target=${*: -1}
    mount "$@"
    mounted+=("$target")
  }
  # WebKit's sandbox (bubblewrap) needs the root to be a mount point of its own.
  mount_at --bind "$root" "$root"
  mount_at -t proc proc "$root/proc"
  mount_at -t sysfs sysfs "$root/sys"
  mount_at --bind /dev "$root/dev"
  mount_at --bind /dev/pts "$root/dev/pts"
  mount_at -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"

  # Each command enters the root as the machine's own root directory, in a mount namespace of its
  # own, never by chroot: the kernel refuses a user namespace to a chrooted process, and a user who
  # is not root needs one for every engine test process and for WebKit's sandbox.
  in_root=(unshare --mount --propagation private -- sh -c 'cd "$1" && pivot_root . mnt && umount -l /mnt && cd / &&
    shift && exec "$@"' enter "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin)
  [[ "$ci" == "true" ]] && in_root+=(CI=true)

  # What the machine's administrator did for the newcomer: sudo, and an account that may use it.
  # The working tree is the newcomer's clone.
  if [[ -n "$user" ]]; then
    "${in_root[@]}" bash -c '
      set -e
      DEBIAN_FRONTEND=noninteractive apt-get update -q
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends sudo
      useradd --create-home --shell /bin/bash "$1"
      echo "$1 ALL=(ALL) NOPASSWD: ALL" >"/etc/sudoers.d/$1"
      chmod 0440 "/etc/sudoers.d/$1"
      chown -R "$1:" /src
      install -d -o "$1" /lab-shots' admin "$user"
    in_root+=(runuser -u "$user" --)
  fi

  # The setup first, on its own, for its time; the test command's own call of it then finds
  # everything installed.
  TIMEFORMAT='fresh-check: setup took %0R s'
  extra=""
  [[ "$lab" == "true" ]] && extra="iproute2"
  time "${in_root[@]}" bash -lc "cd /src && bash scripts/setup.sh $extra"

  command=("${in_root[@]}" bash -lc 'cd /src && bash scripts/test.sh')
  [[ "$lab" == "true" ]] && command=("${in_root[@]}" bash -lc 'cd /src && bash scripts/lab.sh --screenshots /lab-shots')
  [[ -n "$cpus" ]] && command=(taskset -c "$cpus" "${command[@]}")
  TIMEFORMAT='fresh-check: test command took %0R s (user %0U s, system %0S s)'
  set +e
  time "${command[@]}"
  status=$?
  set -e
  exit "$status"
fi

cpus="" ci="false" keep="false" lab="" user=""
while (($# > 0)); do
  case "$1" in
    --cpus) cpus=${2:?--cpus needs a list such as 0,1}; shift 2 ;;
    --ci) ci="true"; shift ;;
    --user) user="developer"; shift ;;
    --keep) keep="true"; shift ;;
    --lab) lab=$(realpath -m "${2:?--lab needs a folder for the pictures}"); shift 2 ;;
    *) echo "usage: $0 [--cpus LIST] [--ci] [--user] [--keep] [--lab DIR]" >&2; exit 2 ;;
  esac
done

if ((EUID != 0)); then
  echo "fresh-check: run as root (it bootstraps a root, mounts into it and enters it)" >&2
  exit 2
fi
if ! command -v debootstrap >/dev/null; then
  echo "fresh-check: installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

repository=$(cd "$(dirname "$0")/.." && pwd)
cache=${JIX_FRESH_CACHE:-/var/tmp/jix-fresh}
mkdir -p "$cache/archives"
started=$SECONDS

# A folder is removed only when nothing is mounted below it, and never across file systems: a
# leftover bind mount of /dev must never be followed by a recursive removal.
remove_tree() {
  local tree=$1
  if grep -qF " $tree/" /proc/self/mountinfo || grep -qF " $tree " /proc/self/mountinfo; then
    echo "fresh-check: $tree still has mounts below it; left in place" >&2
    return 1
  fi
  rm -rf --one-file-system "$tree"
}

# The pristine root, made once. The lock lets several checks start at the same time.
exec 9>"$cache/.lock"
flock 9
if [[ ! -e "$cache/base/.complete" ]]; then
  echo "fresh-check: bootstrapping a minimal Debian 12 root (once)"
  [[ -e "$cache/base.new" ]] && remove_tree "$cache/base.new"
  # debootstrap mounts /proc and /sys in the new root while it works: in a namespace of its own,
  # an interrupted bootstrap leaves no mount behind.
  unshare --mount --propagation private -- debootstrap --variant=minbase bookworm "$cache/base.new"
  # A Debian 12 installation also follows the stable updates and the security archive.
  uri=$(awk '$1 == "deb" { print $2; exit }' "$cache/base.new/etc/apt/sources.list")
  {
    echo "deb $uri bookworm main"
    echo "deb $uri bookworm-updates main"
    echo "deb ${uri%/}-security bookworm-security main"
  } >"$cache/base.new/etc/apt/sources.list"
  # No package's maintainer script may start a service on the host's behalf.
  printf '#!/bin/sh\nexit 101\n' >"$cache/base.new/usr/sbin/policy-rc.d"
  chmod 755 "$cache/base.new/usr/sbin/policy-rc.d"
  touch "$cache/base.new/.complete"
  mv "$cache/base.new" "$cache/base"
fi

# Runs whose script was killed leave their copy behind; their lock is free.
for lock in "$cache"/run.*.lock; do
  [[ -e "$lock" ]] || continue
  if flock -n "$lock" true; then
    remove_tree "${lock%.lock}" && rm -f "$lock"
  fi
done

run=$(mktemp -d "$cache/run.XXXXXX")
exec 8>"$run.lock"
flock 8
flock -u 9
finish() {
  local status=$?
  if [[ -n "$lab" && -d "$run/root/lab-shots" ]]; then
    mkdir -p "$lab" && cp -a "$run/root/lab-shots/." "$lab/"
    echo "fresh-check: the lab's pictures are in $lab"
  fi
  if [[ -d "$run/root/var/cache/apt/archives" ]]; then
    cp -ln "$run/root/var/cache/apt/archives/"*.deb "$cache/archives/" 2>/dev/null || true
  fi
  if [[ "$keep" == "true" ]]; then
    echo "fresh-check: the run's root is kept at $run/root"
  else
    remove_tree "$run" && rm -f "$run.lock"
  fi
  echo "fresh-check: $( ((status == 0)) && echo passed || echo "failed (exit $status)") after $((SECONDS - started)) s in all"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "fresh-check: copying the pristine root and the working tree"
cp -a "$cache/base" "$run/root"
rm -f "$run/root/.complete"
cp -L /etc/resolv.conf "$run/root/etc/resolv.conf"
# The installer writes this file on every Debian machine, the machine's own name included (sudo
# looks it up); debootstrap does not.
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' "$(hostname)" \
  >"$run/root/etc/hosts"
cp -ln "$cache/archives/"*.deb "$run/root/var/cache/apt/archives/" 2>/dev/null || true
mkdir "$run/root/src"
(
  cd "$repository"
  git ls-files -z --cached --others --exclude-standard | sort -zu | while IFS= read -r -d '' file; do
    [[ "$file" == build/* ]] && continue
    [[ -e "$file" || -L "$file" ]] && printf '%s\0' "$file"
  done | tar --null --no-recursion -T - -cf -
) | tar -C "$run/root/src" -xf -

unshare --mount --pid --fork --mount-proc --propagation private -- \
  bash "$repository/scripts/fresh-check.sh" --inside "$run/root" "$cpus" "$ci" "$([[ -n "$lab" ]] && echo true || echo false)" \
  "$user"
