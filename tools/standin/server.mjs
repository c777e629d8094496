// The local stand-in of the maker's online service: plain HTTP on loopback,
// the REST envelope, CORS for the program's pages, and test controls.
// Features are modules: each installs its routes (and controls) on the shared
// context; later modules (REST operations, asset-host files, the room
// channel on the same server, the analytics collector) plug in the same way.

import http from 'node:http'
import { CONTROL_PREFIX, installControls, latencyFor, takeFault } from './controls.mjs'
import { corsHeaders, envelope, newRequestId, parseBody, preflightHeaders, readBody, sendReply } from './http.mjs'
import { keepNewest } from './logs.mjs'
import { defaultModules } from './modules/index.mjs'

const LOGGED_HEADERS = ['origin', 'content-type', 'cookie', 'authorization', 'pre-release', 'cache-control', 'x-zrt-cid', 'x-zrt-frid']

function freshState() {
  return { faults: [], latency: [], clockOffsetMs: 0, requests: [] }
}

function routeKey(method, path) {
  return `${method.toUpperCase()} ${path}`
}

function delay(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms))
}

/** The request's address, or null for a request target that is no URL path ("//", "http://["). */
function requestUrl(req) {
  try {
    return new URL(req.url ?? '/', 'http://standin.invalid')
  } catch {
    return null
  }
}

/** Headers and the first bytes of a body, and then nothing: the connection stays open until the client gives up. */
function stallBody(req, res, fault) {
  res.writeHead(fault.httpStatus ?? 200, { ...corsHeaders(req), 'Cache-Control': 'no-store', 'Content-Type': fault.contentType ?? 'application/json' })
  res.write(fault.text ?? '{')
}

function abandonRequest(req, res, error) {
  console.error(`nolu-standin: ${req.method} ${JSON.stringify(req.url)} failed: ${error?.message ?? error}`)
  if (!res.headersSent) {
    try {
      sendReply(req, res, { status: 500, json: envelope(null, { code: 500, message: 'the stand-in failed on this request' }) })
      return
    } catch {
      // Fall through: the connection is all that is left to end.
    }
  }
  res.destroy()
}

/**
 * Starts the stand-in. Options: port (0 for a free one), host (loopback only),
 * modules (default: every module of modules/index.mjs), keysDir (the build's
 * test keys: the update module's HTTPS listener and signatures) and tlsPort
 * (that listener's port, 0 for a free one).
 * Resolves to { port, origin, ports (listeners of modules, e.g. tls), server, state, close() }.
 */
export async function startStandin({ port = 0, host = '127.0.0.1', modules = defaultModules, keysDir, tlsPort = 0 } = {}) {
  const server = http.createServer()
  const sockets = new Set()
  const routes = new Map()
  const resets = []
  const starts = []
  const closes = []
  const ports = {}
  let state = freshState()
  let boundPort = 0

  const ctx = {
    get state() {
      return state
    },
    clock: { now: () => Date.now() + state.clockOffsetMs },
    server,
    options: { keysDir, tlsPort },
    ports,
    port: () => boundPort,
    origin: () => `http://${host}:${boundPort}`,
    envelope,
    /** Success envelope around `data`. */
    ok: (data) => ({ json: envelope(data) }),
    /** Business error envelope (HTTP 200). */
    fail: (code, message = 'error', data = null) => ({ json: envelope(data, { code, message }) }),
    route(method, path, handler) {
      routes.set(routeKey(method, path), handler)
    },
    control(method, name, handler) {
      routes.set(routeKey(method, `${CONTROL_PREFIX}${name}`), handler)
    },
    onReset(fn) {
      resets.push(fn)
    },
    /** Runs once the server listens, before the stand-in counts as started (async allowed). */
    onStart(fn) {
      starts.push(fn)
    },
    /** Runs when the stand-in closes (async allowed). */
    onClose(fn) {
      closes.push(fn)
    },
    reset() {
      state = freshState()
      for (const fn of resets) fn()
    },
  }

  installControls(ctx)
  for (const module of modules) module.install(ctx)

  server.on('connection', (socket) => {
    sockets.add(socket)
    socket.on('close', () => sockets.delete(socket))
  })

  const handleRequest = async (req, res) => {
    const url = requestUrl(req)
    if (!url) {
      return sendReply(req, res, { status: 400, json: envelope(null, { code: 400, message: 'bad request target' }) })
    }
    const method = (req.method ?? 'GET').toUpperCase()
    if (method === 'OPTIONS') {
      res.writeHead(204, preflightHeaders(req))
      res.end()
      return
    }
    let text = ''
    try {
      text = await readBody(req)
    } catch {
      return
    }
    const request = {
      method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      headers: Object.fromEntries(LOGGED_HEADERS.filter((h) => h in req.headers).map((h) => [h, req.headers[h]])),
      body: parseBody(text),
      at: Date.now(),
    }
    const isControl = url.pathname.startsWith(CONTROL_PREFIX)
    if (!isControl) keepNewest(state.requests, request)

    if (!isControl) {
      const wait = latencyFor(state, url.pathname)
      if (wait > 0) await delay(wait)
      const fault = takeFault(state, method, url.pathname)
      if (fault) {
        if (fault.drop) return req.socket.destroy()
        if (fault.hang) return
        if (fault.stallBody) return stallBody(req, res, fault)
        if (fault.json !== undefined || fault.text !== undefined) {
          return sendReply(req, res, {
            status: fault.httpStatus ?? 200,
            json: fault.json,
            text: fault.json === undefined ? fault.text : undefined,
            contentType: fault.contentType,
          })
        }
        const code = fault.code ?? fault.httpStatus ?? 1
        return sendReply(req, res, {
          status: fault.httpStatus ?? 200,
          json: envelope(null, { code, message: 'forced by the stand-in' }),
        })
      }
    }

    const handler = routes.get(routeKey(method, url.pathname))
    if (!handler) {
      return sendReply(req, res, { status: 404, json: envelope(null, { code: 404, message: `no ${method} ${url.pathname}` }) })
    }
    try {
      const reply = await handler(request, ctx)
      sendReply(req, res, reply ?? { status: 204 })
    } catch (error) {
      sendReply(req, res, {
        status: isControl ? 400 : 500,
        json: envelope(null, { code: 500, message: String(error?.message ?? error), requestId: newRequestId() }),
      })
    }
  }

  // No request may end the process: whatever escapes its handling costs that request only.
  server.on('request', (req, res) => {
    handleRequest(req, res).catch((error) => abandonRequest(req, res, error))
  })

  await new Promise((resolve, reject) => {
    server.once('error', reject)
    server.listen(port, host, () => {
      server.off('error', reject)
      resolve()
    })
  })
  boundPort = server.address().port
  for (const start of starts) await start()

  return {
    port: boundPort,
    origin: ctx.origin(),
    ports,
    server,
    get state() {
      return state
    },
    async close() {
      await Promise.all([
        new Promise((resolve) => {
          server.close(() => resolve())
          for (const socket of sockets) socket.destroy()
        }),
        ...closes.map((fn) => fn()),
      ])
    },
  }
}
