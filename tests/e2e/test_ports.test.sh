# The ports the tests take for their programs: no two tests running at once get the
# same one, and none is a port the system may hand to another program in between.
source "$(dirname "$0")/lib.sh"

# take_ports N FILE: a test's shell that takes N ports, writes them to FILE and holds them
# until FILE.done appears.
take_ports() {
  bash -c 'source "$1/lib.sh"; for ((i = 0; i < $2; i++)); do free_port; done >"$3.part"; mv "$3.part" "$3"
    while [ ! -e "$3.done" ]; do sleep 0.1; done' _ "$e2e_dir" "$1" "$2" &
  program_pids+=($!)
}
out=$NOLU_E2E_OUT
take_ports 40 "$out/first" && take_ports 40 "$out/second"
for ((i = 0; i < 300; i++)); do [ -e "$out/first" ] && [ -e "$out/second" ] && break; sleep 0.1; done
[ -e "$out/first" ] && [ -e "$out/second" ] || fail "the two shells took no ports within 30 s"

read -r low _ </proc/sys/net/ipv4/ip_local_port_range
shared=$(sort -n "$out/first" "$out/second" | uniq -d | tr '\n' ' ')
[ -z "$shared" ] || fail "two tests at once got the same ports: $shared"
handed_out=$(awk -v low="$low" '$1 >= low' "$out/first" "$out/second" | tr '\n' ' ')
[ -z "$handed_out" ] || fail "ports the system hands out to any program (from $low): $handed_out"
echo "ok: 80 ports, none twice, all below $low"

touch "$out/first.done" "$out/second.done"
for pid in "${program_pids[@]}"; do wait "$pid"; done
kept=$(for p in $(cat "$out/first" "$out/second"); do [ ! -e "$e2e_port_locks/$p" ] || echo "$p"; done | tr '\n' ' ')
[ -z "$kept" ] || fail "ports still held after their tests ended: $kept"
echo "ok: the ports are given back when a test ends"
