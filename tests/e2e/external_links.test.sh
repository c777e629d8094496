# Links and window.open reach the system browser only from a window granted the
# opener, and a new window only on the user's click; window.open() without an
# address leaves no page behind. The update window opens the download page and
# reveals no folder.
source "$(dirname "$0")/lib.sh"
export NOLU_TEST_OPENED_URLS=$NOLU_E2E_OUT/opened.txt
source "$(dirname "$0")/companion_lib.sh"
: >"$NOLU_TEST_OPENED_URLS"

about='#/about'
login='#/login'
start_companion
wait_for_ipc "$login"

page_count() { curl -s "http://127.0.0.1:$port/json/list" | node -p 'JSON.parse(require("fs").readFileSync(0, "utf8")).filter((t) => t.type === "page").length'; }
opened() { sort "$NOLU_TEST_OPENED_URLS" | tr '\n' ' '; }
# link PAGE ID HREF [TARGET]: puts a large link at the top left of the page.
link() {
  js "$1" "(() => { const a = document.createElement('a'); a.id = '$2'; a.href = '$3'; a.textContent = 'link'; ${4:+a.target = '$4';}
    a.style.cssText = 'position:fixed;left:0;top:0;width:120px;height:60px;display:block;z-index:2147483647;background:#f0f'
    document.body.appendChild(a); return true })()" >/dev/null
}

pages=$(page_count)
# The about window holds no opener grant: neither a script's window.open nor a link takes it anywhere.
js "$about" "window.open('https://example.com/about-open'); true" >/dev/null
link "$about" about-link https://example.com/about-link
js "$about" "document.getElementById('about-link').click(); true" >/dev/null
link "$about" about-blank https://example.com/about-blank _blank
js "$about" "document.getElementById('about-blank').click(); true" >/dev/null
# window.open() without an address, again and again.
expect "window.open() leaves no window open" "$(js "$about" "(() => { const all = Array.from({length: 20}, () => window.open())
  return new Promise((r) => setTimeout(r, 500)).then(() => all.filter((w) => w && !w.closed).length) })()")" 0
sleep 1
expect "nothing opened from about" "$(opened)" ""
expect "no page left behind" "$(page_count)" "$pages"

# The login window holds the grant: a script's window.open without a click is refused, a click opens.
expect "show login" "$(js "$login" "__NOLU_IPC__.invoke('plugin:window|show')")" null
win=$(wait_for_window "登录" 10) || fail "the login window is not shown"
js "$login" "window.open('https://example.com/login-script'); true" >/dev/null
link "$login" login-blank https://example.com/login-click _blank
sleep 0.5
click_element "$win" "$login" '#login-blank'
sleep 1
expect "only the clicked link opened" "$(opened)" "https://example.com/login-click "
expect "still no page left behind" "$(page_count)" "$pages"
# A link of the page itself opens from the login window too, and never in it.
js "$login" "document.getElementById('login-blank').remove(); true" >/dev/null
link "$login" login-link mailto:help@example.com
sleep 0.5
click_element "$win" "$login" '#login-link'
sleep 1
expect "mail link opened" "$(opened)" "https://example.com/login-click mailto:help@example.com "
expect "login page stays" "$(js "$login" "location.hash")" '"#/login"'

# The update window sends the user to the download page in the browser, and shows no folder of the machine.
update='#/update'
wait_for_ipc "$update"
: >"$NOLU_TEST_OPENED_URLS"
expect "the download page opens from the update window" \
  "$(js "$update" "__NOLU_IPC__.invoke('plugin:opener|open_url', {url: 'https://dl.nolumoxle.example/download/'}).then(() => 'opened', (e) => String(e))")" \
  '"opened"'
for folder in "$HOME" "$HOME/.local/share"; do
  revealed=$(js "$update" "__NOLU_IPC__.invoke('plugin:opener|reveal_item_in_dir', {paths: ['$folder']}).then(() => 'revealed', (e) => String(e))")
  [ "$revealed" != '"revealed"' ] || fail "the update window revealed $folder"
  echo "ok: the update window may not reveal $folder: $revealed"
done
expect "only the download page opened" "$(opened)" "https://dl.nolumoxle.example/download/ "
