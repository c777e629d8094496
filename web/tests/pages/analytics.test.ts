import { describe, expect, inject, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { answerRootStartup } from './rootStartup'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { standinControl } from './standin'

// Analytics in real pages against the stand-in's collector.
const WINDOWS: Array<[string, string]> = [
  ['main', '#/'],
  ['panel', '#/panel'],
  ['login', '#/login'],
  ['update', '#/update'],
  ['toast', '#/toast'],
  ['oss-notice', '#/oss-notice'],
  ['about', '#/about'],
]
// Puts the page's tracking module on the page as `trackingModule` (a string, so the test runner leaves the import alone).
const EXPOSE_TRACKING = "import('/analytics/tracking.ts').then((m) => { window.trackingModule = m })"

interface Accepted {
  item: { '#distinct_id': string; '#event_name': string; properties: Record<string, unknown> }
  via: string
}
interface CollectorState {
  accepted: Accepted[]
  rejected: number
  rejections: string[]
}

const standin = () => inject('standinOrigin')
const collector = () => standinControl(standin(), 'collector') as Promise<CollectorState>
const { newContext } = useBrowserPerFile()
// These tests load whole pages of the program, seven at once in one of them: on two busy
// cores a page's first load alone can take half a minute, so every wait is bounded generously.
const PAGE_LOAD_MS = 120_000


async function newDesktop(): Promise<{ context: BrowserContext; host: FakeIpcHost }> {
  const context = await newContext()
  context.setDefaultNavigationTimeout(PAGE_LOAD_MS)
  context.setDefaultTimeout(PAGE_LOAD_MS)
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  answerRootStartup(host.bus)
  host.bus.handle('get_track_os_info', () => ({ os: 'Linux', osVersion: '6.1.0' }))
  host.bus.handle('plugin:app|version', () => '0.1.0')
  return { context, host }
}

// Runs in the page before its scripts: the moment the shell publishes the
// analytics instance, the page marks its events as this run's (other test files
// send to the same collector meanwhile) and tracks its first event, as early as any page could.
function trackAtPublication(run: string): void {
  let instance: unknown
  Object.defineProperty(window, 'fendraldata', {
    configurable: true,
    get: () => instance,
    set(value: {
      setSuperProperties(properties: Record<string, unknown>): void
      track(name: string, properties: Record<string, unknown>): void
    }) {
      instance = value
      value.setSuperProperties({ test_run: run })
      value.track('page_start', { page: location.hash })
    },
  })
}

// Holds every page's copy of one module of the analytics library until all
// `count` pages have asked for it, so that they start their analytics at the same moment.
async function startTogether(context: BrowserContext, count: number): Promise<void> {
  const waiting: Array<() => Promise<void>> = []
  await context.route(/\/analytics\/fendraldata\/uuid\.ts/, async (route) => {
    waiting.push(() => route.continue())
    if (waiting.length === count) await Promise.all(waiting.map((release) => release()))
  })
}

describe('device id', () => {
  it('seven windows starting together on an empty origin send with one device id', async () => {
    const { context, host } = await newDesktop()
    // The pages settle the id in the origin's claim database, each giving up after a time limit. Creating that
    // empty database first keeps the race about the claim, not about how fast a loaded machine makes it.
    const blank = await context.newPage()
    await blank.goto(new URL('tests/pages/blank.html', inject('baseUrl')).href)
    await blank.evaluate(
      () =>
        new Promise<void>((resolve, reject) => {
          const request = indexedDB.open('fendraldata-identity', 1)
          request.onupgradeneeded = () => request.result.createObjectStore('claims')
          request.onsuccess = () => (request.result.close(), resolve())
          request.onerror = () => reject(request.error)
        }),
    )
    await blank.close()
    const run = `run-${Date.now()}-${Math.random()}`
    await context.addInitScript(trackAtPublication, run)
    await startTogether(context, WINDOWS.length)
    const pages = await Promise.all(WINDOWS.map(([label, route]) => host.openWindow(label, route)))
    const ours = async () => (await collector()).accepted.filter((a) => a.item.properties.test_run === run)
    // The pet page also reports its own start; every event of this run counts for the device id.
    const starts = async () => (await ours()).filter((a) => a.item['#event_name'] === 'page_start').length
    await expect.poll(starts, { timeout: 60_000 }).toBe(7)
    const state = await collector()
    expect(state.rejected).toBe(0)
    const accepted = await ours()
    const ids = new Set(accepted.flatMap(({ item }) => [item['#distinct_id'], item.properties['#device_id']]))
    expect(ids.size).toBe(1)
    const inPages = await Promise.all(pages.map((page) => page.evaluate(() => window.fendraldata!.getDeviceId())))
    expect(new Set(inPages)).toEqual(ids)
    const stored = await pages[0]!.evaluate(() => JSON.parse(localStorage.getItem('FendralDataJSSDK_cross') ?? '{}').device_id)
    expect(ids.has(stored)).toBe(true)
  }, 3 * PAGE_LOAD_MS)
})

describe('collector that never answers', () => {
  it('the image callback runs once, at 3000 ms, and the page goes on', async () => {
    await standinControl(standin(), 'collector/fault', { silent: true })
    const { context, host } = await newDesktop()
    await context.clock.install({ time: Date.UTC(2025, 5, 1) })
    await context.clock.pauseAt(Date.UTC(2025, 5, 1, 0, 0, 1))
    const page = await host.openWindow('panel', '#/panel')
    const errors: string[] = []
    page.on('pageerror', (error) => errors.push(error.message))
    await page.waitForFunction(() => window.fendraldata?.getDeviceId() !== '')
    await page.evaluate(() => {
      const calls: number[] = []
      ;(window as unknown as { calls: number[] }).calls = calls
      const start = Date.now()
      window.fendraldata!.track('silent_probe', {}, undefined, () => calls.push(Date.now() - start))
    })
    await expect.poll(async () => (await standinControl(standin(), 'requests') as Array<{ path: string }>).filter((r) => r.path === '/sync_js').length).toBeGreaterThan(0)
    const calls = () => page.evaluate(() => (window as unknown as { calls: number[] }).calls)
    await page.clock.runFor(2999)
    expect(await calls()).toEqual([])
    await page.clock.runFor(1)
    expect(await calls()).toEqual([3000])
    await page.clock.runFor(10_000)
    expect(await calls()).toEqual([3000])
    expect(errors).toEqual([])
  }, PAGE_LOAD_MS)
})

describe('privacy', () => {
  const SECRETS = ['tok-SECRET-0451', 'typed words 7731', 'ScrollLock', 'cookie-value-99']

  async function runEveryReport(page: Page) {
    await page.evaluate(EXPOSE_TRACKING)
    await page.evaluate(async () => {
      const t = (window as unknown as { trackingModule: Record<string, (...args: unknown[]) => unknown> }).trackingModule
      const item = { itemId: 4012, itemRarity: 'epic', itemType: 'emote_atlas' }
      await t.initTrackCommonProps!()
      await t.reportAppOpen!()
      t.reportAppOpenSucc!()
      await t.reportAppExit!()
      t.reportLogOut!()
      t.reportHeartbeat!({ characterItemId: 1501, accessoryItemId: 0, stickerItemIds: [3], totalClicks: 30, roomId: 'R7', roomMemberCount: 2, isActive: false })
      for (const name of ['Install', 'Uninstall']) {
        await t[`report${name}Open`]!()
        await t[`report${name}Click`]!()
        await t[`report${name}Begin`]!()
        await t[`report${name}Complete`]!()
        await t[`report${name}Fail`]!(`${name.toLowerCase()}_failed`)
      }
      t.reportFendralLoginClick!()
      t.reportUidLoginClick!()
      t.reportUidLoginVerification!()
      t.reportLoginSuccByMethod!()
      t.markTrackLoginMethod!('uid')
      t.reportLoginSuccByMethod!()
      t.reportNoCharacter!()
      t.reportFendralServerSelect!('301')
      t.reportRewardClaim!()
      t.reportRewardClaimSucc!(item)
      t.reportRewardClaimFail!('click_not_enough')
      for (const mode of ['same_level', 'level_up']) {
        t.reportSynthesisMergeClick!(mode)
        t.reportSynthesisMergeSucc!(mode, item)
        t.reportSynthesisMergeFail!(mode, 'api_error')
      }
      t.reportCreateRoomClick!()
      t.reportJoinRoomClick!()
      t.reportLeaveRoomClick!('R7')
      t.reportCreateRoomSucc!('R7')
      t.reportJoinRoomSucc!('R7')
      t.reportLeaveRoomSucc!('R7')
      t.reportCreateRoomFail!('websocket_error')
      t.reportJoinRoomFail!('room_id_required')
      t.reportLeaveRoomFail!('api_error')
      for (const kind of ['backpack', 'collection']) for (let tab = 0; tab < 4; tab++) t.reportBagAtlasMenuClick!(kind, tab)
      t.reportRedeemCodeClick!()
      t.reportRedeemCodeSucc!(' GIFT-2025 ')
      t.reportRedeemCodeFail!('code_required')
      t.reportAppUpdateCheck!()
      t.reportAppUpdateCheckSucc!()
      t.reportAppUpdateCheckFail!('check_failed')
      t.reportAppUpdate!()
      t.reportAppUpdateBegin!()
      await t.flushTrackBeforeCriticalExit!(() => t.reportAppUpdateComplete!(), 0)
      t.reportAppUpdateFail!('install_timeout')
      t.reportAppUpdateManualDownload!()
      for (const name of ['drag_disable', 'hover_transparent', 'always_show_reward', 'game_mode', 'show_icon', 'app_open_on_system_start'])
        t.reportSettingToggle!(name, true)
      t.reportChooseCharacter!(item)
      t.reportChooseItem!(item)
      t.reportChooseSticker!(item)
      t.reportSendSticker!(item)
      t.reportNewSkuInventory!((t.buildNewSkuInventoryCounts as (bag: unknown[]) => unknown)([{ asset_type: 'emote', rarity: 'epic', quantity: 2 }]))
    })
  }

  it('every report operation sends its event; no record holds a key name, typed text, token or cookie value', async () => {
    const { host } = await newDesktop()
    const main = await host.openWindow('main', '#/')
    await main.evaluate(([token, typed, , cookieValue]) => {
      document.cookie = `fendral_infoToken=${token}; path=/`
      document.cookie = `fendral_lastLoginTime=${cookieValue}; path=/`
      localStorage.setItem('__FzSDK_USER_TOKEN__', token!)
      const input = document.createElement('input')
      document.body.append(input)
      input.focus()
      ;(window as unknown as { typedInto: HTMLInputElement }).typedInto = input
      void typed
    }, SECRETS)
    await main.keyboard.type(SECRETS[1]!)
    await host.emitFromNative('key-press', SECRETS[2], 'main')
    await host.emitFromNative('key-release', SECRETS[2], 'main')
    await runEveryReport(main)
    const panel = await host.openWindow('panel', '#/panel')
    await panel.evaluate(EXPOSE_TRACKING)
    await panel.evaluate(() => {
      const t = (window as unknown as { trackingModule: Record<string, (code: string) => void> }).trackingModule
      t.reportAppOpenFail!('boot_snapshot_failed')
    })

    await expect.poll(async () => new Set((await collector()).accepted.map((a) => a.item['#event_name'])).size, { timeout: 60_000 }).toBe(71)
    const state = await collector()
    expect(state.rejections).toEqual([])
    const text = JSON.stringify(state.accepted)
    for (const secret of SECRETS) expect(text).not.toContain(secret)
    for (const { item } of state.accepted) {
      for (const value of Object.values(item.properties).slice(13)) expect(typeof value).toBe('string')
    }
    // The pet page's own heartbeat run sends one too.
    const heartbeats = state.accepted.filter((a) => a.item['#event_name'] === 'heartbeat').map((a) => a.item.properties)
    expect(heartbeats).toContainEqual(
      expect.objectContaining({ total_clicks: '30', is_active: '0', os: 'Linux', os_version: '6.1.0', app_version: '0.1.0' }),
    )
  }, 3 * PAGE_LOAD_MS)
})
