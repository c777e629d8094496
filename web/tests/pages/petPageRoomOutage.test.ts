import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { answerPetStartup, answerPetWindowLayout } from './petPanelBus'
import { DEFAULT_SHORTCUTS } from './rootStartup'
import { standinCall, standinControl, standinLogInBob } from './standin'

// A room outage seen from one user's pet page (Chromium, fake bridge, the
// stand-in's room service): the page's clock is moved on by hand, so the
// backoff's half minute takes a few seconds; the stand-in's outage is ended
// when the page's clock says it is over.
const { newContext } = useBrowserPerFile()
const standin = () => inject('standinOrigin')
const baseUrl = () => inject('baseUrl')

interface PetWindow {
  host: FakeIpcHost
  page: Page
  requests: string[]
  errors: string[]
}

async function openPet(token: string): Promise<PetWindow> {
  const context = await newContext()
  const host = await createFakeIpcHost(context, baseUrl())
  answerPetStartup(host.bus)
  answerPetWindowLayout(context, host.bus)
  host.bus.handle('plugin:window|inner_position', () => ({ x: 0, y: 0 }))
  host.bus.handle('get_app_shortcuts', () => DEFAULT_SHORTCUTS)
  host.bus.handle('set_main_hit_region', () => null)
  host.bus.handle('set_main_swallow_mouse', () => null)
  host.bus.handle('load_key_press_count', () => 0)
  host.bus.handle('save_key_press_count', () => null)
  host.bus.handle('load_cumulative_click_count', () => ({ count: 0, cuid: '', environment: '' }))
  host.bus.handle('save_cumulative_click_count', () => null)
  await context.clock.install({ time: Date.now() })
  await context.addCookies([
    { name: 'fendral_infoToken', value: token, url: baseUrl() },
    { name: 'fendral_lastLoginTime', value: String(Math.floor((Date.now() + 6 * 86_400_000) / 1000)), url: baseUrl() },
  ])
  await context.addInitScript(() => localStorage.setItem('about_startup_skip', '1'))
  const page = await context.newPage()
  await host.install(page, 'main')
  const requests: string[] = []
  page.on('request', (request) => {
    const url = new URL(request.url())
    if (url.origin === standin()) requests.push(`${request.method()} ${url.pathname}`)
  })
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  if (process.env.PET_DEBUG) page.on('console', (m) => console.log('[page]', m.type(), m.text()))
  await page.goto(new URL('#/', baseUrl()).href)
  await page.locator('.pet-info__count').waitFor()
  return { host, page, requests, errors }
}

const poll = <T>(probe: () => T | Promise<T>, timeout = 15_000) => expect.poll(probe, { timeout })
const connected = async (id: number) =>
  ((await standinControl(standin(), 'rooms')) as { users: Array<{ id: number; connected: boolean }> }).users.find((user) => user.id === id)?.connected ?? false

describe('a room outage on the pet page', { timeout: 120_000 }, () => {
  it('is back in its room after a 30 s outage, each failed attempt resuming the session that schedules the next one', async () => {
    const token = await standinLogInBob(standin())
    const bob = (await standinCall(standin(), '/api/frontend/user/me', undefined, token)).json.data.id as number
    const room = String((await standinCall(standin(), '/api/frontend/rooms', {}, token)).json.data.room_no)
    const pet = await openPet(token)
    const roomState = () => pet.page.evaluate('[window.__noluPetRoom.roomMode.value, window.__noluPetRoom.currentRoomId.value]')
    await poll(roomState).toEqual(['owner', room])
    const lines = () => pet.host.bus.callsTo('write_app_log').map((c) => String(c.args.message)).filter((line) => line.startsWith('[SOCKET] event='))
    const userReads = () => pet.requests.filter((r) => r === 'GET /api/frontend/user/me').length
    const readsBefore = userReads()

    // From here on the page's timers run only as the test moves its clock on.
    const pageNow = () => pet.page.evaluate(() => Date.now())
    await pet.page.clock.pauseAt((await pageNow()) + 1000)
    const stepUntil = async (done: () => boolean | Promise<boolean>, limitMs: number) => {
      const end = (await pageNow()) + limitMs
      while (!(await done())) {
        if ((await pageNow()) >= end) throw new Error(`not within ${limitMs} ms of the page's clock: ${lines().join(' | ')}`)
        await pet.page.clock.fastForward(250)
        await pet.page.waitForTimeout(20)
      }
    }

    await standinControl(standin(), 'room-outage', { ms: 600_000 })
    await poll(() => connected(bob)).toBe(false)
    const broken = await pageNow()
    await stepUntil(() => lines().length >= 1, 10_000)
    expect(lines()[0]).toMatch(/^\[SOCKET\] event=reconnect_failed attempt=1 reason_code="connect_error"/)
    await stepUntil(() => lines().length >= 2, 15_000)
    expect(lines()[1]).toMatch(/^\[SOCKET\] event=reconnect_failed attempt=2 reason_code="connect_error"/)
    await stepUntil(async () => (await pageNow()) - broken >= 30_000, 30_000)
    expect(lines()).toHaveLength(2)
    await standinControl(standin(), 'room-outage', { ms: 0 })
    // The third attempt comes 20 s after the second: the delays grow (5, 10, 20 s).
    await stepUntil(() => lines().length >= 3, 15_000)
    const back = /^\[SOCKET\] event=reconnected attempts=3 outage_ms=(\d+)$/.exec(lines()[2]!)
    expect(back, lines()[2]).not.toBeNull()
    expect(Number(back![1])).toBeGreaterThanOrEqual(35_000)
    await poll(() => connected(bob)).toBe(true)
    expect(await roomState()).toEqual(['owner', room])
    // The socket's failures turn the network status "degraded" until the next check, and the page
    // resumes its session each time the status is back: at the break and after each failed attempt.
    // That resume is what schedules the next attempt; the successful one reports nothing.
    expect(userReads() - readsBefore).toBe(3)
    expect(pet.errors).toEqual([])
  })
})
