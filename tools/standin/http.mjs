// Small HTTP helpers of the stand-in: bodies, the service's reply envelope and
// CORS for the program's pages (app://localhost) and the dev server.

import { randomBytes } from 'node:crypto'

const BODY_LIMIT = 1 << 20

/** Reads a request body as text (at most 1 MiB). */
export function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = []
    let size = 0
    req.on('data', (chunk) => {
      size += chunk.length
      if (size > BODY_LIMIT) {
        reject(new Error('request body too large'))
        req.destroy()
        return
      }
      chunks.push(chunk)
    })
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')))
    req.on('error', reject)
  })
}

/** The body as JSON when it parses, else the text itself ('' when empty). */
export function parseBody(text) {
  if (text === '') return null
  try {
    return JSON.parse(text)
  } catch {
    return text
  }
}

export function newRequestId() {
  return randomBytes(8).toString('hex')
}

/** The service's reply envelope; code 0 is success. */
export function envelope(data, { code = 0, message = 'success', requestId = newRequestId() } = {}) {
  return { code, message, request_id: requestId, data }
}

/** Origins whose pages may call the stand-in with credentials. */
export function isAllowedOrigin(origin) {
  if (typeof origin !== 'string') return false
  if (origin === 'app://localhost') return true
  try {
    const url = new URL(origin)
    return (url.protocol === 'http:' || url.protocol === 'https:') && ['127.0.0.1', 'localhost', '[::1]'].includes(url.hostname)
  } catch {
    return false
  }
}

export function corsHeaders(req) {
  const origin = req.headers.origin
  if (!isAllowedOrigin(origin)) return {}
  return {
    'Access-Control-Allow-Origin': origin,
    'Access-Control-Allow-Credentials': 'true',
    'Access-Control-Expose-Headers': 'Content-Type, X-Request-Id',
    Vary: 'Origin',
  }
}

export function preflightHeaders(req) {
  const headers = corsHeaders(req)
  if (!headers['Access-Control-Allow-Origin']) return headers
  headers['Access-Control-Allow-Methods'] = 'GET, POST, PUT, PATCH, DELETE, OPTIONS'
  headers['Access-Control-Allow-Headers'] = req.headers['access-control-request-headers'] || 'Content-Type'
  headers['Access-Control-Max-Age'] = '600'
  if (req.headers['access-control-request-private-network'] === 'true') {
    headers['Access-Control-Allow-Private-Network'] = 'true'
  }
  return headers
}

/**
 * Writes a reply: { status, json } or { status, text, contentType } or
 * { status, body: Buffer, contentType }; extra headers in `headers`.
 */
export function sendReply(req, res, reply) {
  const status = reply.status ?? 200
  const headers = { ...corsHeaders(req), 'Cache-Control': 'no-store', ...(reply.headers ?? {}) }
  let payload
  if (reply.json !== undefined) {
    payload = JSON.stringify(reply.json)
    headers['Content-Type'] ??= 'application/json; charset=utf-8'
  } else if (reply.text !== undefined) {
    payload = reply.text
    headers['Content-Type'] ??= reply.contentType ?? 'text/plain; charset=utf-8'
  } else if (reply.body !== undefined) {
    payload = reply.body
    headers['Content-Type'] ??= reply.contentType ?? 'application/octet-stream'
  } else {
    payload = ''
  }
  // Node refuses status texts it does not know (601 maintenance): give one.
  res.writeHead(status, status > 599 ? 'Service Maintenance' : undefined, headers)
  res.end(payload)
}
