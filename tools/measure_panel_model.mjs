// Figures of the panel model outside the program (node, through Vite's module
// loader): the size of one PanelState with 500 bag and 500 atlas entries, and
// how many states a burst of bag changes sends per second, spread over
// macrotasks and within one script turn, and what a counted click costs while
// the panel is closed.
//   node tools/measure_panel_model.mjs   (BURST sets the number of spread changes, default 300; CLICKS the clicks, 500)
import { fileURLToPath, pathToFileURL } from 'node:url'
import path from 'node:path'
import { createServer } from '../web/node_modules/vite/dist/node/index.js'

const web = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'web')
const server = await createServer({ root: web, configFile: false, logLevel: 'error', server: { middlewareMode: true, hmr: false }, appType: 'custom' })
try {
  const vue = await import(pathToFileURL(path.join(web, 'node_modules/vue/index.mjs')).href)
  const { usePanelModel } = await server.ssrLoadModule('/pet/panel/panelModel/index.ts')

  const entry = (i, type) => ({
    asset_id: 100000 + i,
    asset_code: `${type}_${1000 + i}`,
    asset_name: `${type}_${1000 + i}.png`,
    asset_type: type,
    quantity: 1 + (i % 7),
    is_collect: i % 2,
    rarity: ['common', 'uncommon', 'rare', 'epic'][i % 4],
    role_id: String(1501 + (i % 5)),
    region_code: 'global',
    series_name: `series_${i % 12}`,
    star_level: i % 5,
  })
  const types = ['character_skin', 'accessory', 'emote']
  const content = vue.reactive({
    petDockVisible: true,
    selectedRoleId: 'role_1501_1001',
    selectedPartId: 'accessory_1000.png',
    selectedEmoteAssetIds: [1, 2, 3, 4, 5],
    assetsCdnHost: 'https://assets.example.invalid',
    assetsJsonTs: 1750000000,
    atlasList: Array.from({ length: 500 }, (_, i) => entry(i, types[i % 3])),
    bagList: Array.from({ length: 500 }, (_, i) => entry(i, types[i % 3])),
    bagNewAssetIds: [],
    bagListLoading: false,
    bagListFailed: false,
    atlasListLoading: false,
    atlasListStatus: 'ready',
    presetList: [],
    presetListLoading: false,
    userInfo: { id: 7, cuid: 'cuid-bob', nickname: 'Bob', total_click_count: '1500', character: { id: 1 }, accessory: { id: 2 }, emote: [] },
    isLoggedIn: true,
    localClickCount: 12,
    cumulativeClickCount: 1512,
  })
  const room = {
    roomIdInput: '', currentRoomId: '', roomMode: 'idle', participantsLength: 0, canCreateRoom: true, canJoinRoom: true,
    canLeaveRoom: false, roomMembers: [], localMemberId: 7, dockVisibleMemberIds: [], onlyShowSelf: false,
  }
  const sent = []
  const noop = () => {}
  const model = usePanelModel({
    readContent: () => content,
    readCounts: () => content,
    readRoom: () => room,
    locked: () => false,
    isLoggedIn: () => true,
    currentRoomId: () => '',
    emitState: (state) => {
      const t = performance.now()
      sent.push({ at: t, bytes: Buffer.byteLength(JSON.stringify(state)), ms: performance.now() - t })
    },
    emitPatch: noop,
    emitCounts: noop,
    openWindow: async () => {},
    closeWindow: async () => {},
    raiseWindow: async () => {},
    room: { setRoomIdInput: noop, createRoom: async () => {}, joinRoom: async () => {}, leaveRoom: async () => true, clearRoomPets: noop, toggleRoomMember: noop, setOnlyShowSelf: noop },
    appearance: new Proxy({}, { get: (_t, key) => (key === 'atlasListStatus' ? () => 'ready' : noop) }),
    setPetVisible: noop, persistOnlyShowSelf: noop, clearLocalClicks: noop, track: noop, openLoginFlow: noop, toast: noop,
    reportAlert: noop, logDiagnostic: noop, diagnosticErrorCode: () => 'unknown', syncHitRegions: noop, onPanelOpened: noop,
  })
  await model.openPanel('bag')
  console.log(`PanelState with 500 bag and 500 atlas entries: ${sent[0].bytes} bytes of JSON`)

  const burst = async (changes, spread) => {
    sent.length = 0
    const start = performance.now()
    for (let i = 0; i < changes; i += 1) {
      content.bagList[i % 500].quantity += 1
      if (spread) await new Promise((resolve) => setImmediate(resolve))
    }
    await new Promise((resolve) => setTimeout(resolve, 20))
    const seconds = (performance.now() - start) / 1000
    const serialiseMs = sent.reduce((sum, s) => sum + s.ms, 0) / Math.max(1, sent.length)
    return { states: sent.length, seconds, serialiseMs }
  }
  const changes = Number(process.env.BURST ?? 300)
  const spread = await burst(changes, true)
  console.log(
    `burst of ${changes} bag changes, one per macrotask: ${spread.states} states in ${spread.seconds.toFixed(2)} s = ${(spread.states / spread.seconds).toFixed(0)} states/s (${(spread.states / changes).toFixed(2)} per change; serialising one state ${spread.serialiseMs.toFixed(1)} ms)`,
  )
  const turn = await burst(1000, false)
  console.log(`burst of 1000 bag changes in one script turn: ${turn.states} state(s)`)

  // A counted click with the panel closed, against a bare reactive increment
  // that nothing watches, each followed by the flush of the watchers.
  await model.closePanel()
  const clicks = Number(process.env.CLICKS ?? 500)
  const timeClicks = async (target) => {
    const start = performance.now()
    for (let i = 0; i < clicks; i += 1) {
      target.localClickCount += 1
      await vue.nextTick()
    }
    return (performance.now() - start) / clicks
  }
  const bare = vue.reactive({ localClickCount: 0 })
  await timeClicks(bare)
  const baseline = await timeClicks(bare)
  const closed = await timeClicks(content)
  console.log(
    `a click with the panel closed: ${(closed * 1000).toFixed(1)} us, ${(closed / baseline).toFixed(1)}x a bare reactive increment (${(baseline * 1000).toFixed(1)} us)`,
  )
  model.dispose()
} finally {
  await server.close()
}
