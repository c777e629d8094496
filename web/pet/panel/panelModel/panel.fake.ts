// The panel model's tests' world: the content, counts and room as reactive
// records, the page's seams as spies, animation frames that run when the
// test says so.

import { afterEach, beforeEach, vi } from 'vitest'
import { nextTick, reactive } from 'vue'
import type { PanelCounts, PanelCountsUpdate } from '../../../models/panel/panelCounts'
import type { PanelContent, PanelRoomSummary, PanelState } from '../../../models/panel/panelState'
import { followRoom } from './roomFollow'
import { createPanelModelState, type PanelModelDeps } from './state'
import { pushCounts } from './streaming'

/** The page's seams as records and spies, and the model's state over them, following the room as the page does. */
export function fakePanel(over: Partial<PanelModelDeps> = {}) {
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
  const panel = createPanelModelState(deps, pushCounts)
  const stopRoom = followRoom(panel)
  return {
    panel,
    stopRoom,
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

/** Lets the watchers, the render and a queued microtask run. */
export const flush = async () => {
  await nextTick()
  await Promise.resolve()
  await nextTick()
}

/** Fake timers and a fixed clock in each test of the file. */
export function fakeTimersPerTest(): void {
  beforeEach(() => {
    vi.useFakeTimers()
    vi.setSystemTime(1_000_000)
  })
  afterEach(() => vi.useRealTimers())
}
