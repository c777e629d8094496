import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import type { ViteDevServer } from 'vite'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { answerPetStartup, answerPetWindowLayout } from './petPanelBus'
import { DEFAULT_SHORTCUTS } from './rootStartup'
import { startPageServer } from './serve'
import { spawnStandin, standinControl, type StandinProcess } from './standin'
import { MEMBER_BUBBLE_LIMIT } from '../../pet/room/useRoomPets'

// Two users' pet pages (Chromium, fake bridge, real time) in one room of the
// stand-in's room service: what one does shows on the other's desktop.
let browser: Browser
let standin: StandinProcess
let vite: { server: ViteDevServer; baseUrl: string }
const open: BrowserContext[] = []
const pets: PetWindow[] = []

beforeAll(async () => {
  browser = await launchChromium()
  standin = await spawnStandin()
  vite = await startPageServer(`${standin.origin}/`)
})

afterAll(async () => {
  await browser?.close()
  await vite?.server.close()
  await standin?.stop()
})

afterEach(async () => {
  const errors = pets.splice(0).flatMap((pet) => pet.errors)
  for (const context of open.splice(0)) await context.close()
  expect(errors).toEqual([])
  await standinControl(standin.origin, 'reset', {})
})

interface PetWindow {
  host: FakeIpcHost
  page: Page
  context: BrowserContext
  disk: { cumulative: unknown }
  errors: string[]
  /** Every address the page asked for, in order. */
  requests: string[]
}

interface Rect {
  left: number
  top: number
  width: number
  height: number
}

interface Account {
  token: string
  id: number
}

async function logIn(cuid: string): Promise<Account> {
  const accounts = (await standinControl(standin.origin, 'auth-accounts')) as Array<{
    cuid: string
    accessToken: string
    players: Array<{ playerId: number; serverId: string }>
  }>
  const account = accounts.find((a) => a.cuid === cuid)!
  const player = account.players[0] ?? { playerId: 0, serverId: '0' }
  const response = await fetch(`${standin.origin}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ cuid, accessToken: account.accessToken, ...player }),
  })
  const token = (await response.json()).data.token as string
  const me = await (await fetch(`${standin.origin}/api/frontend/user/me`, { headers: { Authorization: `Bearer ${token}` } })).json()
  return { token, id: me.data.id }
}

async function openPet(account: Account): Promise<PetWindow> {
  const context = await browser.newContext()
  open.push(context)
  const host = await createFakeIpcHost(context, vite.baseUrl)
  const disk = { keyPress: 0, cumulative: null as unknown }
  answerPetStartup(host.bus)
  host.bus.handle('open_panel_window', () => null)
  host.bus.handle('set_main_swallow_mouse', () => null)
  host.bus.handle('set_main_hit_region', () => null)
  host.bus.handle('write_app_log', (args) => void (process.env.PET_DEBUG && console.log('[log]', String(args.message))))
  // The window sits at the screen's origin at scale 1: screen points are page points.
  answerPetWindowLayout(context, host.bus)
  host.bus.handle('plugin:window|inner_position', () => ({ x: 0, y: 0 }))
  host.bus.handle('get_app_shortcuts', () => DEFAULT_SHORTCUTS)
  host.bus.handle('load_key_press_count', () => disk.keyPress)
  host.bus.handle('save_key_press_count', (args) => {
    disk.keyPress = args.count as number
    return null
  })
  host.bus.handle('load_cumulative_click_count', () => disk.cumulative ?? { count: 0, cuid: '', environment: '' })
  host.bus.handle('save_cumulative_click_count', (args) => {
    disk.cumulative = args
    return null
  })
  await context.addCookies([
    { name: 'fendral_infoToken', value: account.token, url: vite.baseUrl },
    { name: 'fendral_lastLoginTime', value: String(Math.floor((Date.now() + 6 * 86_400_000) / 1000)), url: vite.baseUrl },
  ])
  await context.addInitScript(() => localStorage.setItem('about_startup_skip', '1'))
  const page = await context.newPage()
  await host.install(page, 'main')
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  const requests: string[] = []
  page.on('request', (request) => void requests.push(request.url()))
  if (process.env.PET_DEBUG) page.on('console', (m) => console.log('[page]', m.type(), m.text()))
  await page.goto(new URL('#/', vite.baseUrl).href)
  await page.locator('.pet-info__count').waitFor()
  const pet = { host, page, context, disk, errors, requests }
  pets.push(pet)
  return pet
}

const poll = <T>(probe: () => T | Promise<T>, timeout = 15_000) => expect.poll(probe, { timeout })

interface StandinRooms {
  rooms: Array<{ room_no: string; members: Array<{ a: number; state: string }> }>
  users: Array<{ id: number; room_no: string; total_click_count: number; connected: boolean }>
}
const rooms = () => standinControl(standin.origin, 'rooms') as Promise<StandinRooms>
const connected = async (id: number) => (await rooms()).users.find((user) => user.id === id)?.connected ?? false
const memberPet = (pet: PetWindow, id: number) => pet.page.locator(`[data-room-plim-id="${id}"]`)
const shownMembers = (pet: PetWindow) => pet.page.locator('.room-plim-shell[data-room-plim-positioned="true"]').evaluateAll((nodes) => nodes.map((n) => n.getAttribute('data-room-plim-id')))
const roomCall = (pet: PetWindow, script: string) => pet.page.evaluate(`(async () => { const room = window.__noluPetRoom; ${script} })()`)
const panelAction = (pet: PetWindow, action: Record<string, unknown>) => pet.host.emitFromNative('plim-panel-action', action, 'main')
const hiddenFlag = (pet: PetWindow, id: number) => memberPet(pet, id).getAttribute('data-room-plim-ui-hidden')
const push = (to: number, event: string, payload: unknown) => standinControl(standin.origin, 'room-push', { to, event, payload })
const bubbleSources = (pet: PetWindow, id: number) =>
  memberPet(pet, id).locator('.room-plim-bubble').evaluateAll((imgs) => imgs.map((img) => (img as HTMLImageElement).src))
const catalogueSize = (pet: PetWindow) =>
  pet.page.evaluate("import('/services/appearanceCatalog/index.ts').then((m) => m.appearanceAssetCatalog.value.size)") as Promise<number>

/** Gives the account these emotes and wears them with the first skin. */
async function wearEmotes(cuid: string, token: string, emotes: number[]): Promise<void> {
  await standinControl(standin.origin, 'bag', { cuid, items: [1501001, ...emotes].map((asset_id) => ({ asset_id, quantity: 1 })) })
  const worn = await fetch(`${standin.origin}/api/frontend/user/me/appearance`, {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ character_asset_id: 1501001, accessory_asset_id: 0, emote_asset_ids: emotes }),
  })
  expect((await worn.json()).code).toBe(0)
}

/** Ann creates a room from her page, Bob joins it from his; both pages show the other's pet. */
async function twoInARoom(bobEmotes: number[] = []) {
  const ann = await logIn('cuid-ann')
  const bob = await logIn('cuid-bob')
  if (bobEmotes.length > 0) await wearEmotes('cuid-bob', bob.token, bobEmotes)
  const annPet = await openPet(ann)
  const bobPet = await openPet(bob)
  await poll(() => connected(ann.id)).toBe(true)
  await poll(() => connected(bob.id)).toBe(true)
  // The panel's room tab drives the room: its actions reach the pet page on the bus.
  await poll(() => roomCall(annPet, 'return room.canCreateRoom.value')).toBe(true)
  await panelAction(annPet, { type: 'create-room' })
  await poll(async () => (await rooms()).rooms.length).toBe(1)
  const room = (await rooms()).rooms[0]!.room_no
  await poll(() => roomCall(annPet, 'return [room.roomMode.value, room.currentRoomId.value]')).toEqual(['owner', room])
  await poll(() => roomCall(bobPet, 'return room.canJoinRoom.value')).toBe(true)
  await panelAction(bobPet, { type: 'set-room-id-input', value: room })
  await panelAction(bobPet, { type: 'join-room' })
  await poll(() => roomCall(bobPet, 'return room.roomMode.value')).toBe('member')
  await poll(() => shownMembers(annPet)).toEqual([String(bob.id)])
  await poll(() => shownMembers(bobPet)).toEqual([String(ann.id)])
  return { ann, bob, annPet, bobPet, room }
}

describe('rooms on the pet page', { timeout: 120_000 }, () => {
  it("shows a member's pet that taps, emotes, changes its look, hides when offline and goes when it leaves", async () => {
    const { ann, bob, annPet, bobPet } = await twoInARoom()
    expect(await memberPet(annPet, bob.id).locator('.room-plim-name').textContent()).toBe('Bob')

    await bobPet.host.emitFromNative('mouse-button', { button: 'right', action: 'press' }, 'main')
    await poll(() => memberPet(annPet, bob.id).locator('.room-plim--shown').evaluateAll((imgs) => imgs.some((img) => /_body_2/.test((img as HTMLImageElement).src)))).toBe(true)

    await push(ann.id, 'ru', { u: bob.id, e: 'emote_happy.png' })
    await poll(() => memberPet(annPet, bob.id).locator('.room-plim-bubble').count()).toBe(1)
    if (process.env.PET_SHOT) await annPet.page.screenshot({ path: process.env.PET_SHOT })

    await push(ann.id, 'rc', { a: bob.id, b: 1502001, c: 2001 })
    await poll(() => memberPet(annPet, bob.id).locator('img').evaluateAll((imgs) => imgs.map((img) => (img as HTMLImageElement).src).join(' '))).toMatch(/role_1502_1001.*accessory_1001|accessory_1000/)

    await push(ann.id, 'ro', { a: bob.id })
    await poll(() => memberPet(annPet, bob.id).count()).toBe(0)
    await push(ann.id, 'rc', { o: 1, a: bob.id })
    await poll(() => shownMembers(annPet)).toEqual([String(bob.id)])

    // The panel hides a member's pet and shows it again; only-show-self hides every member's.
    await panelAction(annPet, { type: 'toggle-room-member', memberId: bob.id })
    await poll(() => hiddenFlag(annPet, bob.id)).toBe('true')
    await panelAction(annPet, { type: 'toggle-room-member', memberId: bob.id })
    await poll(() => hiddenFlag(annPet, bob.id)).toBe('false')
    await panelAction(annPet, { type: 'set-only-show-self', value: true })
    await poll(() => hiddenFlag(annPet, bob.id)).toBe('true')
    await panelAction(annPet, { type: 'toggle-room-member', memberId: bob.id })
    await panelAction(annPet, { type: 'set-only-show-self', value: false })
    await poll(() => hiddenFlag(annPet, bob.id)).toBe('false')

    await panelAction(bobPet, { type: 'leave-room' })
    await poll(() => roomCall(annPet, 'return room.participants.value')).toEqual([String(ann.id)])
    expect(await memberPet(annPet, bob.id).count()).toBe(0)
  })

  it('opens the emote fan with a click on the own pet and sends the chosen emote to the room', async () => {
    const { bob, annPet, bobPet } = await twoInARoom([3001, 3002, 3003])
    const native = (event: string, payload: unknown) => bobPet.host.emitFromNative(event, payload, 'main')
    /** A left click at the centre of the element, as the native hook reports it. */
    const clickAt = async (selector: string) => {
      const box = (await bobPet.page.locator(selector).boundingBox())!
      const at = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) }
      await native('mouse-move', at)
      await native('mouse-button', { button: 'left', action: 'press', ...at })
      await native('mouse-button', { button: 'left', action: 'release', ...at })
    }
    const dots = bobPet.page.locator('.emotion-menu--open .emotion-dot')
    const second = bobPet.page.locator('.emotion-dot-slot--2 .emotion-dot')
    // The input regions last sent to the window: a resting fan's buttons must take the pointer.
    const takesPointerAt = (x: number, y: number) => {
      const sent = bobPet.host.bus.callsTo('set_main_hit_region').map((c) => (c.args as { payload: { updateNativeInput: boolean; inputRegions: Rect[] } }).payload)
      const regions = sent.filter((p) => p.updateNativeInput).at(-1)?.inputRegions ?? []
      return regions.some((r) => r.left <= x && x <= r.left + r.width && r.top <= y && y <= r.top + r.height)
    }
    await clickAt('.plim-mainbox')
    await poll(() => dots.count()).toBe(3)
    // The buttons spring into their slots: wait until the second one rests.
    await poll(async () => {
      const before = JSON.stringify(await second.boundingBox())
      await bobPet.page.waitForTimeout(150)
      return before === JSON.stringify(await second.boundingBox())
    }).toBe(true)
    const dot = (await second.boundingBox())!
    await poll(() => takesPointerAt(dot.x + dot.width / 2, dot.y + dot.height / 2)).toBe(true)
    if (process.env.PET_SHOT) await bobPet.page.screenshot({ path: process.env.PET_SHOT.replace(/\.png$/, '-fan.png') })
    await clickAt('.emotion-dot-slot--2 .emotion-dot')
    await poll(() => bobPet.page.locator('.local-emotion-bubble').count()).toBe(1)
    if (process.env.PET_SHOT) await bobPet.page.screenshot({ path: process.env.PET_SHOT.replace(/\.png$/, '-bubble.png') })
    expect(await bobPet.page.locator('.local-emotion-bubble').getAttribute('src')).toMatch(/emote_happy/)
    await poll(() => memberPet(annPet, bob.id).locator('.room-plim-bubble').count()).toBe(1)
    expect(await memberPet(annPet, bob.id).locator('.room-plim-bubble').getAttribute('src')).toMatch(/emote_happy/)
    // The bubble goes when its animation ends; the fan stays open for the next one.
    await poll(() => bobPet.page.locator('.local-emotion-bubble').count()).toBe(0)
    expect(await dots.count()).toBe(3)
    await clickAt('.plim-mainbox')
    await poll(() => bobPet.page.locator('.emotion-menu').count()).toBe(0)
    await poll(() => takesPointerAt(dot.x + dot.width / 2, dot.y + dot.height / 2)).toBe(false)
    // Game mode closes an open fan.
    await clickAt('.plim-mainbox')
    await poll(() => dots.count()).toBe(3)
    await native('app-shortcut', 'gameMode')
    await poll(() => bobPet.page.locator('.emotion-menu').count()).toBe(0)
  })

  it("drags a member's pet with the native pointer, not the own pet", async () => {
    const { bob, annPet } = await twoInARoom()
    const member = memberPet(annPet, bob.id)
    const before = (await member.boundingBox())!
    const ownBefore = await annPet.page.locator('.pet-dock').getAttribute('style')
    const width = await annPet.page.evaluate(() => window.innerWidth)
    // Towards the middle of the screen, so that no edge stops the pet.
    const step = before.x > width / 2 ? -100 : 100
    const at = { x: Math.round(before.x + before.width / 2), y: Math.round(before.y + before.height / 2), memberId: bob.id }
    const native = (event: string, payload: unknown) => annPet.host.emitFromNative(event, payload, 'main')
    await native('mouse-move', at)
    await native('mouse-button', { button: 'left', action: 'press', ...at })
    await native('mouse-move', { ...at, x: at.x + step / 2 })
    await native('mouse-move', { ...at, x: at.x + step })
    await native('mouse-button', { button: 'left', action: 'release', ...at, x: at.x + step })
    await poll(async () => Math.round((await member.boundingBox())!.x - before.x)).toBe(step)
    expect(await annPet.page.locator('.pet-dock').getAttribute('style')).toBe(ownBefore)
    expect(annPet.errors).toEqual([])
  })

  it("with the panel open, a member's pet dragged while keys are typed sends one panel state, at the drop", async () => {
    const { bob, annPet } = await twoInARoom()
    const sent = (events: string[]) => annPet.host.bus.callsTo('plugin:event|emit').filter((c) => events.includes(c.args.event as string))
    const states = () => sent(['plim-panel-state']).map((c) => c.args.payload as { localClickCount: number })
    // Whatever reaches the panel: whole states, their count figures, the room's patches.
    const toPanel = () => sent(['plim-panel-state', 'plim-panel-counts', 'plim-panel-room-members-patch']).length
    await annPet.host.emitFromNative('dock-open-panel', 'room', 'main')
    await poll(() => states().length).toBeGreaterThan(0)
    const member = memberPet(annPet, bob.id)
    const box = (await member.boundingBox())!
    const at = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2), memberId: bob.id }
    const native = (event: string, payload: unknown) => annPet.host.emitFromNative(event, payload, 'main')
    const clicks = states().at(-1)!.localClickCount
    const shown = Number(await annPet.page.locator('.pet-info__count').textContent())
    await native('mouse-move', at)
    await native('mouse-button', { button: 'left', action: 'press', ...at })
    await poll(() => annPet.page.locator('.pet-info__count').textContent()).toBe(String(shown + 1))
    const before = states().length
    const sentBefore = toPanel()
    const frame = () => annPet.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))))
    for (let key = 0; key < 5; key += 1) {
      await native('key-press', `Key${key}`)
      await native('key-release', `Key${key}`)
      await native('mouse-move', { ...at, x: at.x + (key + 1) * 10 })
      await frame()
    }
    // Each typed key changed the count: the page had every reason to push, and held it back,
    // the small count update of every frame included.
    await poll(() => annPet.page.locator('.pet-info__count').textContent()).toBe(String(shown + 6))
    await frame()
    expect(toPanel()).toBe(sentBefore)
    await native('mouse-button', { button: 'left', action: 'release', ...at, x: at.x + 50 })
    await poll(() => states().length).toBe(before + 1)
    expect(states().at(-1)!.localClickCount).toBe(clicks + 6)
    await frame()
    expect(states().length).toBe(before + 1)
  })

  it("members' pets follow the drag lock, the hover fade and the size changed at run time", async () => {
    const { bob, annPet } = await twoInARoom()
    const member = memberPet(annPet, bob.id)
    const native = (event: string, payload: unknown) => annPet.host.emitFromNative(event, payload, 'main')
    const left = () => member.evaluate((element) => (element as HTMLElement).style.left)
    const dragBy = async (dx: number) => {
      const box = (await member.boundingBox())!
      const at = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2), memberId: bob.id }
      await native('mouse-move', at)
      await native('mouse-button', { button: 'left', action: 'press', ...at })
      await native('mouse-move', { ...at, x: at.x + dx / 2 })
      await native('mouse-move', { ...at, x: at.x + dx })
      await native('mouse-button', { button: 'left', action: 'release', ...at, x: at.x + dx })
    }
    const width = await annPet.page.evaluate(() => window.innerWidth)

    await native('plim-settings-passthrough', { enabled: true })
    const before = await left()
    await dragBy(-100)
    await annPet.page.waitForTimeout(500)
    expect(await left()).toBe(before)
    await native('plim-settings-passthrough', { enabled: false })

    const faded = () => member.evaluate((element) => element.classList.contains('room-plim-shell--hover-auto-hidden'))
    await native('plim-settings-hover-auto-hide', { enabled: true })
    const box = (await member.boundingBox())!
    await native('mouse-move', { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2), memberId: bob.id })
    await poll(faded).toBe(true)
    // Turned off, the fade goes at once, without another pointer move.
    await native('plim-settings-hover-auto-hide', { enabled: false })
    await poll(faded).toBe(false)

    // At 150 % a pet dragged past the right edge stops where its scaled box meets it.
    await native('plim-settings-pet-scale', { petScale: 150 })
    await poll(() => annPet.page.evaluate(() => document.documentElement.style.getPropertyValue('--pet-scale'))).toBe('1.5')
    await dragBy(width)
    await poll(left).toBe(`${width - 250}px`)
  })

  it("settles the click report with the stand-in's total and the saved count", async () => {
    const { ann, annPet } = await twoInARoom()
    for (let k = 0; k < 5; k += 1) await annPet.host.emitFromNative('mouse-button', { button: 'right', action: 'press' }, 'main')
    await annPet.host.emitFromNative('plim-flush-clicks-before-logout', { requestId: 'flush-1' }, 'main')
    await poll(async () => (await rooms()).users.find((user) => user.id === ann.id)?.total_click_count).toBe(5)
    await poll(() => annPet.disk.cumulative).toMatchObject({ count: 5, cuid: 'cuid-ann' })
    await poll(() => annPet.page.locator('.pet-info__count').textContent()).toBe('5')
  })

  it('comes back into the room after an outage', async () => {
    const { ann, annPet, room } = await twoInARoom()
    await standinControl(standin.origin, 'room-outage', { ms: 500 })
    await poll(() => connected(ann.id), 30_000).toBe(false)
    await poll(() => connected(ann.id), 30_000).toBe(true)
    const state = async () => (await rooms()).rooms.find((entry) => entry.room_no === room)?.members.find((member) => member.a === ann.id)?.state
    await poll(state, 30_000).toBe('online')
    expect(await roomCall(annPet, 'return room.roomMode.value')).toBe('owner')
  })

  it('takes no more members and no longer nicknames from pushes than a room holds, and says so once', async () => {
    const { ann, annPet } = await twoInARoom()
    for (let k = 0; k < 120; k += 1) await push(ann.id, 'rj', { a: 5000 + k, n: 'N'.repeat(300), b: 1501001 })
    await push(ann.id, 'rc', { a: Array.from({ length: 1000 }, (_, k) => 6000 + k).join('|') })
    await poll(() => roomCall(annPet, 'return room.roomMembers.value.length')).toBe(100)
    await poll(() => memberPet(annPet, 5000).locator('.room-plim-name').textContent()).toBe('N'.repeat(64))
    expect(await roomCall(annPet, 'return room.participants.value.length')).toBe(100)
    const capped = annPet.host.bus.callsTo('write_app_log').map((c) => String(c.args.message)).filter((line) => line.startsWith('[ROOM] event=push_capped'))
    expect(capped).toEqual(['[ROOM] event=push_capped message_type="rj" limit=100', '[ROOM] event=push_capped message_type="rc" limit=100'])
    expect(annPet.errors).toEqual([])
  })

  it("stays responsive through a flood of one member's emotes, with few of its bubbles and the others' still shown", async () => {
    const { ann, bob, annPet } = await twoInARoom()
    const cleo = 4242
    await push(ann.id, 'rj', { a: cleo, n: 'Cleo', b: 1502001 })
    await poll(() => memberPet(annPet, cleo).getAttribute('data-room-plim-positioned')).toBe('true')
    // Watches the page from inside: the longest gap between timer ticks, the
    // most bubbles of each member at once and every picture a bubble asked for.
    await annPet.page.evaluate(
      ({ bob, cleo }) => {
        const probe = { longestGapMs: 0, mostBob: 0, mostCleo: 0, sources: [] as string[] }
        let last = performance.now()
        setInterval(() => {
          const now = performance.now()
          probe.longestGapMs = Math.max(probe.longestGapMs, now - last)
          last = now
        }, 20)
        const bubbles = (id: number) => document.querySelectorAll<HTMLImageElement>(`[data-room-plim-id="${id}"] .room-plim-bubble`)
        new MutationObserver((records) => {
          probe.mostBob = Math.max(probe.mostBob, bubbles(bob).length)
          probe.mostCleo = Math.max(probe.mostCleo, bubbles(cleo).length)
          for (const record of records) for (const node of record.addedNodes) if (node instanceof HTMLImageElement && node.matches('.room-plim-bubble')) probe.sources.push(node.src)
        }).observe(document.body, { childList: true, subtree: true })
        ;(window as unknown as { __flood: typeof probe }).__flood = probe
      },
      { bob: bob.id, cleo },
    )
    // 2000 emotes of Bob in three seconds, every other one a name the catalogue
    // has never heard of (shown by its name's picture all the same); now and then one of Cleo's.
    const payloads: Array<{ u: number; e: unknown }> = []
    for (let k = 0; k < 2000; k += 1) {
      payloads.push({ u: bob.id, e: k % 2 === 0 ? `emote_flood_${k}` : 3001 + (k % 9) })
      if (k % 100 === 50) payloads.push({ u: cleo, e: 'emote_happy.png' })
    }
    const flood = standinControl(standin.origin, 'room-push', { to: ann.id, event: 'ru', payloads, spreadMs: 3000 })
    let slowestAnswerMs = 0
    let sent = false
    void flood.then(() => (sent = true))
    while (!sent) {
      const asked = performance.now()
      await annPet.page.evaluate(() => document.querySelectorAll('.room-plim-bubble').length)
      slowestAnswerMs = Math.max(slowestAnswerMs, performance.now() - asked)
      await new Promise((resolve) => setTimeout(resolve, 50))
    }
    expect((await flood).delivered).toBe(payloads.length)
    // The last pushes are on their way: the page has taken them once the bubbles are gone.
    await poll(() => annPet.page.locator('.room-plim-bubble').count(), 60_000).toBe(0)
    const probe = await annPet.page.evaluate(() => (window as unknown as { __flood: { longestGapMs: number; mostBob: number; mostCleo: number; sources: string[] } }).__flood)
    if (process.env.PET_DEBUG) console.log('flood', { slowestAnswerMs, ...probe, sources: probe.sources.length })
    expect(slowestAnswerMs).toBeLessThan(400)
    expect(probe.longestGapMs).toBeLessThan(400)
    expect(probe.mostBob).toBeGreaterThan(0)
    expect(probe.mostBob).toBeLessThanOrEqual(MEMBER_BUBBLE_LIMIT)
    expect(probe.mostCleo).toBeGreaterThan(0)
    expect(probe.sources.filter((src) => !new URL(src).pathname.startsWith('/emote/emote_'))).toEqual([])
    expect(annPet.errors).toEqual([])
  })

  it("with a catalogue that lists nothing, shows a member's emote only by a plain name and asks the asset host for no other path", async () => {
    // The catalogue lists nothing: the pets draw from the asset host by file names, as before any catalogue.
    await standinControl(standin.origin, 'appearance', { mode: 'empty' })
    const { ann, bob, annPet } = await twoInARoom()
    await poll(async () => ((await standinControl(standin.origin, 'appearance')) as { downloads: number }).downloads).toBeGreaterThan(0)
    expect(await catalogueSize(annPet)).toBe(0)
    const long = `emote_${'x'.repeat(100_000)}`
    await push(ann.id, 'ru', { u: bob.id, e: 'emote/../../x' })
    await push(ann.id, 'ru', { u: bob.id, e: long })
    // A plain name last: once its picture is asked for, the page has taken the pushes before it.
    await push(ann.id, 'ru', { u: bob.id, e: 'emote_happy' })
    const happy = `${standin.origin}/emote/emote_happy.png`
    await poll(() => annPet.requests.some((url) => url.startsWith(`${happy}?`))).toBe(true)
    const strays = annPet.requests.filter((url) => new URL(url).pathname === '/x.png' || url.includes('x'.repeat(1000)))
    expect(strays.map((url) => url.slice(0, 120))).toEqual([])
    expect(await bubbleSources(annPet, bob.id)).toEqual([expect.stringMatching(/\/emote\/emote_happy\.png\?t=\d+$/)])
    expect(await catalogueSize(annPet)).toBe(0)
  })

  it("shows a member's emote that the loaded catalogue does not list by the picture of its name", async () => {
    const { ann, bob, annPet } = await twoInARoom()
    await poll(() => catalogueSize(annPet)).toBeGreaterThan(0)
    await push(ann.id, 'ru', { u: bob.id, e: 'emote_unlisted_wave.png' })
    await poll(() => bubbleSources(annPet, bob.id)).toEqual([expect.stringMatching(/\/emote\/emote_unlisted_wave\.png\?t=\d+$/)])
    expect(new URL((await bubbleSources(annPet, bob.id))[0]!).origin).toBe(standin.origin)
  })

  it('still shows a joining pet after malformed pushes', async () => {
    const { ann, annPet } = await twoInARoom()
    for (const [event, payload] of [
      ['rj', 'x'],
      ['rj', { a: '5' }],
      ['rl', {}],
      ['ro', null],
      ['rc', 5],
      ['ru', { u: 1 }],
      ['rd', { d: 'junk' }],
      ['rs', { r: '424242' }],
      ['zz', {}],
    ] as const) {
      await push(ann.id, event, payload)
    }
    await push(ann.id, 'rj', { a: 999, n: '<img src=x onerror=alert(1)>', b: 1501001 })
    await poll(() => memberPet(annPet, 999).getAttribute('data-room-plim-positioned')).toBe('true')
    expect(await memberPet(annPet, 999).locator('.room-plim-name').textContent()).toBe('<img src=x onerror=alert(1)>')
    expect(await roomCall(annPet, 'return room.roomMode.value')).toBe('owner')
  })
})
