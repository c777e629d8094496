import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useGlobalStore, type GlobalStore } from '../../models/counting/globalStore'
import { NEW_ASSET_IDS_STORAGE_KEY } from '../../models/appearance/appearanceItems'
import { bagItem } from '../../models/appearance/appearanceItems.fake'

const api = vi.hoisted(() => ({
  updateUserAppearance: vi.fn(),
  createPreset: vi.fn(),
  deletePreset: vi.fn(),
  getPresetList: vi.fn(),
  atlas: vi.fn(),
}))
const toasts = vi.hoisted(() => [] as unknown[])
vi.mock('../../services/apiEndpoints', () => api)
vi.mock('../../services/toast', () => ({ showToast: (message: unknown) => void toasts.push(message) }))
const catalogue = vi.hoisted(() => new Map<number, { asset_type: string; url: string; offset_x: number; offset_y: number; my_offset_x: number; my_offset_y: number }>())
vi.mock('../../services/appearanceCatalog', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getAppearanceAssetById: (id: number) => catalogue.get(id) ?? null,
  resolveAppearanceAssetFileName: (id: number) => catalogue.get(id)?.url.split('/').pop() ?? '',
}))

const { useOwnAppearance } = await import('./useOwnAppearance')
const { useOwnPet } = await import('./useOwnPet')

const envelope = (data: unknown) => ({ code: 0, message: 'ok', data })
const item = (asset_id: number, asset_name: string, asset_type: string, role_id = '0', quantity = 1) => bagItem(asset_id, asset_name, asset_type, { role_id, quantity })

let store: GlobalStore

function setUp(loggedIn = true) {
  store = useGlobalStore()
  if (loggedIn) {
    store.userInfo = {
      id: 1,
      role_id: '1501',
      character: { id: 1501001, name: 'role_1501_1001.png' },
      accessory: null,
      emote: [{ id: 3001, name: 'emote_idle.png' }, { id: 3101, name: 'emote_1501_wave.png' }],
    } as never
  }
  const ownPet = useOwnPet(store)
  ownPet.bagList.value = [item(1501001, 'role_1501_1001.png', 'character_skin', '1501'), item(3001, 'emote_idle.png', 'emote'), item(3101, 'emote_1501_wave.png', 'emote', '1501')]
  const rooms: unknown[] = []
  const appearance = useOwnAppearance({ store, ownPet, emitRoomDesktopChange: (payload) => void rooms.push(payload), refreshActivity })
  return { ownPet, appearance, rooms }
}
let refreshActivity = vi.fn(async () => {})

beforeEach(() => {
  setActivePinia(createPinia())
  for (const fn of Object.values(api)) fn.mockReset()
  refreshActivity = vi.fn(async () => {})
  catalogue.clear()
  toasts.length = 0
  localStorage.clear()
})

describe('choosing on the service', () => {
  it('sends one change for a double choice, and tells the room about a new skin', async () => {
    const { appearance, ownPet, rooms } = setUp()
    let answer!: (value: unknown) => void
    api.updateUserAppearance.mockReturnValue(new Promise((resolve) => (answer = resolve)))
    const skin = item(1501002, 'role_1501_1002.png', 'character_skin', '1501')
    const first = appearance.ops.selectAppearance(skin as never)
    await appearance.ops.selectAppearance(skin as never)
    answer(envelope({ role_id: '1501', character: { id: 1501002, name: 'role_1501_1002.png' }, accessory: null, emote: store.userInfo!.emote }))
    await first
    expect(api.updateUserAppearance).toHaveBeenCalledTimes(1)
    expect(api.updateUserAppearance).toHaveBeenCalledWith({ character_asset_id: 1501002, accessory_asset_id: 0, emote_asset_ids: [3001, 3101] })
    expect(ownPet.selectedRoleId.value).toBe('role_1501_1002')
    expect(rooms).toEqual([{ b: 1501002 }])
  })

  it('refuses an emote of another role with the 20017 text and sends nothing', async () => {
    const { appearance } = setUp()
    await appearance.ops.selectAppearance(item(3111, 'emote_1502_wave.png', 'emote', '1502') as never)
    expect(api.updateUserAppearance).not.toHaveBeenCalled()
    expect(toasts).toHaveLength(1)
  })

  it('keeps the look when the service refuses', async () => {
    const { appearance, ownPet } = setUp()
    api.updateUserAppearance.mockResolvedValue({ code: 50005, message: 'refused', data: null })
    await appearance.ops.selectAppearance(item(1502001, 'role_1502_1001.png', 'character_skin', '1502') as never)
    expect(ownPet.selectedRoleId.value).toBe('role_1501_1001')
    expect((store.userInfo as { character: { id: number } }).character.id).toBe(1501001)
  })

  it('takes a reorder only with the same emotes in another order', async () => {
    const { appearance } = setUp()
    api.updateUserAppearance.mockResolvedValue(envelope({ role_id: '1501', character: store.userInfo!.character, accessory: null, emote: [] }))
    await appearance.ops.reorderEmotes([3001, 3101])
    await appearance.ops.reorderEmotes([3101, 3002])
    expect(api.updateUserAppearance).not.toHaveBeenCalled()
    await appearance.ops.reorderEmotes([3101, 3001])
    expect(api.updateUserAppearance).toHaveBeenCalledWith({ character_asset_id: 1501001, accessory_asset_id: 0, emote_asset_ids: [3101, 3001] })
  })
})

describe('presets', () => {
  it('sends no request for a preset equal to the worn look', async () => {
    const { appearance } = setUp()
    await appearance.ops.applyPreset({ preset_id: 4, character_asset_id: 1501001, emotes: [{ asset_id: 3101 }, { asset_id: 3001 }] })
    expect(api.updateUserAppearance).not.toHaveBeenCalled()
  })

  it('shows a provisional entry at once and replaces it by a forced reload', async () => {
    const { appearance } = setUp()
    api.createPreset.mockResolvedValue(envelope({ preset_id: 7 }))
    let listed!: (value: unknown) => void
    api.getPresetList.mockReturnValue(new Promise((resolve) => (listed = resolve)))
    await appearance.ops.createPresetFromCurrent()
    expect(api.createPreset).toHaveBeenCalledWith({ character_asset_id: 1501001, accessory_asset_id: 0, emote_asset_ids: [3001, 3101] })
    expect(appearance.presetList.value).toHaveLength(1)
    expect(appearance.presetList.value[0]!.preset_id).toBeLessThan(0)
    listed(envelope([{ preset_id: 7, character_asset_id: 1501001 }]))
    await vi.waitFor(() => expect(appearance.presetList.value.map((p) => p.preset_id)).toEqual([7]))
  })
})

describe('the preset list', () => {
  it('waits for the activity refresh before asking for the presets, and completes them from the catalogue it brought', async () => {
    const { appearance } = setUp()
    let activityDone!: () => void
    refreshActivity.mockReturnValue(new Promise<void>((resolve) => (activityDone = resolve)))
    api.getPresetList.mockResolvedValue(envelope([{ preset_id: 3, character_asset_id: 1502001, character_asset_name: 'stale.png' }]))
    const load = appearance.ops.loadPresetList()
    await Promise.resolve()
    expect(refreshActivity).toHaveBeenCalledTimes(1)
    expect(api.getPresetList).not.toHaveBeenCalled()
    catalogue.set(1502001, { asset_type: 'character_skin', url: 'character_skin/role_1502_1001.png', offset_x: 4, offset_y: -6, my_offset_x: 1, my_offset_y: 2 })
    activityDone()
    await load
    expect(api.getPresetList).toHaveBeenCalledTimes(1)
    expect(appearance.presetList.value[0]).toMatchObject({ character_asset_name: 'role_1502_1001.png', character_offset_x: 4, character_my_offset_y: 2 })
  })

  it('neither refreshes nor asks when logged out', async () => {
    const { appearance } = setUp(false)
    await appearance.ops.loadPresetList()
    expect(refreshActivity).not.toHaveBeenCalled()
    expect(api.getPresetList).not.toHaveBeenCalled()
  })
})

describe('guest and marks', () => {
  it.each([
    ['refuses an accessory of another role with the 20017 text', item(1_000_000_060, 'accessory_1502_cap.png', 'accessory', '1502'), 'accessory_1000.png', 1],
    ['takes the worn accessory off', item(1_000_000_002, 'accessory_1000.png', 'accessory'), null, 0],
    ['puts on an accessory of its own role', item(1_000_000_061, 'accessory_1501_cap.png', 'accessory', '1501'), 'accessory_1501_cap.png', 0],
    ['puts on a universal accessory', item(1_000_000_062, 'accessory_1001.png', 'accessory'), 'accessory_1001.png', 0],
  ])('as a guest of role 1501 %s, sending nothing', async (_label, chosen, worn, toastCount) => {
    const { appearance, ownPet } = setUp(false)
    expect(ownPet.selectedPartId.value).toBe('accessory_1000.png')
    await appearance.ops.selectAppearance(chosen as never)
    expect(ownPet.selectedPartId.value).toBe(worn)
    expect(toasts).toHaveLength(toastCount)
    expect(api.updateUserAppearance).not.toHaveBeenCalled()
  })

  it('lets the guest put on a skin of another role, dropping role-bound guest emotes', async () => {
    const { appearance, ownPet } = setUp(false)
    appearance.guestEmotes.value = [{ id: 1_000_000_003, name: 'emote_idle.png' }, { id: 1_000_000_050, name: 'emote_1501_wave.png' }]
    ownPet.bagList.value = [...ownPet.bagList.value, item(1_000_000_003, 'emote_idle.png', 'emote'), item(1_000_000_050, 'emote_1501_wave.png', 'emote', '1501')]
    await appearance.ops.selectAppearance(item(1_000_000_001, 'role_1502_1001.png', 'character_skin', '1502') as never)
    expect(ownPet.selectedRoleId.value).toBe('role_1502_1001')
    expect(appearance.guestEmotes.value.map((e) => e.id)).toEqual([1_000_000_003])
    expect(api.updateUserAppearance).not.toHaveBeenCalled()
  })

  it('marks the assets that grew in a reload as new, and clears them on dismissal', async () => {
    const { appearance, ownPet } = setUp()
    const before = ownPet.bagList.value
    ownPet.loadBagList = vi.fn(async () => {
      ownPet.bagList.value = [...before.map((i) => (i.asset_id === 3001 ? { ...i, quantity: 3 } : i)), item(2005, 'accessory_1004.png', 'accessory')]
    })
    await appearance.ops.reloadBagMarkingGrown()
    expect(JSON.parse(localStorage.getItem(NEW_ASSET_IDS_STORAGE_KEY)!)).toEqual([3001, 2005])
    expect(appearance.bagNewAssetIds.value).toEqual([3001, 2005])
    appearance.ops.dismissAllNewAssets()
    expect(appearance.bagNewAssetIds.value).toEqual([])
  })

  it('compares with the bag the change found, even when a load that is running already brings the new item', async () => {
    const { appearance, ownPet } = setUp()
    const before = ownPet.bagList.value
    const after = [...before, item(2005, 'accessory_1004.png', 'accessory')]
    // A load that the service answered after the change (a tab opened meanwhile), still running.
    let answer = () => {}
    const running = new Promise<void>((resolve) => (answer = resolve)).then(() => void (ownPet.bagList.value = after))
    ownPet.bagLoadSettled = () => running
    ownPet.loadBagList = vi.fn(async () => void (ownPet.bagList.value = after))
    const marking = appearance.ops.reloadBagMarkingGrown()
    answer()
    await marking
    expect(appearance.bagNewAssetIds.value).toEqual([2005])
  })
})
