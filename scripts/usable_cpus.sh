# usable_cpus: the processors this shell may use: those `nproc` counts (its
# affinity), fewer when a cgroup's CPU quota allows less (a container limited
# to two cores still shows the host's processors to `nproc`).
usable_cpus() {
  local count quota period
  count=$(nproc)
  if read -r quota period 2>/dev/null </sys/fs/cgroup/cpu.max && [ "$quota" != max ] && ((period > 0)); then
    quota=$(((quota + period - 1) / period))
    ((quota >= 1 && quota < count)) && count=$quota
  fi
  echo "$count"
}
