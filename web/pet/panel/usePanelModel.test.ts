import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick, reactive } from 'vue'
import { usePanelModel, type PanelModelDeps } from './usePanelModel'
import type { PanelCounts, PanelCountsUpdate } from '../../models/panel/panelCounts'
import type { PanelContent, PanelRoomSummary, PanelState } from '../../models/panel/panelState'
import { readPanelAction } from '../../models/panel/panelState'

function setup(over: Partial<PanelModelDeps> = {}) {
  const content = reactive<PanelContent>({
    petDockVisible: true,
    selectedRoleId: 'role_1501_1001',
    selectedPartId: null,
    selectedEmoteAssetIds: [],
    assetsCdnHost: '__local_role_assets__',
    assetsJsonTs: 0,
    atlasList: [],
    bagList: [],
    bagNewAssetIds: [],
    bagListLoading: false,
    bagListFailed: false,
    atlasListLoading: false,
    atlasListStatus: 'idle',
    presetList: [],
    presetListLoading: false,
    userInfo: null,
    isLoggedIn: false,
  })
  const clicks = reactive<PanelCounts>({ localClickCount: 0, cumulativeClickCount: 0 })
  const room = reactive<PanelRoomSummary>({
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
  })
  const states: PanelState[] = []
  const patches: PanelRoomSummary[] = []
  const countUpdates: PanelCountsUpdate[] = []
  // Animation frames run when the test says so.
  const frameQueue = new Map<number, () => void>()
  let nextFrame = 1
  const frames = {
    request: (run: () => void) => (frameQueue.set(nextFrame, run), nextFrame++),
    cancel: (handle: number) => void frameQueue.delete(handle),
  }
  const order: string[] = []
  let loggedIn = false
  let locked = false
  let contentReads = 0
  const deps: PanelModelDeps = {
    readContent: () => {
      contentReads += 1
      return content
    },
    readCounts: () => clicks,
    readRoom: () => room,
    locked: () => locked,
    isLoggedIn: () => loggedIn,
    currentRoomId: () => room.currentRoomId,
    emitState: (s) => void states.push(JSON.parse(JSON.stringify(s))),
    emitPatch: (p) => void patches.push(JSON.parse(JSON.stringify(p))),
    emitCounts: (u) => void countUpdates.push({ ...u }),
    openWindow: vi.fn(async (tab: string | null) => void order.push(`open:${tab}`)),
    closeWindow: vi.fn(async () => void order.push('close')),
    raiseWindow: vi.fn(async () => void order.push('raise')),
    room: {
      setRoomIdInput: (v) => void (room.roomIdInput = v),
      createRoom: vi.fn(async () => void order.push('createRoom')),
      joinRoom: vi.fn(async () => void order.push('joinRoom')),
      leaveRoom: vi.fn(async () => true),
      clearRoomPets: vi.fn(),
      toggleRoomMember: vi.fn(),
      setOnlyShowSelf: vi.fn(),
    },
    appearance: {
      loadBagList: vi.fn(),
      loadAtlasList: vi.fn(),
      loadPresetList: vi.fn(),
      atlasListStatus: () => 'idle',
      selectAppearance: vi.fn(),
      collectChange: vi.fn(),
      dismissAllNewAssets: vi.fn(),
      createPresetFromCurrent: vi.fn(),
      deletePresetById: vi.fn(),
      applyPreset: vi.fn(),
      reorderEmotes: vi.fn(),
      reloadBagMarkingGrown: vi.fn(),
      setEmotePreview: vi.fn(),
    },
    setPetVisible: vi.fn(),
    persistOnlyShowSelf: vi.fn(),
    clearLocalClicks: vi.fn(),
    track: vi.fn(),
    openLoginFlow: vi.fn(() => void order.push('login')),
    toast: vi.fn(),
    reportAlert: vi.fn(),
    logDiagnostic: vi.fn(),
    diagnosticErrorCode: () => 'E',
    syncHitRegions: vi.fn(),
    onPanelOpened: vi.fn(),
    now: () => Date.now(),
    frames,
    ...over,
  }
  const model = usePanelModel(deps)
  return {
    model,
    deps,
    content,
    clicks,
    room,
    states,
    patches,
    countUpdates,
    /** Runs the frames asked for so far. */
    frame: () => {
      const due = [...frameQueue.values()]
      frameQueue.clear()
      for (const run of due) run()
    },
    order,
    login: (v: boolean) => void (loggedIn = v),
    lock: () => void (locked = true),
    contentReads: () => contentReads,
  }
}

const flush = async () => {
  await nextTick()
  await Promise.resolve()
  await nextTick()
}

beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(1_000_000)
})
afterEach(() => vi.useRealTimers())

describe('streaming', () => {
  it('pushes nothing while closed, then increasing revisions of one stream while open', async () => {
    const t = setup()
    t.content.bagList = [{ asset_id: 1 }]
    await flush()
    expect(t.states).toEqual([])
    await t.model.openPanel()
    t.content.bagList = [{ asset_id: 2 }]
    await flush()
    expect(t.states.map((s) => s.revision)).toEqual([1, 2])
    expect(new Set(t.states.map((s) => s.streamId)).size).toBe(1)
    expect(t.states[1]?.bagList).toEqual([{ asset_id: 2 }])
    expect(Object.keys(t.states[0] ?? {})).toHaveLength(35)
  })

  it('reads the content only while open: a click with the panel closed costs no read or walk', async () => {
    const t = setup()
    const counted = () => void (t.clicks.localClickCount += 1)
    const before = t.contentReads()
    counted()
    await flush()
    t.frame()
    expect(t.contentReads()).toBe(before)
    await t.model.openPanel()
    const opened = t.contentReads()
    counted()
    await flush()
    t.frame()
    expect(t.contentReads()).toBe(opened)
    expect(t.states.map((s) => s.localClickCount)).toEqual([1])
    expect(t.countUpdates.map((u) => u.localClickCount)).toEqual([2])
    await t.model.closePanel()
    const closed = t.contentReads()
    counted()
    t.content.bagList = [{ asset_id: 3 }]
    await flush()
    t.frame()
    expect(t.contentReads()).toBe(closed)
    expect(t.countUpdates).toHaveLength(1)
    await t.model.openPanel()
    expect(t.states.at(-1)).toMatchObject({ localClickCount: 3, bagList: [{ asset_id: 3 }] })
  })

  it('sends one push with a new epoch when the panel closes, and none after', async () => {
    const t = setup()
    await t.model.openPanel()
    await t.model.closePanel()
    t.clicks.localClickCount = 5
    await flush()
    t.frame()
    expect(t.states.map((s) => [s.revision, s.panelUiEpoch])).toEqual([
      [1, 0],
      [2, 1],
    ])
  })

  it('sends one room patch per script turn, only while open', async () => {
    const t = setup()
    t.room.roomIdInput = '1'
    await flush()
    expect(t.patches).toEqual([])
    await t.model.openPanel()
    t.room.roomIdInput = '12'
    t.room.participantsLength = 2
    await flush()
    expect(t.patches.map((p) => [p.roomIdInput, p.participantsLength])).toEqual([['12', 2]])
  })

  it('holds pushes and patches back during a room-pet drag and sends one state at the drop', async () => {
    const t = setup()
    await t.model.openPanel()
    const before = t.states.length
    t.model.setRoomPetDragging(true)
    t.content.bagList = [{ asset_id: 3 }]
    await flush()
    t.content.bagListLoading = true
    t.room.participantsLength = 3
    await flush()
    expect(t.states.length).toBe(before)
    expect(t.patches).toEqual([])
    t.model.setRoomPetDragging(false)
    expect(t.states.length).toBe(before + 1)
    expect(t.states.at(-1)?.participantsLength).toBe(3)
  })

  it('sends counted clicks once a frame as the next revision, and nothing a whole state already carried', async () => {
    const t = setup()
    await t.model.openPanel()
    for (let i = 0; i < 5; i += 1) t.clicks.localClickCount += 1
    t.clicks.cumulativeClickCount = 5
    t.frame()
    t.frame()
    expect(t.countUpdates).toEqual([{ streamId: t.states[0]!.streamId, revision: 2, localClickCount: 5, cumulativeClickCount: 5 }])
    t.clicks.localClickCount = 6
    t.content.bagList = [{ asset_id: 9 }]
    await flush()
    t.frame()
    expect(t.countUpdates).toHaveLength(1)
    expect(t.states.at(-1)).toMatchObject({ revision: 3, localClickCount: 6 })
  })

  it('holds counted clicks back during a room-pet drag; the drop carries them', async () => {
    const t = setup()
    await t.model.openPanel()
    t.model.setRoomPetDragging(true)
    t.clicks.localClickCount = 4
    t.frame()
    expect(t.countUpdates).toEqual([])
    t.model.setRoomPetDragging(false)
    expect(t.states.at(-1)?.localClickCount).toBe(4)
    t.clicks.localClickCount = 4
    t.frame()
    expect(t.countUpdates).toEqual([])
  })
})

describe('opening and closing', () => {
  it('a window close blocks the toolbar toggle for 400 ms', async () => {
    const t = setup()
    await t.model.openPanel()
    t.model.onPanelWindowClosed()
    vi.advanceTimersByTime(399)
    await t.model.togglePanelFromToolbar()
    expect(t.model.isPanelOpen()).toBe(false)
    vi.advanceTimersByTime(1)
    await t.model.togglePanelFromToolbar()
    expect(t.model.isPanelOpen()).toBe(true)
  })

  it('a failed open leaves the panel closed and unsent, and says why', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const t = setup({ openWindow: async () => Promise.reject('需要先完成版本更新') })
    await t.model.openPanel('room')
    expect(t.model.isPanelOpen()).toBe(false)
    expect(t.states).toEqual([])
    expect(warn).toHaveBeenCalledWith('[panel] open tab failed', '需要先完成版本更新')
    expect(t.deps.reportAlert).toHaveBeenCalledWith('desktop:panel_open_failed')
  })

  it('a failed close still counts the panel closed and pushes the epoch', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const t = setup({ closeWindow: async () => Promise.reject('gone') })
    await t.model.openPanel()
    await t.model.closePanel()
    expect(t.model.isPanelOpen()).toBe(false)
    expect(t.states.at(-1)?.panelUiEpoch).toBe(1)
  })

  it('under the update lock only toasts', async () => {
    const t = setup()
    t.lock()
    await t.model.openPanel('bag')
    expect(t.deps.toast).toHaveBeenCalledWith('update_force_lock_hint')
    expect(t.deps.openWindow).not.toHaveBeenCalled()
  })
})

describe('actions', () => {
  it('tab clicks: toggle flips collapsed, the active tab pushes nothing, another tab loads and pushes', async () => {
    const t = setup()
    await t.model.openPanel()
    const n = t.states.length
    await t.model.handlePanelAction({ type: 'tab-click', key: 'bag' })
    await flush()
    expect(t.states.length).toBe(n)
    await t.model.handlePanelAction({ type: 'tab-click', key: 'toggle' })
    await flush()
    expect(t.states.at(-1)?.collapsed).toBe(true)
    await t.model.handlePanelAction({ type: 'tab-click', key: 'atlas' })
    await flush()
    expect(t.states.at(-1)?.activeTab).toBe('atlas')
    expect(t.deps.appearance.loadAtlasList).toHaveBeenCalled()
  })

  it('room creation while logged out closes the panel before the login opens', async () => {
    const t = setup()
    await t.model.openPanel()
    await t.model.handlePanelAction({ type: 'create-room' })
    expect(t.order).toEqual(['open:bag', 'close', 'login'])
    expect(t.deps.track).toHaveBeenCalledWith('create_room_click')
    t.login(true)
    await t.model.openPanel()
    await t.model.handlePanelAction({ type: 'join-room' })
    expect(t.order.slice(-1)).toEqual(['joinRoom'])
  })

  it.each([
    [{ type: 'set-pet-hidden', hidden: true }, 'setPetVisible', [false]],
    [{ type: 'toggle-room-member', memberId: 7 }, 'toggleRoomMember', [7]],
    [{ type: 'delete-preset', presetId: 3 }, 'deletePresetById', [3]],
    [{ type: 'reorder-emotes', emoteAssetIds: [2, 1] }, 'reorderEmotes', [[2, 1]]],
    [{ type: 'collect-change', payload: { assetId: 4, is_collect: 1 } }, 'collectChange', [{ assetId: 4, is_collect: 1 }]],
  ])('routes %j', async (action, target, args) => {
    const t = setup()
    await t.model.handlePanelAction(action)
    const all = { ...t.deps, ...t.deps.room, ...t.deps.appearance } as unknown as Record<string, ReturnType<typeof vi.fn>>
    expect(all[target]).toHaveBeenCalledWith(...args)
  })

  it('the update lock gates hiding the pet and opening the emote preview, not closing it', async () => {
    const t = setup()
    await t.model.handlePanelAction({ type: 'emote-preview-active', active: true })
    t.lock()
    await t.model.handlePanelAction({ type: 'set-pet-hidden', hidden: true })
    await t.model.handlePanelAction({ type: 'emote-preview-active', active: false })
    expect(t.deps.setPetVisible).not.toHaveBeenCalled()
    expect(t.deps.appearance.setEmotePreview).toHaveBeenLastCalledWith(false)
    t.deps.appearance.setEmotePreview = vi.fn()
    await t.model.handlePanelAction({ type: 'emote-preview-active', active: true })
    expect(t.deps.appearance.setEmotePreview).not.toHaveBeenCalled()
  })

  it('leaving a room clears the pets on success, then pushes and raises', async () => {
    const t = setup()
    await t.model.openPanel()
    t.room.currentRoomId = '88'
    await t.model.handlePanelAction({ type: 'leave-room' })
    expect(t.deps.track).toHaveBeenCalledWith('leave_room_click', '88')
    expect(t.deps.room.clearRoomPets).toHaveBeenCalled()
    expect(t.order.at(-1)).toBe('raise')
  })
})

describe('reading actions', () => {
  it.each([
    [{ type: 'toggle-room-member', memberId: '7' }],
    [{ type: 'set-pet-hidden', hidden: 'yes' }],
    [{ type: 'no-such-thing' }],
    [{ type: 'reorder-emotes', emoteAssetIds: [1, 'a'] }],
    [{ type: 'collect-change', payload: { assetId: 1, is_collect: true } }],
    [{ key: 'bag' }],
    ['ready'],
    [null],
  ])('ignores %j', (raw) => {
    expect(readPanelAction(raw)).toBeNull()
  })
})
