#!/usr/bin/env node
// Measures the analytics of the pages and prints the figures (no pass/fail):
//   - gzip size of the analytics chunk of a web build (give its dist folder as $1, default web/dist);
//   - the length of a heartbeat request's address;
//   - time per `track` call, library and tracking layer (median of 1000, headless Chromium);
//   - requests per hour of an idle main window (a heartbeat run, as the pet page starts it).
// Runs its own stand-in and Vite dev server on free loopback ports.
//   node tools/measure_analytics.mjs [web-dist-folder]

import { readdirSync, readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { gzipSync } from 'node:zlib'
import { spawn } from 'node:child_process'

const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const web = join(root, 'web')
const webRequire = createRequire(join(web, 'package.json'))
const load = (name) => import(pathToFileURL(webRequire.resolve(name)).href)

function chunkSize(dist) {
  const assets = join(dist, 'assets')
  const file = readdirSync(assets).find((name) => /^analytics-.*\.js$/.test(name))
  if (!file) return null
  const bytes = readFileSync(join(assets, file))
  return { file, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length }
}

function startStandin() {
  const child = spawn(process.execPath, [join(root, 'tools/standin/main.mjs'), '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] })
  return new Promise((resolve) => {
    let out = ''
    child.stdout.on('data', (chunk) => {
      out += chunk
      const match = /port=(\d+)/.exec(out)
      if (match) resolve({ child, origin: `http://127.0.0.1:${match[1]}` })
    })
  })
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

const size = chunkSize(process.argv[2] ?? join(web, 'dist'))
console.log(size ? `analytics chunk ${size.file}: ${size.raw} bytes, gzip ${size.gzip} bytes` : 'analytics chunk: no build found')

const standin = await startStandin()
process.on('exit', () => standin.child.kill('SIGTERM'))
process.env.NOLU_API_HOST = `${standin.origin}/`
const { createServer } = await load('vite')
const server = await createServer({ configFile: join(web, 'vite.config.ts'), root: web, server: { host: '127.0.0.1', port: 0, hmr: false }, logLevel: 'error' })
await server.listen()
const baseUrl = `http://127.0.0.1:${server.httpServer.address().port}/`
const playwright = await load('playwright-core')
const { chromium } = playwright.chromium ? playwright : playwright.default
const browser = await chromium.launch({ executablePath: process.env.NOLU_CHROMIUM ?? '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })

try {
  const context = await browser.newContext()
  await context.addInitScript(() => {
    window.imageAddresses = []
    const descriptor = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src')
    Object.defineProperty(HTMLImageElement.prototype, 'src', {
      get: descriptor.get,
      set(value) {
        window.imageAddresses.push(String(value))
        descriptor.set.call(this, value)
      },
    })
    localStorage.setItem('nolumoxle-login-cuid', '6f1d2c3b4a5968778695a4b3')
  })
  const page = await context.newPage()
  await page.goto(`${baseUrl}#/panel`)
  await page.waitForFunction(() => window.fendraldata && window.fendraldata.getDeviceId() !== '')
  await page.evaluate("import('/analytics/tracking.ts').then((m) => { window.trackingModule = m })")

  const heartbeat = await page.evaluate(async () => {
    window.imageAddresses.length = 0
    window.trackingModule.reportHeartbeat({
      characterItemId: 150100123,
      accessoryItemId: 200100456,
      stickerItemIds: [300100001, 300100002, 300100003],
      totalClicks: 1234567,
      roomId: '88412345',
      roomMemberCount: 4,
      isActive: false,
    })
    return window.imageAddresses.find((a) => a.includes('/sync_js'))
  })
  console.log(`heartbeat request address: ${heartbeat.length} characters (user agent ${(await page.evaluate(() => navigator.userAgent)).length} characters)`)

  const timings = await page.evaluate(() => {
    const run = (fn) => {
      const times = []
      for (let i = 0; i < 1000; i++) {
        const start = performance.now()
        fn(i)
        times.push(performance.now() - start)
      }
      times.sort((a, b) => a - b)
      return times[500]
    }
    const props = { event_id: '20028', event_name: 'oru_nolumoxle', lang: 'en', os: 'Linux', os_version: '6.1.0', app_version: '0.1.0', cuid: 'c', puid: '', server_id: '', player_id: '', total_clicks: '1' }
    return {
      library: run((i) => window.fendraldata.track('bench_event', { ...props, n: String(i) })),
      tracking: run(() => window.trackingModule.reportRewardClaim()),
    }
  })
  console.log(`track call, median of 1000: library ${(timings.library * 1000).toFixed(0)} µs, tracking layer ${(timings.tracking * 1000).toFixed(0)} µs`)

  // The timing run's own requests must not reach the idle count.
  await context.close()
  await new Promise((resolve) => setTimeout(resolve, 2000))
  const idle = await browser.newContext()
  await idle.clock.install({ time: Date.UTC(2025, 5, 1) })
  await idle.clock.pauseAt(Date.UTC(2025, 5, 1, 0, 0, 1))
  const main = await idle.newPage()
  await main.goto(`${baseUrl}#/panel`)
  await main.waitForFunction(() => window.fendraldata && window.fendraldata.getDeviceId() !== '')
  await main.evaluate("import('/analytics/tracking.ts').then((m) => { window.trackingModule = m })")
  await fetch(`${standin.origin}/__standin/requests`, { method: 'DELETE' })
  await main.evaluate(async () => {
    await window.trackingModule.reportAppOpen()
    window.trackingModule.reportAppOpenSucc()
    window.trackingModule.startHeartbeatRun(() => ({ totalClicks: 0, stickerItemIds: [] }))
  })
  for (let hour = 1; hour <= 2; hour++) {
    for (let minute = 0; minute < 60; minute++) await main.clock.runFor(60_000)
    await main.waitForTimeout(300)
    const requests = await (await fetch(`${standin.origin}/__standin/requests`)).json()
    await fetch(`${standin.origin}/__standin/requests`, { method: 'DELETE' })
    const collector = requests.filter((r) => r.path === '/sync_js').length
    console.log(`idle window, hour ${hour}: ${collector} collector requests, ${requests.length} requests to the service in all`)
  }
  await idle.close()
} finally {
  await browser.close()
  await server.close()
  standin.child.kill('SIGTERM')
}
