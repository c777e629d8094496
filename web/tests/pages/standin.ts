// Starts the stand-in service (tools/standin) as its own process, as the
// program's tests and developers run it, and reaches its test controls.

import { spawn, type ChildProcess } from 'node:child_process'
import { fileURLToPath } from 'node:url'

const MAIN = fileURLToPath(new URL('../../../tools/standin/main.mjs', import.meta.url))

export interface StandinProcess {
  port: number
  origin: string
  child: ChildProcess
  /** Ends the process and waits until its port is closed. */
  stop(): Promise<void>
}

export function spawnStandin(port = 0): Promise<StandinProcess> {
  const child = spawn(process.execPath, [MAIN, '--port', String(port)], { stdio: ['ignore', 'pipe', 'pipe'] })
  return new Promise((resolve, reject) => {
    let out = ''
    let err = ''
    child.stderr!.on('data', (chunk) => (err += chunk))
    child.once('exit', (code) => reject(new Error(`stand-in exited (${code}): ${err.trim()}`)))
    child.stdout!.on('data', (chunk) => {
      out += chunk
      const match = /nolu-standin port=(\d+)/.exec(out)
      if (!match) return
      const bound = Number(match[1])
      child.removeAllListeners('exit')
      resolve({
        port: bound,
        origin: `http://127.0.0.1:${bound}`,
        child,
        stop: () =>
          new Promise<void>((done) => {
            if (child.exitCode !== null) return done()
            child.once('exit', () => done())
            child.kill('SIGTERM')
          }),
      })
    })
  })
}

/** Calls a test control ("faults", "reset", ...) of the stand-in at `origin`. */
export async function standinControl(origin: string, name: string, body?: unknown, method = body === undefined ? 'GET' : 'POST') {
  const response = await fetch(`${origin}/__standin/${name}`, {
    method,
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  if (!response.ok) throw new Error(`stand-in control ${name}: HTTP ${response.status}`)
  return response.json()
}

/** Calls one of the stand-in's service routes: {status, json}. */
export async function standinCall(origin: string, path: string, body?: unknown, token?: string, method = body === undefined ? 'GET' : 'POST') {
  const response = await fetch(`${origin}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  return { status: response.status, json: await response.json() }
}

/** Logs the account "cuid-bob" (no game characters) in and creates its user record; resolves to the bearer token. */
export async function standinLogInBob(origin: string): Promise<string> {
  const accounts = (await standinControl(origin, 'auth-accounts')) as Array<{ cuid: string; accessToken: string }>
  const bob = accounts.find((a) => a.cuid === 'cuid-bob')!
  const login = await standinCall(origin, '/api/auth/login', { cuid: bob.cuid, accessToken: bob.accessToken, playerId: 0, serverId: '0' })
  const token = login.json.data.token as string
  await standinCall(origin, '/api/frontend/user/me', undefined, token)
  return token
}
