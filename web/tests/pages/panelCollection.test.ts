import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { panelTestPrograms, type Program } from './panelProgram'
import { standinCall, standinControl, standinLogInBob } from './standin'

// The bag, atlas and exchange tabs of the panel page, fed panel states on the
// fake bus, calling the stand-in for stars and synthesis.
const SHOTS = process.env.PANEL_SHOTS_DIR ?? ''

const { openProgram, actionsOf, calls } = panelTestPrograms()
const origin = () => inject('standinOrigin')

type Entry = Record<string, unknown>
let revision = 0

function panelState(fields: Entry): Entry {
  revision += 1
  return {
    streamId: 'test-stream',
    revision,
    activeTab: 'bag',
    collapsed: false,
    petDockVisible: true,
    selectedRoleId: 'role_1501_1001',
    selectedPartId: null,
    selectedEmoteAssetIds: [],
    assetsCdnHost: origin(),
    assetsJsonTs: 0,
    atlasList: [],
    bagList: [],
    bagNewAssetIds: [],
    bagListLoading: false,
    bagListFailed: false,
    atlasListLoading: false,
    atlasListStatus: 'ready',
    presetList: [],
    presetListLoading: false,
    roomIdInput: '',
    currentRoomId: '',
    roomMode: 'idle',
    participantsLength: 0,
    canCreateRoom: true,
    canJoinRoom: true,
    canLeaveRoom: false,
    roomMembers: [],
    localMemberId: 0,
    dockVisibleMemberIds: [],
    onlyShowSelf: false,
    userInfo: { id: 1, role_id: '1501', character: { id: 1501001, name: 'role_1501_1001.png' }, accessory: null, emote: [] },
    isLoggedIn: true,
    localClickCount: 0,
    cumulativeClickCount: 0,
    panelUiEpoch: 0,
    ...fields,
  }
}

/** The stand-in's catalogue item as a bag entry. */
async function catalogue(): Promise<Map<number, Entry>> {
  const groups = (await standinCall(origin(), '/api/common/atlas')).json.data as Array<{ appearances: Entry[] }>
  return new Map(groups.flatMap((g) => g.appearances).map((e) => [e.asset_id as number, { ...e, asset_type: String(e.asset_type).replace(/_atlas$/, '') }]))
}

async function bagOf(items: Array<{ asset_id: number; quantity: number; is_collect?: number }>): Promise<Entry[]> {
  await standinLogInBob(origin())
  await standinControl(origin(), 'bag', { cuid: 'cuid-bob', items })
  return (await fetch(`${origin()}/__standin/bag?cuid=cuid-bob`).then((r) => r.json())) as Entry[]
}

async function openPanel(state: Entry, loggedIn = true): Promise<{ program: Program; panel: Page }> {
  const token = loggedIn ? await standinLogInBob(origin()) : null
  const program = await openProgram(['panel'], {}, token ? { token: { value: token, expire: Math.floor(Date.now() / 1000) + 3600 } } : {})
  const panel = program.pages.panel!
  await program.host.emitFromNative('plim-panel-state', panelState(state), 'panel')
  await panel.locator(`.panel-frame[data-active-tab="${String(state.activeTab ?? 'bag')}"]`).waitFor()
  return { program, panel }
}

const push = (program: Program, state: Entry) => program.host.emitFromNative('plim-panel-state', panelState(state), 'panel')
const shoot = async (page: Page, name: string) => {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}.png` })
}
const standinRequests = async (path: string) =>
  ((await standinControl(origin(), 'requests')) as Array<{ method: string; path: string; body?: unknown }>).filter((r) => r.path === path)

describe('bag tab', { timeout: 60_000 }, () => {
  it('swaps slot 5 and slot 2 with one drag and sends one reorder', async () => {
    const items = await catalogue()
    const emotes = [3001, 3002, 3003, 3004, 3005]
    const bag = emotes.map((id) => ({ ...items.get(id)!, quantity: 1, is_collect: 0 }))
    const { program, panel } = await openPanel({ bagList: bag, selectedEmoteAssetIds: emotes })
    await panel.locator('.emote-slot--filled').nth(4).locator('img').waitFor()
    await shoot(panel, 'bag-logged-in')
    const from = (await panel.locator('[data-preview-emote-index="5"]').boundingBox())!
    const to = (await panel.locator('[data-preview-emote-index="2"]').boundingBox())!
    await panel.mouse.move(from.x + 30, from.y + 30)
    await panel.mouse.down()
    await panel.mouse.move(from.x + 10, from.y + 30, { steps: 3 })
    await panel.mouse.move(to.x + 30, to.y + 30, { steps: 8 })
    await panel.mouse.up()
    await expect.poll(() => actionsOf(program.host).filter((a) => a.type === 'reorder-emotes')).toEqual([{ type: 'reorder-emotes', emoteAssetIds: [3001, 3005, 3003, 3004, 3002] }])
    // The next click on a slot is swallowed after a drag.
    await panel.locator('[data-preview-emote-index="3"] .emote-slot__button').click()
    expect(actionsOf(program.host).filter((a) => a.type === 'emote-preview-active')).toEqual([])
  })

  it('shows the guest five add slots, and a preset slot asks for the login', async () => {
    const { program, panel } = await openPanel({ userInfo: null, isLoggedIn: false, bagList: [] }, false)
    expect(await panel.locator('.preset--add').count()).toBe(5)
    await shoot(panel, 'bag-guest')
    await panel.locator('.preset__button').first().click()
    await expect.poll(() => calls(program.host, 'plugin:event|emit').filter((c) => (c as { event: string }).event === 'plim-panel-request-login').length).toBe(1)
  })

  it('an empty slot opens the emotes of the role with the universal ones; the role filter then shows that role only', async () => {
    const items = await catalogue()
    const bag = [3001, 3002, 3101, 3111].map((id) => ({ ...items.get(id)!, quantity: 1, is_collect: 0 }))
    const { program, panel } = await openPanel({ bagList: bag, selectedEmoteAssetIds: [3001] })
    await panel.locator('[data-preview-emote-index="2"] .emote-slot__button').click()
    const shown = () => panel.locator('.atlas-item').evaluateAll((els) => els.map((e) => Number(e.getAttribute('data-asset-id'))).sort())
    await expect.poll(shown).toEqual([3001, 3002, 3101])
    expect(actionsOf(program.host).filter((a) => a.type === 'emote-preview-active')).toEqual([{ type: 'emote-preview-active', active: true }])
    await panel.locator('[data-filter="role"] .filter-select__input').click()
    await panel.locator('[data-filter="role"] [data-value="1501"]').click()
    await expect.poll(shown).toEqual([3101])
  })

  it('toggles a star through the service once per double click and reports the change', async () => {
    const bag = await bagOf([{ asset_id: 2002, quantity: 2 }])
    const { program, panel } = await openPanel({ bagList: bag })
    await panel.locator('.bag-tab .type-tabs__tab[data-index="2"]').click()
    const star = panel.locator('.atlas-item[data-asset-id="2002"] .atlas-item__star')
    await star.dblclick()
    await expect.poll(() => actionsOf(program.host).filter((a) => a.type === 'collect-change')).toEqual([{ type: 'collect-change', payload: { assetId: 2002, is_collect: 1 } }])
    expect(await standinRequests('/api/frontend/assets/favorites')).toHaveLength(1)
  })
})

describe('malformed states', { timeout: 60_000 }, () => {
  it('draws what it can of malformed bag and atlas lists, and an unknown picture leaves an empty place', async () => {
    const junk = [{ asset_id: 'x' }, { asset_id: -1, asset_name: 5 }, { asset_id: 2001, asset_name: null, quantity: 'many', rarity: 7 }]
    const unknown = { asset_id: 990001, asset_name: 'accessory_99999.png', asset_type: 'accessory', quantity: 2, rarity: 'rare', is_collect: 0 }
    const { program, panel } = await openPanel({ bagList: [...junk, unknown], atlasList: [...junk, { asset_type: 7 }], presetList: [{ preset_id: 'p' }, null] })
    await panel.locator('.atlas-item[data-asset-id="990001"]').waitFor()
    await expect.poll(() => panel.locator('.atlas-item[data-asset-id="990001"] .atlas-item__image').count()).toBe(0)
    expect(await panel.locator('.atlas-item').count()).toBe(2)
    for (const tab of ['atlas', 'exchange', 'bag']) {
      await push(program, { activeTab: tab, bagList: [...junk, unknown], atlasList: [...junk, { asset_type: 7 }] })
      await panel.locator(`.panel-frame[data-active-tab="${tab}"]`).waitFor()
    }
  })
})

describe('tile pictures', { timeout: 60_000 }, () => {
  it('a tile whose first picture failed shows the picture of the host that arrives later', async () => {
    const bag = await bagOf([{ asset_id: 2002, quantity: 2 }])
    // The asset host is not known yet: the first address leads nowhere.
    const { program, panel } = await openPanel({ bagList: bag, assetsCdnHost: `${origin()}/not-the-asset-host` })
    const image = panel.locator('.atlas-item[data-asset-id="2002"] .atlas-item__image')
    await expect.poll(() => image.count()).toBe(0)
    await push(program, { bagList: bag })
    await expect.poll(() => image.count()).toBe(1)
    await expect.poll(() => image.evaluate((img) => (img as HTMLImageElement).complete && (img as HTMLImageElement).naturalWidth > 0)).toBe(true)
  })
})

describe('atlas tab', { timeout: 60_000 }, () => {
  it('draws only the visible rows plus two of each group list of a 1,000-entry atlas', async () => {
    const built = (await catalogue()).size
    await standinControl(origin(), 'generate-items', { count: 1000 - built })
    const atlas = [...(await catalogue()).values()].map((e) => ({ ...e, asset_type: `${String(e.asset_type)}_atlas` }))
    expect(atlas.length).toBe(1000)
    const { panel } = await openPanel({ activeTab: 'atlas', atlasList: atlas, bagList: [] })
    await panel.locator('.atlas-item').first().waitFor()
    await shoot(panel, 'atlas-grouped')
    const columns = await panel.evaluate(() => getComputedStyle(document.querySelector('.virtual-list__block')!).gridTemplateColumns.split(' ').length)
    const viewRows = await panel.evaluate(() => Math.ceil(document.querySelector('.bag-atlas-section')!.clientHeight / 159))
    // Each group list draws at most the rows of one view (a partial row at each edge) plus two beyond each edge.
    const perGroup = () => panel.locator('.group').evaluateAll((groups) => groups.map((g) => g.querySelectorAll('.atlas-item').length))
    const bound = (viewRows + 1 + 4) * columns
    expect((await perGroup()).every((n) => n <= bound)).toBe(true)
    expect((await perGroup()).reduce((a, b) => a + b, 0)).toBeLessThan(1000 / 4)
    await panel.locator('.bag-atlas-section').evaluate((el) => (el.scrollTop = 20_000))
    await expect.poll(() => panel.locator('.group[data-group="rare"] .atlas-item').count()).toBeGreaterThan(0)
    expect((await perGroup()).every((n) => n <= bound)).toBe(true)
    expect(await panel.locator('.group__count').first().textContent()).toMatch(/^（0\/\d+）$/)
  })
})

describe('exchange tab', { timeout: 60_000 }, () => {
  it('fills ten slots with one click, sends one synthesis of ten ids, and shows the result', async () => {
    await standinControl(origin(), 'synthesis-seed', { seed: 3 })
    const bag = await bagOf([
      { asset_id: 2001, quantity: 6 },
      { asset_id: 2005, quantity: 6 },
    ])
    const atlas = [...(await catalogue()).values()]
    const { program, panel } = await openPanel({ activeTab: 'exchange', atlasList: atlas, bagList: bag })
    await panel.locator('[data-action="one-click"]').click()
    await expect.poll(() => panel.locator('.exchange-slot--filled').count()).toBe(10)
    await shoot(panel, 'exchange-filled')
    await panel.locator('[data-action="submit"]').dblclick()
    await panel.locator('.exchange-result .chest-drop, .exchange-result > *').first().waitFor()
    const sent = await standinRequests('/api/frontend/assets/synthesis')
    expect(sent).toHaveLength(1)
    expect(((sent[0]!.body as { asset_ids: number[] }).asset_ids as number[]).sort()).toEqual([...Array(5).fill(2001), ...Array(5).fill(2005)].sort())
    await expect.poll(() => actionsOf(program.host).filter((a) => a.type === 'synthesis-success').length).toBe(1)
    expect(await panel.locator('.exchange-slot--filled').count()).toBe(0)
    await panel.waitForTimeout(900)
    await shoot(panel, 'exchange-result')
  })

  it('holds the mode, the slots and one click while a synthesis runs', async () => {
    const bag = await bagOf([
      { asset_id: 2001, quantity: 6 },
      { asset_id: 2005, quantity: 6 },
      { asset_id: 3001, quantity: 7 },
    ])
    const { program, panel } = await openPanel({ activeTab: 'exchange', atlasList: [...(await catalogue()).values()], bagList: bag })
    await panel.locator('[data-action="one-click"]').click()
    await expect.poll(() => panel.locator('.exchange-slot--filled').count()).toBe(10)
    await standinControl(origin(), 'latency', { path: '/api/frontend/assets/synthesis', ms: 800 })
    await panel.locator('[data-action="submit"]').click()
    // While the request runs, the mode bar, the slots and one click do nothing.
    for (const target of ['.exchange-tab .type-tabs__tab[data-index="1"]', '.exchange-slot >> nth=0', '[data-action="one-click"]'])
      await panel.locator(target).click({ force: true })
    expect(await panel.locator('.exchange-slot--filled').count()).toBe(10)
    await expect.poll(() => actionsOf(program.host).filter((a) => a.type === 'synthesis-success').length).toBe(1)
    // After it, the tab is still in upgrade mode with its ten slots, empty.
    expect(await panel.locator('.exchange-tab .type-tabs__tab--active').getAttribute('data-index')).toBe('0')
    expect(await panel.locator('.exchange-slot').count()).toBe(10)
    expect(await panel.locator('.exchange-slot--filled').count()).toBe(0)
    expect(await panel.locator('.exchange-picker').count()).toBe(0)
    expect(await standinRequests('/api/frontend/assets/synthesis/same-level')).toHaveLength(0)
  })

  it('keeps the slots when the service refuses a stale selection, and consumes nothing', async () => {
    const bag = await bagOf([{ asset_id: 3001, quantity: 6 }])
    const { panel } = await openPanel({ activeTab: 'exchange', atlasList: [], bagList: bag, atlasListStatus: 'failed' })
    await panel.locator('.type-tabs__tab[data-index="1"]').click()
    await panel.locator('[data-action="one-click"]').click()
    await expect.poll(() => panel.locator('.exchange-slot--filled').count()).toBe(5)
    // Copies spent elsewhere: the service has only two spare left.
    await standinControl(origin(), 'bag', { cuid: 'cuid-bob', items: [{ asset_id: 3001, quantity: 3 }] })
    await panel.locator('[data-action="submit"]').click()
    await expect.poll(async () => (await standinRequests('/api/frontend/assets/synthesis/same-level')).length).toBe(1)
    await panel.waitForTimeout(200)
    expect(await panel.locator('.exchange-slot--filled').count()).toBe(5)
    const after = (await fetch(`${origin()}/__standin/bag?cuid=cuid-bob`).then((r) => r.json())) as Entry[]
    expect(after.map((e) => e.quantity)).toEqual([3])
  })

  it('drops the surplus copies when a new bag has fewer spare copies than placed', async () => {
    const bag = await bagOf([{ asset_id: 3001, quantity: 6 }])
    const { program, panel } = await openPanel({ activeTab: 'exchange', atlasList: [], bagList: bag, atlasListStatus: 'failed' })
    await panel.locator('.type-tabs__tab[data-index="1"]').click()
    await panel.locator('[data-action="one-click"]').click()
    await expect.poll(() => panel.locator('.exchange-slot--filled').count()).toBe(5)
    await push(program, { activeTab: 'exchange', atlasList: [], atlasListStatus: 'failed', bagList: [{ ...bag[0], quantity: 3 }] })
    await expect.poll(() => panel.locator('.exchange-slot--filled').count()).toBe(2)
    expect(await panel.locator('[data-action="submit"]').isDisabled()).toBe(true)
  })

  it('asks for the login on a slot click or one click while logged out, changing nothing', async () => {
    const { program, panel } = await openPanel({ activeTab: 'exchange', userInfo: null, isLoggedIn: false }, false)
    await panel.locator('.exchange-slot').first().click()
    await panel.locator('[data-action="one-click"]').click()
    const logins = () => calls(program.host, 'plugin:event|emit').filter((c) => (c as { event: string }).event === 'plim-panel-request-login').length
    await expect.poll(logins).toBe(2)
    expect(await panel.locator('.exchange-picker').count()).toBe(0)
    expect(await panel.locator('[data-action="submit"]').isDisabled()).toBe(true)
  })

  it('opens the picker from an empty slot and adds a copy from it', async () => {
    const bag = await bagOf([{ asset_id: 2001, quantity: 4 }, { asset_id: 2002, quantity: 3 }])
    const { panel } = await openPanel({ activeTab: 'exchange', atlasList: [...(await catalogue()).values()], bagList: bag })
    await panel.locator('.exchange-slot').first().click()
    await panel.locator('.exchange-picker').waitFor()
    await panel.locator('.exchange-picker [data-filter="category"] .filter-select__input').click()
    await panel.locator('.exchange-picker [data-filter="category"] [data-value="accessory"]').click()
    await panel.locator('.picker-tile[data-asset-id="2001"] .picker-tile__button').click()
    await panel.locator('.picker-tile[data-asset-id="2001"] .picker-tile__button').click()
    expect(await panel.locator('.picker-tile[data-asset-id="2001"] .picker-tile__copies').textContent()).toBe('1')
    await shoot(panel, 'exchange-picker')
    await panel.locator('.picker-tile[data-asset-id="2002"] .picker-tile__button').click()
    await panel.locator('.exchange-picker__close').click()
    expect(await panel.locator('.exchange-slot--filled').count()).toBe(2)
  })
})
