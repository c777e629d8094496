# The statistics commands from a page: saved counts read back, in files of
# the data folder, and still there after a restart.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/companion_lib.sh"

invoke() { js "$main" "__NOLU_IPC__.invoke($1).catch((e) => 'rejected: ' + e)"; }

start_companion
expect "empty key count" "$(invoke '"load_key_press_count", {environment: "e2e"}')" 0
# The largest count a page can send exactly (2^53 - 1); larger numbers reach native code as floats.
expect "save key count" "$(invoke '"save_key_press_count", {count: 9007199254740991, environment: "e2e"}')" null
expect "save cumulative" "$(invoke '"save_cumulative_click_count", {count: 12, cuid: "u-7", environment: "e2e"}')" null
# A record the reader would refuse (over 64 KiB) is refused on save, and the stored one stays readable.
expect "an oversized cumulative record" \
  "$(invoke '"save_cumulative_click_count", {count: 13, cuid: "u".repeat(70000), environment: "e2e"}')" \
  '"rejected: 累计点击统计记录最多 65536 字节"'
expect "the stored cumulative record stays" "$(invoke '"load_cumulative_click_count", {environment: "e2e"}')" \
  '{"count":12,"cuid":"u-7","environment":"e2e"}'
expect "bad environment" "$(invoke '"save_key_press_count", {count: 1, environment: "../up"}')" '"rejected: 点击缓存环境标识无效"'
expect "negative count" "$(invoke '"save_key_press_count", {count: -1, environment: "e2e"}' | grep -c 'invalid args `count`')" 1
ls "$HOME"/.config/com.fendral.nolumoxle.*/key_press_count_e2e.dat "$HOME"/.config/com.fendral.nolumoxle.*/cumulative_click_e2e.dat \
  >/dev/null || fail "no statistics files in the data folder"

stop_programs
# The next process ends slowly: the restart below must not open the web profile before it has ended.
export NOLU_TEST_SLOW_END_MS=3000
start_companion
expect "key count after restart" "$(invoke '"load_key_press_count", {environment: "e2e"}')" 9007199254740991
expect "cumulative after restart" "$(invoke '"load_cumulative_click_count", {environment: "e2e"}')" \
  '{"count":12,"cuid":"u-7","environment":"e2e"}'
expect "other environment" "$(invoke '"load_key_press_count", {environment: "prod"}')" 0

# A restart through the page's own command: the new process opens the web profile only once the
# old one has ended, so what the pages kept in local storage is there; one companion runs.
companion_pids() { own_pids -x NoluMoxle; }
js "$main" "localStorage.setItem('e2e-restart-probe', 'kept'); true" >/dev/null
old_pid=$last_pid
# The page may be gone before its answer reaches the test.
js "$main" "__NOLU_IPC__.invoke('plugin:process|restart'); true" >/dev/null || true
pet=$(wait_for_window "Nolu Moxle" 60) || fail "no pet window after the restart"
new_pid=$(xdotool getwindowpid "$pet")
program_pids+=("$new_pid")
old_running=$(kill -0 "$old_pid" 2>/dev/null && echo yes || echo no)
expect "the new process shows its window once the old one has ended" "$old_running" no
wait_exit "$old_pid" 30
expect "the old process ended" "$status" 0
for ((i = 0; i < 30; i++)); do curl -sf -m 2 "http://127.0.0.1:$port/json/version" >/dev/null && break; sleep 0.2; done
curl -sf -m 2 "http://127.0.0.1:$port/json/version" >/dev/null || fail "the new process's pages cannot be reached"
wait_for_ipc "$main"
expect "local storage after the restart" "$(js "$main" "localStorage.getItem('e2e-restart-probe')")" '"kept"'
expect "one companion runs" "$(companion_pids | wc -l)" 1
expect "counts after the restart" "$(invoke '"load_key_press_count", {environment: "e2e"}')" 9007199254740991
