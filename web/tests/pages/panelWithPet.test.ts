import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { keyBurst } from './keyBurst'
import { panelTestPrograms, type Program } from './panelProgram'
import { standinCall, standinControl, standinLogInBob } from './standin'

// The bag and exchange tabs with the real pet page in "main", logged in to
// the stand-in: looks change on the service and come back in the next state.
const SHOTS = process.env.PANEL_SHOTS_DIR ?? ''

const { openProgram, actionsOf, emitted } = panelTestPrograms()
const origin = () => inject('standinOrigin')

/** Bob logged in, with a bag and a worn look; the program opened on the bag tab. */
async function loggedInProgram(bag: Array<{ asset_id: number; quantity: number }>, look: { character_asset_id: number; emote_asset_ids: number[] }) {
  const token = await standinLogInBob(origin())
  await standinControl(origin(), 'bag', { cuid: 'cuid-bob', items: bag })
  const worn = await standinCall(origin(), '/api/frontend/user/me/appearance', { accessory_asset_id: 0, ...look }, token, 'PUT')
  expect(worn.json.code).toBe(0)
  const program = await openProgram(['main', 'panel'], {}, { token: { value: token, expire: Math.floor(Date.now() / 1000) + 3600 } })
  return { program, token }
}

async function openTab(program: Program, tab: string): Promise<Page> {
  await program.host.emitFromNative('dock-open-panel', tab, 'main')
  const panel = program.pages.panel!
  await panel.locator(`.panel-frame[data-active-tab="${tab}"]`).waitFor()
  return panel
}

const puts = async () =>
  ((await standinControl(origin(), 'requests')) as Array<{ method: string; path: string; body: { emote_asset_ids: number[]; character_asset_id: number } }>).filter(
    (r) => r.method === 'PUT' && r.path === '/api/frontend/user/me/appearance',
  )
const shoot = async (page: Page, name: string) => {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}.png` })
}

describe('the bag tab with the pet page', { timeout: 90_000 }, () => {
  it('asks before a skin of another role drops a role-bound emote, then puts it on without that emote', async () => {
    const { program, token } = await loggedInProgram(
      [
        { asset_id: 1501001, quantity: 1 },
        { asset_id: 1502001, quantity: 1 },
        { asset_id: 3001, quantity: 1 },
        { asset_id: 3101, quantity: 1 },
      ],
      { character_asset_id: 1501001, emote_asset_ids: [3001, 3101] },
    )
    const panel = await openTab(program, 'bag')
    await panel.locator('.bag-tab .type-tabs__tab[data-index="1"]').click()
    await panel.locator('.atlas-item[data-asset-id="1502001"] .atlas-item__tile').click()
    await panel.locator('.role-switch-overlay').waitFor()
    await panel.locator('.role-switch-overlay__ok').click()
    await expect.poll(async () => (await puts()).length).toBe(2)
    expect((await puts())[1]!.body).toEqual({ character_asset_id: 1502001, accessory_asset_id: 0, emote_asset_ids: [3001] })
    const me = (await standinCall(origin(), '/api/frontend/user/me', undefined, token)).json.data
    expect(me.character.id).toBe(1502001)
    await expect.poll(() => panel.locator('.bag-preview__character').getAttribute('src')).toContain('role_1502_1001')
    await expect.poll(() => program.pages.main!.locator('.plim-stack__base').getAttribute('data-src')).toContain('role_1502_1001_body')
    await expect.poll(() => panel.locator('.emote-slot--filled').count()).toBe(1)
    await shoot(panel, 'bag-after-skin-change')
  })

  it('sends one change for the dragged emote order and shows it back', async () => {
    const emotes = [3001, 3002, 3003, 3004, 3005]
    const { program } = await loggedInProgram([{ asset_id: 1501001, quantity: 1 }, ...emotes.map((asset_id) => ({ asset_id, quantity: 1 }))], {
      character_asset_id: 1501001,
      emote_asset_ids: emotes,
    })
    const panel = await openTab(program, 'bag')
    await expect.poll(() => panel.locator('.emote-slot--filled img').count()).toBe(5)
    const from = (await panel.locator('[data-preview-emote-index="5"]').boundingBox())!
    const to = (await panel.locator('[data-preview-emote-index="2"]').boundingBox())!
    await panel.mouse.move(from.x + 30, from.y + 30)
    await panel.mouse.down()
    await panel.mouse.move(to.x + 30, to.y + 30, { steps: 10 })
    await panel.mouse.up()
    await expect.poll(async () => (await puts()).length).toBe(2)
    expect((await puts())[1]!.body.emote_asset_ids).toEqual([3001, 3005, 3003, 3004, 3002])
    await panel.waitForTimeout(300)
    expect(await puts()).toHaveLength(2)
  })
})

describe('the panel open beside the pet page', { timeout: 90_000 }, () => {
  it('50 key presses, tab changes and a reopen of the panel fetch no appearance catalogue', async () => {
    const program = await openProgram(['main', 'panel'])
    const panel = await openTab(program, 'setting')
    let asked = 0
    panel.on('request', (request) => void (/appearance_asset(_host)?\.json/.test(request.url()) && (asked += 1)))
    const clicks = panel.locator('.setting-row[data-row="total-click"]')
    // The pet page has the asset host's catalogue, and the panel had a state with it.
    await expect.poll(() => (emitted(program.host, 'plim-panel-state').at(-1)?.payload as { assetsCdnHost?: string } | undefined)?.assetsCdnHost ?? '').toContain(origin())
    const downloads = async () => ((await standinControl(origin(), 'appearance')) as { downloads: number }).downloads
    // The panel takes the catalogue the pet page loaded, of the timestamp in its state, without a download.
    await panel.waitForTimeout(500)
    expect(asked).toBe(0)
    const before = await downloads()
    for (let key = 0; key < 50; key += 1) {
      await program.host.emitFromNative('key-press', `Key${key}`, 'main')
      await program.host.emitFromNative('key-release', `Key${key}`, 'main')
    }
    // The panel shows the count of the last state: every state has reached it.
    await expect.poll(() => clicks.textContent()).toContain('50')
    // Whole states, each naming the catalogue: a tab change, a close and a reopen of the panel.
    const states = emitted(program.host, 'plim-panel-state').length
    await openTab(program, 'room')
    await program.host.emitFromNative('plim-panel-window-closed', null, 'main')
    await openTab(program, 'setting')
    await expect.poll(() => emitted(program.host, 'plim-panel-state').length).toBeGreaterThanOrEqual(states + 3)
    await expect.poll(() => clicks.textContent()).toContain('50')
    await panel.waitForTimeout(500)
    expect(asked).toBe(0)
    expect(await downloads()).toBe(before)
  })
})

describe('typing with the panel open', { timeout: 90_000 }, () => {
  it('a burst of keys, each in a task of its own, sends the panel no whole state and at most one message a frame; the figure ends exact', async () => {
    const program = await openProgram(['main', 'panel'])
    const panel = await openTab(program, 'setting')
    const clicks = panel.locator('.setting-row[data-row="total-click"]')
    await expect.poll(() => clicks.textContent()).toContain('0')
    const main = program.pages.main!
    await main.waitForTimeout(300)
    const sentBefore = emitted(program.host, 'plim-panel-state').length
    const messagesBefore = program.host.bus.callsTo('plugin:event|emit').filter((call) => call.label === 'main').length
    const { frames } = await keyBurst(main, 200)
    await expect.poll(() => clicks.textContent()).toContain('200')
    expect(emitted(program.host, 'plim-panel-state').length - sentBefore).toBe(0)
    const messages = program.host.bus.callsTo('plugin:event|emit').filter((call) => call.label === 'main').length - messagesBefore
    expect(messages).toBeGreaterThan(0)
    expect(messages).toBeLessThanOrEqual(frames + 1)
  })
})

describe('the exchange tab with the pet page', { timeout: 90_000 }, () => {
  it('marks the received item new after a synthesis', async () => {
    await standinControl(origin(), 'synthesis-seed', { seed: 11 })
    const { program } = await loggedInProgram(
      [
        { asset_id: 1501001, quantity: 1 },
        { asset_id: 2001, quantity: 11 },
      ],
      { character_asset_id: 1501001, emote_asset_ids: [] },
    )
    const panel = await openTab(program, 'exchange')
    await expect.poll(() => panel.locator('[data-action="one-click"]').isDisabled()).toBe(false)
    await panel.locator('[data-action="one-click"]').click()
    await expect.poll(() => panel.locator('.exchange-slot--filled').count()).toBe(10)
    await panel.locator('[data-action="submit"]').click()
    await expect.poll(() => actionsOf(program.host).filter((a) => a.type === 'synthesis-success').length).toBe(1)
    const bag = (await fetch(`${origin()}/__standin/bag?cuid=cuid-bob`).then((r) => r.json())) as Array<{ asset_id: number; quantity: number }>
    const prize = bag.find((e) => e.asset_id !== 1501001 && e.asset_id !== 2001)!
    expect(prize).toBeDefined()
    // From the panel, as a user goes there: its tab click reaches the pet page after the synthesis, as
    // in the program. A native event sent here would take another way in the test and could get there
    // first, and the bag reload it starts would show the prize before the synthesis asked for the diff.
    await panel.locator('.tab-btn[data-tab="bag"]').click()
    await panel.locator('.panel-frame[data-active-tab="bag"]').waitFor()
    await panel.locator(`.atlas-item[data-asset-id="${prize.asset_id}"] .atlas-item__new`).waitFor()
    await shoot(panel, 'bag-new-after-synthesis')
  })
})

describe('the atlas tab with the pet page', { timeout: 90_000 }, () => {
  it('a failed atlas load leaves an empty tab with the failure toast, and opening the tab again asks anew', async () => {
    const atlasRequests = async () => ((await standinControl(origin(), 'requests')) as Array<{ path: string }>).filter((r) => r.path === '/api/common/atlas').length
    // The client sends the atlas request once more after a failure: two faults fail one load.
    const failNextLoad = () => standinControl(origin(), 'faults', { path: '/api/common/atlas', httpStatus: 500, times: 2 })
    // Each load sends two requests on a loaded machine: wait generously.
    const poll = <T>(probe: () => T | Promise<T>) => expect.poll(probe, { timeout: 15_000 })
    // A load ends when the pet page streams its loading flag off after the load's requests.
    const lastState = (program: Program) =>
      emitted(program.host, 'plim-panel-state').at(-1)?.payload as { atlasListLoading?: boolean; atlasListStatus?: string; panelUiEpoch?: number } | undefined
    const loadEnded = (program: Program, requests: number) =>
      poll(async () => ((await atlasRequests()) === requests && lastState(program)?.atlasListLoading === false ? lastState(program)?.atlasListStatus : 'running'))
    const toastText = (page: Page) => page.evaluate(() => document.querySelector('#my-toast .toast-text')?.textContent ?? null)
    await failNextLoad()
    const { program } = await loggedInProgram([{ asset_id: 1501001, quantity: 1 }], { character_asset_id: 1501001, emote_asset_ids: [] })
    const panel = await openTab(program, 'atlas')
    await loadEnded(program, 2).toBe('failed')
    await poll(() => toastText(panel)).not.toBeNull()
    await poll(() => panel.locator('.atlas-tab .ui-loading').count()).toBe(0)
    expect(await panel.locator('.atlas-tab .type-tabs__tab').count()).toBe(4)
    expect(await panel.locator('.atlas-item').count()).toBe(0)
    await shoot(panel, 'atlas-load-failed')

    // Back to the atlas from another tab: a new load, failing again.
    await failNextLoad()
    await openTab(program, 'bag')
    await openTab(program, 'atlas')
    await loadEnded(program, 4).toBe('failed')
    await poll(() => panel.locator('.atlas-tab .ui-loading').count()).toBe(0)
    expect(await panel.locator('.atlas-item').count()).toBe(0)

    // Closed and opened again on the atlas: this load gets through, the owned skin among the entries.
    const epoch = lastState(program)?.panelUiEpoch ?? 0
    await panel.locator('.panel-close').click()
    // Every close starts a new panel epoch; reopening before the pet page saw the close would race it.
    await poll(() => (lastState(program)?.panelUiEpoch ?? 0) > epoch).toBe(true)
    await openTab(program, 'atlas')
    await loadEnded(program, 5).toBe('ready')
    await panel.locator('.atlas-item[data-asset-id="1501001"]').waitFor()
    expect(await panel.locator('.atlas-item').count()).toBeGreaterThan(1)
    await shoot(panel, 'atlas-after-retry')
  })
})
