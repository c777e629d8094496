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
expect "bad environment" "$(invoke '"save_key_press_count", {count: 1, environment: "../up"}')" '"rejected: 点击缓存环境标识无效"'
expect "negative count" "$(invoke '"save_key_press_count", {count: -1, environment: "e2e"}' | grep -c 'invalid args `count`')" 1
ls "$HOME"/.config/com.fendral.nolumoxle.*/key_press_count_e2e.dat "$HOME"/.config/com.fendral.nolumoxle.*/cumulative_click_e2e.dat \
  >/dev/null || fail "no statistics files in the data folder"

stop_programs
start_companion
expect "key count after restart" "$(invoke '"load_key_press_count", {environment: "e2e"}')" 9007199254740991
expect "cumulative after restart" "$(invoke '"load_cumulative_click_count", {environment: "e2e"}')" \
  '{"count":12,"cuid":"u-7","environment":"e2e"}'
expect "other environment" "$(invoke '"load_key_press_count", {environment: "prod"}')" 0
