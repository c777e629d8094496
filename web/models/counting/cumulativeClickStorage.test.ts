import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import {
  CLICK_CACHE_ENVIRONMENT,
  clampClickCountSum,
  formatDisplayClickCount,
  MAX_DISPLAY_CLICK_COUNT_MAIN,
  normalizeClickAccountCuid,
  normalizeClickCacheEnvironmentPart,
  parseClickCount,
  parseSafeClickCount,
} from './clickCounts'
import { createCumulativeClickStorage, resolveFinalGrossAfterLogin } from './cumulativeClickStorage'
import { useGlobalStore, type GlobalStore } from './globalStore'

const MAX = Number.MAX_SAFE_INTEGER
const env = CLICK_CACHE_ENVIRONMENT

/** The statistics commands over two in-memory files, with a call log and failures on demand. */
function fakeNative() {
  const files = { keyPress: 0, cumulative: null as null | { count: number; cuid: string; environment: string } }
  const calls: Array<[string, Record<string, unknown>]> = []
  const failing = new Set<string>()
  const gates: Array<{ command: string; release: () => void }> = []
  let gated: string | null = null
  const invoke = async (command: string, args: Record<string, unknown>) => {
    calls.push([command, args])
    if (gated === command) await new Promise<void>((release) => gates.push({ command, release }))
    if (failing.has(command)) throw '键入统计文件无效'
    switch (command) {
      case 'load_key_press_count':
        return files.keyPress
      case 'save_key_press_count':
        files.keyPress = args.count as number
        return null
      case 'load_cumulative_click_count':
        return files.cumulative ?? { count: 0, cuid: '', environment: '' }
      case 'save_cumulative_click_count':
        files.cumulative = { count: args.count as number, cuid: args.cuid as string, environment: args.environment as string }
        return null
    }
    throw `unknown command ${command}`
  }
  return {
    files,
    calls,
    failing,
    invoke,
    /** Holds every later call of `command` until `releaseAll`. */
    gate(command: string | null) {
      gated = command
    },
    releaseAll() {
      for (const g of gates.splice(0)) g.release()
    },
    /** Releases the held calls newest first. */
    releaseNewestFirst() {
      for (const g of gates.splice(0).reverse()) g.release()
    },
    held: () => gates.length,
    commands: () => calls.map(([command, args]) => (command === 'save_key_press_count' ? `save ${args.count}` : command)),
  }
}

let store: GlobalStore
let native: ReturnType<typeof fakeNative>
let logs: Array<[string, string, Record<string, unknown>, string]>

function storage() {
  return createCumulativeClickStorage({
    store: () => store,
    invoke: native.invoke,
    logDiagnostic: (area, event, fields, level) => logs.push([area, event, fields, level]),
  })
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0))

beforeEach(() => {
  setActivePinia(createPinia())
  store = useGlobalStore()
  native = fakeNative()
  logs = []
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})

describe('click-count helpers', () => {
  it.each([
    [null, 0],
    [undefined, 0],
    ['12.9', 12],
    [-5, 0],
    ['abc', 0],
    [Infinity, 0],
    [1e20, 1e20],
  ])('parseClickCount(%s) = %s', (value, expected) => expect(parseClickCount(value)).toBe(expected))

  it.each([
    [1e20, MAX],
    [41, 41],
  ])('parseSafeClickCount(%s) = %s', (value, expected) => expect(parseSafeClickCount(value)).toBe(expected))

  it.each([
    [NaN, 0],
    [-3, 0],
    [MAX + 10, MAX],
    [7, 7],
  ])('clampClickCountSum(%s) = %s', (value, expected) => expect(clampClickCountSum(value)).toBe(expected))

  it.each([
    [100000000, '99999999+'],
    [99999999, 99999999],
    ['7', 7],
  ])('formatDisplayClickCount(%s) on the pet', (value, expected) =>
    expect(formatDisplayClickCount(value, MAX_DISPLAY_CLICK_COUNT_MAIN)).toBe(expected),
  )

  it('names the environment and the account', () => {
    expect(env).toBe('global-global-prod')
    expect(normalizeClickCacheEnvironmentPart('  Beta Build!!2 ', 'unknown')).toBe('beta-build-2')
    expect(normalizeClickCacheEnvironmentPart('  ', 'unknown')).toBe('unknown')
    expect(normalizeClickAccountCuid('  u-1 ')).toBe('u-1')
    expect(normalizeClickAccountCuid(null)).toBe('')
  })
})

describe('store totals', () => {
  it('stops counting at 2^53-1', () => {
    store.setLocalClickCount(MAX)
    store.incrementLocalClickCount()
    expect(store.localClickCount).toBe(MAX)
  })

  it('signed out, both totals are the local count', () => {
    store.setLocalClickCount(42)
    expect([store.totalClickCount, store.cumulativeClickCount]).toEqual([42, 42])
  })

  it('freezes at a server total above 2^53-1', async () => {
    store.updateUserInfo({ cuid: 'u', total_click_count: '1e20', total_click_consume: 5 })
    store.setLocalClickCount(9)
    expect([store.totalClickCount, store.cumulativeClickCount]).toEqual([1e20, 1e20])
    await storage().persistCumulativeClickCount(store.cumulativeClickCount, 'u')
    expect(native.calls).toEqual([])
  })

  it('logged in: available = total − consume + local, cumulative = total + local', () => {
    store.updateUserInfo({ cuid: 'u', total_click_count: '3000', total_click_consume: 1000 })
    store.setLocalClickCount(50)
    expect([store.totalClickCount, store.cumulativeClickCount]).toEqual([2050, 3050])
  })

  it.each([
    ['signed out', null, 100, 0, 0],
    ['a consume of 0', { cuid: 'u', total_click_count: 500 }, 0, 0, 500],
  ])('applyChestClickConsume with %s changes nothing', (_name, user, consume, _x, total) => {
    if (user) store.updateUserInfo(user)
    store.setLocalClickCount(20)
    store.applyChestClickConsume(consume)
    expect(store.localClickCount).toBe(20)
    expect(store.serverClickTotal).toBe(total)
  })

  it('a chest moves the included local clicks into the server total and keeps later ones', () => {
    store.updateUserInfo({ cuid: 'u', total_click_count: 1000, total_click_consume: 0 })
    store.setLocalClickCount(500)
    const included = store.localClickCount
    store.incrementLocalClickCount()
    store.incrementLocalClickCount()
    store.applyChestClickConsume(1000, included)
    expect([store.serverClickTotal, store.serverClickConsume, store.localClickCount, store.totalClickCount]).toEqual([1500, 1000, 2, 502])
  })

  it('a click report leaves the clicks counted after it was built', () => {
    store.updateUserInfo({ cuid: 'u', total_click_count: 100 })
    store.setLocalClickCount(30)
    store.incrementLocalClickCount()
    store.applyClickReportSuccess(130, 30)
    expect([store.serverClickTotal, store.localClickCount]).toEqual([130, 1])
  })
})

describe('key-press save chain', () => {
  it('two ordinary saves queued, then a forced one: only the forced value is written', async () => {
    const s = storage()
    native.files.keyPress = 5
    store.setLocalClickCount(10)
    void s.persistKeyPressClickCount()
    void s.persistKeyPressClickCount()
    await s.persistKeyPressClickCount(0, { force: true })
    expect(native.commands()).toEqual(['save 0'])
    expect(native.files.keyPress).toBe(0)
  })

  it('an ordinary save of 0 neither reads nor writes', async () => {
    await storage().persistKeyPressClickCount()
    expect(native.calls).toEqual([])
  })

  it('an ordinary save that finds a higher stored count raises the local count and writes the stored count', async () => {
    native.files.keyPress = 80
    store.setLocalClickCount(3)
    await storage().persistKeyPressClickCount()
    expect(native.commands()).toEqual(['load_key_press_count', 'save 80'])
    expect(store.localClickCount).toBe(80)
  })

  it('every call carries the environment tag', async () => {
    store.setLocalClickCount(2)
    await storage().persistKeyPressClickCount()
    expect(native.calls.every(([, args]) => args.environment === env)).toBe(true)
  })

  it('a failing command is logged once per failure and the chain goes on', async () => {
    const s = storage()
    store.setLocalClickCount(4)
    native.failing.add('load_key_press_count')
    await s.persistKeyPressClickCount()
    native.failing.clear()
    native.failing.add('save_key_press_count')
    await s.persistKeyPressClickCount()
    native.failing.clear()
    await s.persistKeyPressClickCount()
    expect(logs.map(([area, event, fields, level]) => [area, event, fields.store, fields.reason_code, level])).toEqual([
      ['STORAGE', 'load_failed', 'key_press', 'invalid_data', 'error'],
      ['STORAGE', 'save_failed', 'key_press', 'invalid_data', 'error'],
    ])
    expect(native.files.keyPress).toBe(4)
  })

  it('a read waits for the pending saves and is thrown away when a forced save came meanwhile', async () => {
    const s = storage()
    native.files.keyPress = 50
    native.gate('load_key_press_count')
    const read = s.loadKeyPressClickCount()
    await flush()
    void s.persistKeyPressClickCount(7, { force: true })
    native.gate(null)
    native.releaseAll()
    expect(await read).toBe(7)
  })
})

describe('forced save failure', () => {
  it('after a failed forced save of 0, no read brings the handed-over clicks back', async () => {
    const s = storage()
    native.files.keyPress = 1200
    store.updateUserInfo({ cuid: 'u', total_click_count: 5000 })
    store.setLocalClickCount(0)
    native.failing.add('save_key_press_count')
    await s.persistKeyPressClickCount(0, { force: true })
    native.failing.clear()
    store.incrementLocalClickCount()
    await s.persistKeyPressClickCount()
    expect(store.localClickCount).toBe(1)
    expect(native.files.keyPress).toBe(1)
    expect(native.commands().filter((c) => c === 'load_key_press_count')).toEqual([])
  })

  it('while the forced save is owed, totals, hydration and the login restore do not raise', async () => {
    const s = storage()
    native.files.keyPress = 900
    store.updateUserInfo({ cuid: 'u', total_click_count: 100 })
    native.failing.add('save_key_press_count')
    await s.persistKeyPressClickCount(0, { force: true })
    expect((await s.resolveClickReportGrossTotal()).total).toBe(100)
    await s.hydrateLocalClickCountFromDisk()
    await s.restoreCumulativeClickAfterLogin()
    expect(store.localClickCount).toBe(0)
    native.failing.clear()
    await s.persistKeyPressClickCount()
    // The owed save succeeded: reads count again.
    native.files.keyPress = 40
    await s.hydrateLocalClickCountFromDisk()
    expect(store.localClickCount).toBe(40)
  })
})

describe('hydration', () => {
  it('the first hydration adds the clicks counted while it waited; later ones only raise', async () => {
    const s = storage()
    native.files.keyPress = 100
    store.incrementLocalClickCount()
    native.gate('load_key_press_count')
    const first = s.hydrateLocalClickCountFromDisk()
    await flush()
    store.incrementLocalClickCount()
    store.incrementLocalClickCount()
    native.gate(null)
    native.releaseAll()
    await first
    expect(store.localClickCount).toBe(103)
    native.files.keyPress = 90
    await s.hydrateLocalClickCountFromDisk()
    expect(store.localClickCount).toBe(103)
    native.files.keyPress = 150
    await s.hydrateLocalClickCountFromDisk()
    expect(store.localClickCount).toBe(150)
  })

  it('a save that raised the count during the first hydration does not make it count twice', async () => {
    const s = storage()
    native.files.keyPress = 100
    store.incrementLocalClickCount()
    native.gate('load_key_press_count')
    const first = s.hydrateLocalClickCountFromDisk()
    await flush()
    const save = s.persistKeyPressClickCount()
    await flush()
    native.gate(null)
    expect(native.held()).toBe(2)
    // The save's read answers first and raises the local count to the file's.
    native.releaseNewestFirst()
    await Promise.all([first, save])
    expect(store.localClickCount).toBe(101)
    expect(native.files.keyPress).toBe(100)
  })
})

describe('click reports', () => {
  it('reports server total plus the best of local and stored, and names the local part', async () => {
    store.updateUserInfo({ cuid: 'u', total_click_count: 1000 })
    store.setLocalClickCount(20)
    native.files.keyPress = 35
    const gross = await storage().resolveClickReportGrossTotal()
    expect(gross).toEqual({ total: 1035, includedLocal: 35 })
    expect(store.localClickCount).toBe(35)
  })

  it('signed out the total is the local count', async () => {
    store.setLocalClickCount(9)
    expect(await storage().resolveClickReportGrossTotal()).toEqual({ total: 9, includedLocal: 9 })
    expect(native.calls).toEqual([])
  })
})

describe('reconciliation after a login', () => {
  it.each([
    // The key-press file keeps what stays local; clicks the account took over leave it.
    ['same account', 'u1', env, 1500, 500, 200],
    ['another account', 'u2', env, 1000, 0, 0],
    ['no stored account', '', env, 1200, 200, 200],
    ['a record of another environment', 'u1', 'global-beta', 1200, 200, 200],
  ])('%s', async (_name, storedCuid, storedEnv, final, local, keyPressFile) => {
    store.updateUserInfo({ cuid: 'u1', total_click_count: 1000 })
    native.files.keyPress = 200
    native.files.cumulative = { count: 1500, cuid: storedCuid, environment: storedEnv }
    await storage().restoreCumulativeClickAfterLogin()
    expect(store.localClickCount).toBe(local)
    expect(native.files.cumulative).toEqual({ count: final, cuid: 'u1', environment: env })
    expect(native.files.keyPress).toBe(keyPressFile)
  })

  it('a frozen server total sets the local count to 0', async () => {
    store.updateUserInfo({ cuid: 'u1', total_click_count: 1e20 })
    store.setLocalClickCount(200)
    await storage().restoreCumulativeClickAfterLogin()
    expect(store.localClickCount).toBe(0)
    expect(resolveFinalGrossAfterLogin(1e20, 5, 'a', 'a', 5)).toBe(1e20)
  })

  it('a cuid of blanks writes nothing', async () => {
    await storage().persistCumulativeClickCount(10, '   ')
    expect(native.calls).toEqual([])
  })

  it('a failing cumulative load counts as the empty record and is logged', async () => {
    native.failing.add('load_cumulative_click_count')
    expect(await storage().loadCumulativeClickCount()).toEqual({ count: 0, cuid: '', environment: '' })
    expect(logs.map(([, event, fields]) => [event, fields.store])).toEqual([['load_failed', 'cumulative_click']])
  })
})
