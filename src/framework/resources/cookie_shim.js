// Cookies do not work on a custom scheme in this engine: document.cookie is
// backed by local storage instead, so page code keeps using cookies unchanged.
// Expires and max-age are honoured; path and secure are ignored; cookies
// without an expiry last as long as the program (@SESSION@ names this run).
(function () {
  'use strict'
  if (location.protocol !== 'app:' || location.host !== 'localhost') return
  const KEY = 'nolu-cookies'
  const SESSION = '@SESSION@'

  function load() {
    try {
      const jar = JSON.parse(localStorage.getItem(KEY) || '{}')
      return jar && typeof jar === 'object' && !Array.isArray(jar) ? jar : {}
    } catch (error) {
      return {}
    }
  }

  function save(jar) {
    try {
      localStorage.setItem(KEY, JSON.stringify(jar))
    } catch (error) {
      // Storage full or refused: the cookie is not kept, as a browser would drop it.
    }
  }

  // Drops expired cookies and session cookies of earlier runs; true when any went.
  function prune(jar, now) {
    let changed = false
    for (const name of Object.keys(jar)) {
      const cookie = jar[name]
      const stale =
        !cookie ||
        typeof cookie !== 'object' ||
        typeof cookie.value !== 'string' ||
        (typeof cookie.expires === 'number' ? cookie.expires <= now : cookie.session !== SESSION)
      if (stale) {
        delete jar[name]
        changed = true
      }
    }
    return changed
  }

  function read() {
    const jar = load()
    if (prune(jar, Date.now())) save(jar)
    return Object.keys(jar)
      .map((name) => (name === '' ? jar[name].value : name + '=' + jar[name].value))
      .join('; ')
  }

  function write(text) {
    const parts = String(text).split(';')
    const first = parts.shift()
    const eq = first.indexOf('=')
    const name = eq < 0 ? '' : first.slice(0, eq).trim()
    const value = (eq < 0 ? first : first.slice(eq + 1)).trim()
    if (name === '' && value === '') return
    let expires = null
    let maxAge = null
    for (const part of parts) {
      const at = part.indexOf('=')
      const key = (at < 0 ? part : part.slice(0, at)).trim().toLowerCase()
      const val = at < 0 ? '' : part.slice(at + 1).trim()
      if (key === 'expires') {
        const time = Date.parse(val)
        if (!isNaN(time)) expires = time
      } else if (key === 'max-age' && /^-?\d+$/.test(val)) {
        maxAge = parseInt(val, 10)
      }
    }
    const now = Date.now()
    if (maxAge !== null) expires = maxAge <= 0 ? 0 : now + maxAge * 1000 // max-age wins over expires
    const jar = load()
    prune(jar, now)
    if (expires !== null && expires <= now) delete jar[name]
    else jar[name] = expires === null ? { value, session: SESSION } : { value, expires }
    save(jar)
  }

  Object.defineProperty(document, 'cookie', { configurable: true, enumerable: true, get: read, set: write })
})()
