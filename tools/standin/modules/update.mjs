// The update service. The asset host's manifest-location file
// "/app/json-host/latest-global_host.json" names the release manifest, which
// an HTTPS listener of its own serves (the build's test keys: server.pem for
// 127.0.0.1 and localhost); manifests and packages are signed at run time
// with the build's update key (updater.key), as `minisign -S -t
// "version:<V>"` would. Without test keys there is no listener and the
// location file answers 404.
//
// By default the release is the build's own version: nothing newer, so no
// other test meets an update.
//
// Controls:
//   POST /__standin/update-release    {version?, notes?, pub_date?, platforms?, fields?, manifest?,
//                                      package?, packageBase64?, packageFile?, padBytes?, legacy?}
//        publishes a release: platforms maps keys to {url?, signature?} (defaults filled in);
//        fields are merged into the manifest last; manifest replaces the whole document;
//        legacy signs the package itself ("Ed") instead of its BLAKE2b digest ("ED");
//        packageFile names a file the package is read from (larger than a request body may be);
//        padBytes appends that many zero bytes to the package
//   POST /__standin/update-manifest   {mode, hops?}
//        mode "ok", "204", "500", "not-json", "2mib", "2mib-chunked", "slow" (1 byte/s),
//        "redirect-localhost", "redirect-http", "hops" (`hops` same-origin redirects, at least 1)
//        or "deep" (valid JSON nested 150,000 levels, 300 kB)
//   POST /__standin/update-signature  {mode}
//        mode "ok", "tampered", "other-key", "truncated", "comment-changed" or "other-version"
//   POST /__standin/update-package    {mode}
//        mode "ok", "drip" (64 KiB every 100 ms), "cut" (half the declared length, then the
//        connection drops), "tampered" (last byte changed after signing) or "silent"
//        (the request is taken and never answered)
//   POST /__standin/update-location   {scheme}  "https" (default) or "http" (the manifest over plain HTTP)
//   GET  /__standin/update-requests   the update listener's request log {method, path, query, host, accept, userAgent}
//
// The package's signature file (the minisign text, in the signature mode) is
// served beside it at "<package URL>.minisig", as the separately downloaded
// installer fetches it.
//
// The manifest is also served under any path "/update/<...>/latest.json", so
// that endpoint templates in the path can be seen in the request log.
//
// Over plain HTTP, "/update/to-tls" redirects to the manifest on the HTTPS
// listener: with the manifest mode "redirect-http" a chain goes http, https, http.

import { createHash, createPrivateKey, generateKeyPairSync, randomBytes, sign } from 'node:crypto'
import { existsSync, readFileSync } from 'node:fs'
import https from 'node:https'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { keepNewest } from '../logs.mjs'

export const LOCATION_PATH = '/app/json-host/latest-global_host.json'
export const MANIFEST_PATH = '/update/latest.json'
const PACKAGE_PREFIX = '/update/packages/'
const HOP_PREFIX = '/update/hop/'
const FINAL_PATH = '/update/final.json'
const PLATFORM_KEY = 'windows-x86_64'

const MANIFEST_MODES = new Set(['ok', '204', '500', 'not-json', '2mib', '2mib-chunked', 'slow', 'redirect-localhost', 'redirect-http', 'hops', 'deep'])
const PACKAGE_MODES = new Set(['ok', 'drip', 'cut', 'tampered', 'silent'])
const TO_TLS_PATH = '/update/to-tls'
const SIGNATURE_MODES = new Set(['ok', 'tampered', 'other-key', 'truncated', 'comment-changed', 'other-version'])

const here = path.dirname(fileURLToPath(import.meta.url))

/** The version the build carries: a default release of it offers nothing new. */
function buildVersion() {
  const config = JSON.parse(readFileSync(path.join(here, '../../../config/NoluMoxle/app.json'), 'utf8'))
  return config.version
}

// ---- minisign ----------------------------------------------------------------

const PKCS8_ED25519 = Buffer.from('302e020100300506032b657004220420', 'hex')

function keyFromSeed(seed, keyId) {
  return { keyId, privateKey: createPrivateKey({ key: Buffer.concat([PKCS8_ED25519, seed]), format: 'der', type: 'pkcs8' }) }
}

/** An unencrypted minisign secret key file (minisign -G -W). */
function readSecretKey(text) {
  const raw = Buffer.from(text.split('\n')[1] ?? '', 'base64')
  if (raw.length !== 158 || raw.subarray(0, 2).toString() !== 'Ed' || raw.readUInt16BE(2) !== 0) {
    throw new Error('updater.key is not an unencrypted minisign secret key')
  }
  return keyFromSeed(raw.subarray(62, 94), raw.subarray(54, 62))
}

function otherKey() {
  const der = generateKeyPairSync('ed25519').privateKey.export({ format: 'der', type: 'pkcs8' })
  return keyFromSeed(der.subarray(PKCS8_ED25519.length), randomBytes(8))
}

/** The text of a minisign signature file: "ED" signs the BLAKE2b-512 digest, "Ed" the bytes. */
export function minisignText(key, data, trustedComment, { legacy = false } = {}) {
  const signed = legacy ? data : createHash('blake2b512').update(data).digest()
  const signature = sign(null, signed, key.privateKey)
  const line = Buffer.concat([Buffer.from(legacy ? 'Ed' : 'ED'), key.keyId, signature]).toString('base64')
  const global = sign(null, Buffer.concat([signature, Buffer.from(trustedComment)]), key.privateKey).toString('base64')
  return `untrusted comment: signature from the nolu stand-in\n${line}\ntrusted comment: ${trustedComment}\n${global}\n`
}

function signatureFor(state, key, data, version, legacy) {
  const comment = `version:${version}`
  switch (state.signatureMode) {
    case 'other-key':
      return minisignText(state.otherKey, data, comment, { legacy })
    case 'other-version':
      return minisignText(key, data, 'version:0.0.1', { legacy })
    case 'comment-changed':
      return minisignText(key, data, comment, { legacy }).replace(`trusted comment: ${comment}`, `trusted comment: ${comment} channel:beta`)
    case 'truncated':
      return minisignText(key, data, comment, { legacy }).split('\n').slice(0, 2).join('\n') + '\n'
    case 'tampered': {
      const lines = minisignText(key, data, comment, { legacy }).split('\n')
      const bytes = Buffer.from(lines[1], 'base64')
      bytes[bytes.length - 1] ^= 0x01
      lines[1] = bytes.toString('base64')
      return lines.join('\n')
    }
    default:
      return minisignText(key, data, comment, { legacy })
  }
}

// ---- the service ---------------------------------------------------------------

const DRIP_PIECE = 64 * 1024
const DRIP_EVERY_MS = 100

/** The package as the mode serves it: whole, drip-fed, cut off half way, or with its last byte changed. */
function servePackage(res, data, mode) {
  if (mode === 'silent') return
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': data.length })
  if (mode === 'tampered') {
    const changed = Buffer.from(data)
    changed[changed.length - 1] ^= 0x01
    return res.end(changed)
  }
  if (mode === 'cut') {
    res.write(data.subarray(0, Math.floor(data.length / 2)))
    return setTimeout(() => res.destroy(), 50)
  }
  if (mode !== 'drip') return res.end(data)
  let at = 0
  const next = () => {
    if (res.destroyed) return
    const piece = data.subarray(at, at + DRIP_PIECE)
    at += piece.length
    if (at >= data.length) return res.end(piece)
    res.write(piece)
    setTimeout(next, DRIP_EVERY_MS)
  }
  next()
}

function defaultRelease() {
  const version = buildVersion()
  return {
    version,
    notes: `Release ${version}`,
    pub_date: '2026-01-15T08:30:00Z',
    platforms: undefined,
    fields: {},
    manifest: undefined,
    package: Buffer.from(`NOLU-TEST-PACKAGE ${version}\n`),
    legacy: false,
  }
}

function freshState() {
  return { release: defaultRelease(), manifestMode: 'ok', hops: 0, signatureMode: 'ok', packageMode: 'ok', locationScheme: 'https', requests: [], otherKey: otherKey() }
}

function text(value, name) {
  if (value !== undefined && typeof value !== 'string') throw new Error(`${name} must be a text`)
  return value
}

export default {
  name: 'update',
  install(ctx) {
    let state = freshState()
    const slow = new Set()
    ctx.onReset(() => {
      for (const timer of slow) clearInterval(timer)
      slow.clear()
      state = freshState()
    })

    const keysDir = ctx.options.keysDir
    const enabled = Boolean(keysDir) && existsSync(path.join(keysDir ?? '', 'server.pem'))
    let key = null
    let tlsPort = 0
    const tlsOrigin = () => `https://127.0.0.1:${tlsPort}`

    const manifest = () => {
      const release = state.release
      if (release.manifest !== undefined) return release.manifest
      const entry = (given = {}) => ({
        url: given.url ?? `${tlsOrigin()}${PACKAGE_PREFIX}${encodeURIComponent(release.version)}`,
        signature: given.signature ?? Buffer.from(signatureFor(state, key, release.package, release.version, release.legacy)).toString('base64'),
      })
      const platforms = Object.fromEntries(Object.entries(release.platforms ?? { [PLATFORM_KEY]: {} }).map(([name, given]) => [name, entry(given)]))
      return { version: release.version, notes: release.notes, pub_date: release.pub_date, platforms, ...release.fields }
    }

    const manifestReply = (req, res) => {
      const send = (status, body = '', headers = {}) => {
        const length = status === 204 ? {} : { 'Content-Length': Buffer.byteLength(body) }
        res.writeHead(status, { 'Cache-Control': 'no-store', ...length, ...headers })
        res.end(body)
      }
      const json = JSON.stringify(manifest())
      switch (state.manifestMode) {
        case '204':
          return send(204)
        case '500':
          return send(500, JSON.stringify({ error: 'forced by the stand-in' }), { 'Content-Type': 'application/json' })
        case 'not-json':
          return send(200, 'this is not a manifest', { 'Content-Type': 'application/json' })
        case 'deep':
          return send(200, '['.repeat(150000) + ']'.repeat(150000), { 'Content-Type': 'application/json' })
        case '2mib':
          return send(200, JSON.stringify({ ...manifest(), padding: 'x'.repeat(2 << 20) }), { 'Content-Type': 'application/json' })
        case '2mib-chunked': {
          res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' })
          res.write('{"padding":"')
          const chunk = 'x'.repeat(64 << 10)
          let sent = 0
          const more = () => {
            while (sent < 2 << 20) {
              sent += chunk.length
              if (!res.write(chunk)) return res.once('drain', more)
            }
            res.end('"}')
          }
          res.on('error', () => {})
          return more()
        }
        case 'slow': {
          res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' })
          let at = 0
          const timer = setInterval(() => {
            if (at >= json.length || res.destroyed) {
              clearInterval(timer)
              slow.delete(timer)
              if (!res.destroyed) res.end()
              return
            }
            res.write(json[at++])
          }, 1000)
          slow.add(timer)
          res.on('close', () => {
            clearInterval(timer)
            slow.delete(timer)
          })
          return
        }
        case 'redirect-localhost':
          return send(302, '', { Location: `https://localhost:${tlsPort}${MANIFEST_PATH}` })
        case 'redirect-http':
          return send(302, '', { Location: `${ctx.origin()}${MANIFEST_PATH}` })
        case 'hops':
          return send(302, '', { Location: state.hops > 1 ? `${HOP_PREFIX}${state.hops - 1}` : FINAL_PATH })
        default:
          return send(200, json, { 'Content-Type': 'application/json' })
      }
    }

    const serveUpdate = (req, res) => {
      const url = new URL(req.url ?? '/', 'https://standin.invalid')
      keepNewest(state.requests, {
        method: req.method,
        path: url.pathname,
        query: url.search,
        host: req.headers.host,
        accept: req.headers.accept,
        userAgent: req.headers['user-agent'],
        at: Date.now(),
      })
      if (url.pathname === MANIFEST_PATH || (url.pathname.startsWith('/update/') && url.pathname.endsWith('/latest.json'))) {
        return manifestReply(req, res)
      }
      if (url.pathname.startsWith(HOP_PREFIX)) {
        const left = Number(url.pathname.slice(HOP_PREFIX.length)) - 1
        res.writeHead(302, { Location: left > 0 ? `${HOP_PREFIX}${left}` : FINAL_PATH })
        return res.end()
      }
      if (url.pathname === FINAL_PATH) {
        res.writeHead(200, { 'Content-Type': 'application/json' })
        return res.end(JSON.stringify(manifest()))
      }
      if (url.pathname === `${PACKAGE_PREFIX}${encodeURIComponent(state.release.version)}`) {
        return servePackage(res, state.release.package, state.packageMode)
      }
      if (url.pathname === `${PACKAGE_PREFIX}${encodeURIComponent(state.release.version)}.minisig`) {
        const release = state.release
        res.writeHead(200, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' })
        return res.end(signatureFor(state, key, release.package, release.version, release.legacy))
      }
      res.writeHead(404, { 'Content-Type': 'text/plain' })
      res.end(`no ${req.method} ${url.pathname}`)
    }

    if (enabled) {
      key = readSecretKey(readFileSync(path.join(keysDir, 'updater.key'), 'utf8'))
      const server = https.createServer(
        { key: readFileSync(path.join(keysDir, 'server.key')), cert: readFileSync(path.join(keysDir, 'server.pem')) },
        (req, res) => {
          try {
            serveUpdate(req, res)
          } catch (error) {
            console.error(`nolu-standin: update ${req.url}: ${error.message}`)
            res.destroy()
          }
        },
      )
      const sockets = new Set()
      server.on('connection', (socket) => {
        sockets.add(socket)
        socket.on('close', () => sockets.delete(socket))
      })
      server.on('tlsClientError', () => {})
      ctx.onStart(
        () =>
          new Promise((resolve, reject) => {
            server.once('error', reject)
            server.listen(ctx.options.tlsPort ?? 0, '127.0.0.1', () => {
              server.off('error', reject)
              tlsPort = server.address().port
              ctx.ports.tls = tlsPort
              resolve()
            })
          }),
      )
      ctx.onClose(
        () =>
          new Promise((resolve) => {
            for (const timer of slow) clearInterval(timer)
            server.close(() => resolve())
            for (const socket of sockets) socket.destroy()
          }),
      )
    }

    ctx.route('GET', LOCATION_PATH, () => {
      if (!enabled) return { status: 404, json: ctx.envelope(null, { code: 404, message: 'the stand-in has no test keys' }) }
      const origin = state.locationScheme === 'http' ? ctx.origin() : tlsOrigin()
      return { json: { url: `${origin}${MANIFEST_PATH}` } }
    })
    // Only the location file's "http" scheme sends anyone here.
    ctx.route('GET', MANIFEST_PATH, () => ({ json: manifest() }))
    ctx.route('GET', TO_TLS_PATH, () => ({ status: 302, headers: { Location: `${tlsOrigin()}${MANIFEST_PATH}` } }))

    ctx.control('POST', 'update-release', ({ body }) => {
      if (!enabled) throw new Error('the stand-in has no test keys')
      const release = defaultRelease()
      const given = body ?? {}
      release.version = text(given.version, 'version') ?? release.version
      if ('notes' in given) release.notes = given.notes
      if ('pub_date' in given) release.pub_date = given.pub_date
      if (given.platforms !== undefined) {
        if (typeof given.platforms !== 'object' || given.platforms === null) throw new Error('platforms must be an object')
        release.platforms = given.platforms
      }
      if (given.fields !== undefined) release.fields = given.fields
      if (given.manifest !== undefined) release.manifest = given.manifest
      if (given.package !== undefined) release.package = Buffer.from(text(given.package, 'package'))
      if (given.packageBase64 !== undefined) release.package = Buffer.from(text(given.packageBase64, 'packageBase64'), 'base64')
      if (given.packageFile !== undefined) release.package = readFileSync(text(given.packageFile, 'packageFile'))
      // Zeros after the package: a large package without a large request.
      if (given.padBytes !== undefined) release.package = Buffer.concat([release.package, Buffer.alloc(Number(given.padBytes))])
      release.legacy = given.legacy === true
      state.release = release
      return { json: { ok: true, manifest: manifest() } }
    })
    ctx.control('POST', 'update-manifest', ({ body }) => {
      if (!MANIFEST_MODES.has(body?.mode)) throw new Error(`mode must be one of ${[...MANIFEST_MODES].join(', ')}`)
      state.manifestMode = body.mode
      state.hops = Number.isInteger(body.hops) && body.hops >= 1 ? body.hops : 1
      return { json: { ok: true } }
    })
    ctx.control('POST', 'update-package', ({ body }) => {
      if (!PACKAGE_MODES.has(body?.mode)) throw new Error(`mode must be one of ${[...PACKAGE_MODES].join(', ')}`)
      state.packageMode = body.mode
      return { json: { ok: true } }
    })
    ctx.control('POST', 'update-signature', ({ body }) => {
      if (!SIGNATURE_MODES.has(body?.mode)) throw new Error(`mode must be one of ${[...SIGNATURE_MODES].join(', ')}`)
      state.signatureMode = body.mode
      return { json: { ok: true } }
    })
    ctx.control('POST', 'update-location', ({ body }) => {
      if (!['https', 'http'].includes(body?.scheme)) throw new Error('scheme must be https or http')
      state.locationScheme = body.scheme
      return { json: { ok: true } }
    })
    ctx.control('GET', 'update-requests', () => ({ json: state.requests }))
  },
}
