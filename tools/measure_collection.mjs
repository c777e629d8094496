#!/usr/bin/env node
// Measures the collection tabs of the panel page and prints the figures (no
// pass/fail), each beside a baseline taken in the same run:
//   - tiles in the document while a 1,000-entry atlas scrolls, against the
//     entries a list without windowing would hold;
//   - frames longer than 1.5 display intervals while it scrolls at 1,500 px/s,
//     against the same time without scrolling;
//   - picture requests when the bag tab opens on a 300-item bag, against the
//     bag's size;
//   - bytes of one PanelState with that bag and atlas, against the same state
//     with empty lists.
// Runs its own stand-in (in this process), Vite dev server and headless Chromium.
//   node tools/measure_collection.mjs

import { createRequire } from 'node:module'
import { cpus, loadavg } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { startStandin } from './standin/server.mjs'

const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const web = join(root, 'web')
const webRequire = createRequire(join(web, 'package.json'))
const load = (name) => import(pathToFileURL(webRequire.resolve(name)).href)

const control = (origin, name, body) =>
  fetch(`${origin}/__standin/${name}`, body === undefined ? {} : { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) }).then((r) => r.json())

console.log(`load average at start: ${loadavg().map((l) => l.toFixed(2)).join(' ')} on ${cpus().length} processors`)
const standin = await startStandin()
process.env.NOLU_API_HOST = `${standin.origin}/`
const { createServer } = await load('vite')
const server = await createServer({ configFile: join(web, 'vite.config.ts'), root: web, server: { host: '127.0.0.1', port: 0, hmr: false }, logLevel: 'error' })
await server.listen()
const baseUrl = `http://127.0.0.1:${server.httpServer.address().port}/`
const { createFakeIpcHost } = await server.ssrLoadModule('/tests/pages/fakeIpc.ts')
const { assemblePanelState } = await server.ssrLoadModule('/models/panel/panelState.ts')
const playwright = await load('playwright-core')
const { chromium } = playwright.chromium ? playwright : playwright.default
const browser = await chromium.launch({ executablePath: process.env.NOLU_CHROMIUM ?? '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] })

// The catalogue grown to 1,000 entries; a logged-in account owning 300 of them.
const atlasGroups = async () => (await fetch(`${standin.origin}/api/common/atlas`).then((r) => r.json())).data
const built = (await atlasGroups()).flatMap((g) => g.appearances).length
await control(standin.origin, 'generate-items', { count: 1000 - built })
const atlas = (await atlasGroups()).flatMap((g) => g.appearances.map((a) => ({ ...a, rarity: g.rarity })))
const bag = atlas.slice(0, 300).map((a) => ({ ...a, asset_type: a.asset_type.replace(/_atlas$/, ''), quantity: 2, is_collect: 0 }))

const content = (lists) => ({
  petDockVisible: true,
  selectedRoleId: 'role_1501_1001',
  selectedPartId: null,
  selectedEmoteAssetIds: [],
  assetsCdnHost: standin.origin,
  assetsJsonTs: 0,
  atlasList: lists ? atlas : [],
  bagList: lists ? bag : [],
  bagNewAssetIds: [],
  bagListLoading: false,
  bagListFailed: false,
  atlasListLoading: false,
  atlasListStatus: 'ready',
  presetList: [],
  presetListLoading: false,
  userInfo: { id: 1, role_id: '1501', character: { id: 1501001, name: 'role_1501_1001.png' }, accessory: null, emote: [] },
  isLoggedIn: true,
  localClickCount: 0,
  cumulativeClickCount: 0,
})
const room = { roomIdInput: '', currentRoomId: '', roomMode: 'idle', participantsLength: 0, canCreateRoom: true, canJoinRoom: true, canLeaveRoom: false, roomMembers: [], localMemberId: 0, dockVisibleMemberIds: [], onlyShowSelf: false }
let revision = 0
const state = (activeTab, lists = true) => {
  revision += 1
  return assemblePanelState({ streamId: 'measure', revision, activeTab, collapsed: false, panelUiEpoch: 0 }, content(lists), room)
}

async function openPanel() {
  const context = await browser.newContext({ viewport: { width: 1100, height: 760 } })
  const host = await createFakeIpcHost(context, baseUrl)
  host.bus.handle('plugin:window|get_all_windows', () => ['panel'])
  await context.addInitScript(() => localStorage.setItem('nolumoxle-locale', 'en'))
  const page = await context.newPage()
  await host.install(page, 'panel')
  await page.goto(new URL('#/panel', baseUrl).href)
  await page.locator('[data-page="panel"]').waitFor()
  return { context, host, page }
}

/** Frames longer than 1.5 display intervals over `ms` (the idle run's median interval, or its own), scrolling the list top to bottom or not. */
const longFrames = (page, ms, scroll, baseInterval = 0) =>
  page.evaluate(
    ({ ms, scroll, baseInterval }) =>
      new Promise((resolve) => {
        const SCROLL_PX_PER_S = 1500
        const section = document.querySelector('.bag-atlas-section')
        const times = []
        const start = performance.now()
        const step = (now) => {
          times.push(now)
          if (scroll) section.scrollTop = ((now - start) / 1000) * SCROLL_PX_PER_S
          if (now - start < ms) requestAnimationFrame(step)
          else {
            const gaps = times.slice(1).map((t, i) => t - times[i])
            const interval = baseInterval || [...gaps].sort((a, b) => a - b)[Math.floor(gaps.length / 2)]
            resolve({ frames: gaps.length, long: gaps.filter((g) => g > interval * 1.5).length, interval })
          }
        }
        requestAnimationFrame(step)
      }),
    { ms, scroll, baseInterval },
  )

try {
  // Atlas: tiles in the document and long frames while scrolling.
  const atlasPanel = await openPanel()
  await atlasPanel.host.emitFromNative('plim-panel-state', state('atlas'), 'panel')
  await atlasPanel.page.locator('.atlas-item').first().waitFor()
  const idle = await longFrames(atlasPanel.page, 3000, false)
  let maxTiles = 0
  const sampler = setInterval(async () => {
    maxTiles = Math.max(maxTiles, await atlasPanel.page.locator('.atlas-item').count().catch(() => 0))
  }, 100)
  const scrolling = await longFrames(atlasPanel.page, 3000, true, idle.interval)
  clearInterval(sampler)
  console.log(`atlas of ${atlas.length}: at most ${maxTiles} tiles in the document while scrolling (${((maxTiles / atlas.length) * 100).toFixed(1)} % of the entries)`)
  console.log(
    `frames over 1.5 intervals: ${scrolling.long} of ${scrolling.frames} scrolling, ${idle.long} of ${idle.frames} idle (interval ${scrolling.interval.toFixed(1)} ms; ratio ${(scrolling.long / Math.max(1, idle.long)).toFixed(2)})`,
  )
  await atlasPanel.context.close()

  // Bag: picture requests when the tab opens.
  const bagPanel = await openPanel()
  const pictures = new Set()
  bagPanel.page.on('request', (request) => {
    if (request.resourceType() === 'image' && request.url().startsWith(standin.origin)) pictures.add(request.url())
  })
  await bagPanel.host.emitFromNative('plim-panel-state', state('bag'), 'panel')
  await bagPanel.page.locator('.atlas-item').first().waitFor()
  await bagPanel.page.waitForTimeout(1500)
  console.log(`bag of ${bag.length}: ${pictures.size} picture requests on opening (${((pictures.size / bag.length) * 100).toFixed(1)} % of the items)`)
  await bagPanel.context.close()

  const full = JSON.stringify(state('bag')).length
  const empty = JSON.stringify(state('bag', false)).length
  console.log(`PanelState with ${bag.length} bag and ${atlas.length} atlas entries: ${full} bytes (${(full / empty).toFixed(1)} × the ${empty} bytes with empty lists)`)
} finally {
  await browser.close()
  await server.close()
  await standin.close()
}
