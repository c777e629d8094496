// Test controls of the stand-in, all under CONTROL_PREFIX so that they can
// never be mistaken for service operations:
//   POST   /__standin/faults    {path, method?, code?, httpStatus?, json?, text?, contentType?, hang?, drop?, stallBody?, times?}
//                               httpStatus 100..599 or 601 (maintenance); a malformed fault is refused with 400;
//                               stallBody sends the headers and the start of the body (text, else "{"), then nothing more
//   DELETE /__standin/faults    removes every fault
//   POST   /__standin/latency   {ms, path?}     delay replies (of one path, or all)
//   POST   /__standin/clock     {serverTime} or {offsetMs}   set the service's clock
//   GET    /__standin/requests  the request log (oldest first); DELETE clears it
//   POST   /__standin/reset     faults, latency, clock, log and every module's state
//   GET    /__standin/health    {ok: true, port}
// Modules add their own controls under the same prefix. Every log a control
// reads (this request log, the modules' request logs, reports and collector
// items) keeps the newest 5000 entries, dropping the oldest.

import http from 'node:http'

export const CONTROL_PREFIX = '/__standin/'

/** The fault that applies to one request, counting down `times`. */
export function takeFault(state, method, path) {
  const index = state.faults.findIndex((f) => f.path === path && (!f.method || f.method === method))
  if (index === -1) return null
  const fault = state.faults[index]
  if (typeof fault.times === 'number') {
    fault.times -= 1
    if (fault.times <= 0) state.faults.splice(index, 1)
  }
  return fault
}

export function latencyFor(state, path) {
  const own = state.latency.find((l) => l.path === path)
  if (own) return own.ms
  return state.latency.find((l) => l.path === undefined)?.ms ?? 0
}

function number(value, name) {
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new Error(`${name} must be a number`)
  return value
}

/** The service's own status for maintenance, beside the HTTP range. */
const MAINTENANCE_STATUS = 601

function optionalStatus(value) {
  if (value === undefined) return undefined
  const valid = Number.isInteger(value) && ((value >= 100 && value <= 599) || value === MAINTENANCE_STATUS)
  if (!valid) throw new Error(`httpStatus must be an integer in 100..599 or ${MAINTENANCE_STATUS}`)
  return value
}

function optionalText(value, name) {
  if (value !== undefined && typeof value !== 'string') throw new Error(`${name} must be a text`)
  return value
}

/** A value that goes out as a header: no line breaks or other control characters. */
function optionalHeaderValue(value, name) {
  if (optionalText(value, name) === undefined) return undefined
  try {
    http.validateHeaderValue(name, value)
  } catch {
    throw new Error(`${name} must be a header value without line breaks or control characters`)
  }
  return value
}

export function installControls(ctx) {
  ctx.control('POST', 'faults', ({ body }) => {
    if (!body || typeof body.path !== 'string') throw new Error('a fault needs a path')
    const fault = {
      path: body.path,
      method: typeof body.method === 'string' ? body.method.toUpperCase() : undefined,
      code: body.code,
      httpStatus: optionalStatus(body.httpStatus),
      json: body.json,
      text: optionalText(body.text, 'text'),
      contentType: optionalHeaderValue(body.contentType, 'contentType'),
      hang: body.hang === true,
      drop: body.drop === true,
      stallBody: body.stallBody === true,
      times: body.times === undefined ? undefined : number(body.times, 'times'),
    }
    ctx.state.faults.push(fault)
    return { json: { ok: true, faults: ctx.state.faults.length } }
  })
  ctx.control('DELETE', 'faults', () => {
    ctx.state.faults.length = 0
    return { json: { ok: true } }
  })
  ctx.control('POST', 'latency', ({ body }) => {
    const ms = number(body?.ms, 'ms')
    const path = typeof body?.path === 'string' ? body.path : undefined
    const state = ctx.state
    state.latency = state.latency.filter((l) => l.path !== path)
    if (ms > 0) state.latency.push({ path, ms })
    return { json: { ok: true } }
  })
  ctx.control('POST', 'clock', ({ body }) => {
    if (body?.serverTime !== undefined) ctx.state.clockOffsetMs = number(body.serverTime, 'serverTime') - Date.now()
    else ctx.state.clockOffsetMs = number(body?.offsetMs, 'offsetMs')
    return { json: { ok: true, serverTime: ctx.clock.now() } }
  })
  ctx.control('GET', 'requests', () => ({ json: ctx.state.requests }))
  ctx.control('DELETE', 'requests', () => {
    ctx.state.requests.length = 0
    return { json: { ok: true } }
  })
  ctx.control('POST', 'reset', () => {
    ctx.reset()
    return { json: { ok: true } }
  })
  ctx.control('GET', 'health', () => ({ json: { ok: true, port: ctx.port() } }))
}
