import fc from 'fast-check'
import { describe, expect, it } from 'vitest'
import { outsideJson, outsideKeys } from '../tests/support/outsideJson'
import {
  DESKTOP_PET_POSITIONS,
  DESKTOP_PLIM_SETTINGS_KEYS,
  DESKTOP_PLIM_SETTINGS_STORAGE_KEY,
  loadDesktopPlimSettings,
  persistDesktopPlimSettings,
  readStoredDesktopPlimSettings,
  type DesktopPlimSettings,
} from './desktopSettings'

const KNOWN = [...DESKTOP_PLIM_SETTINGS_KEYS] as string[]
const RETIRED = ['alwaysOnTop', 'petDockVisible']
const RUNS = { numRuns: 300 }

/** A stored record: known keys with any value, retired and unknown keys (prototype names among them). */
const storedRecord = fc
  .dictionary(outsideKeys([...KNOWN, ...RETIRED]), outsideJson([], 2), { maxKeys: 14 })
  .map((record) => JSON.parse(JSON.stringify(record)) as Record<string, unknown>)

/** A change as the pages make one: any of the known keys, each of its own type (numbers of any size). */
const change: fc.Arbitrary<Partial<DesktopPlimSettings>> = fc.record(
  {
    onlyShowSelf: fc.boolean(),
    position: fc.constantFrom(...DESKTOP_PET_POSITIONS),
    windowOpacity: fc.double(),
    petScale: fc.double(),
    windowPassthrough: fc.boolean(),
    hoverAutoHide: fc.boolean(),
    alwaysShowChest: fc.boolean(),
    gameMode: fc.boolean(),
    autoGameModeOnFullscreen: fc.boolean(),
    launchAtLogin: fc.boolean(),
    showTaskbarIcon: fc.boolean(),
  },
  { requiredKeys: [] },
)

/** The record's JSON with its keys in one order, so that two records compare by content. */
const canonical = (record: object) => JSON.stringify(Object.fromEntries(Object.entries(record).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))))

const unknownKeysOf = (record: object) => Object.keys(record).filter((key) => !KNOWN.includes(key) && !RETIRED.includes(key))

function memoryStorage(): Pick<Storage, 'getItem' | 'setItem'> & { items: Map<string, string> } {
  const items = new Map<string, string>()
  return { items, getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) }
}

function expectUsable(settings: DesktopPlimSettings) {
  expect(Object.getPrototypeOf(settings)).toBe(Object.prototype)
  expect(DESKTOP_PET_POSITIONS).toContain(settings.position)
  expect(settings.windowOpacity).toBeGreaterThanOrEqual(0)
  expect(settings.windowOpacity).toBeLessThanOrEqual(100)
  expect(Number.isInteger(settings.petScale) && settings.petScale >= 50 && settings.petScale <= 200).toBe(true)
  for (const key of KNOWN) if (!['position', 'windowOpacity', 'petScale'].includes(key)) expect(typeof settings[key as keyof DesktopPlimSettings]).toBe('boolean')
}

describe('the stored desktop settings record, on any stored entry', () => {
  it('reads usable settings, keeps every unknown key as stored and takes no prototype from one', () => {
    fc.assert(
      fc.property(storedRecord, (record) => {
        const { settings } = readStoredDesktopPlimSettings(JSON.stringify(record))
        expectUsable(settings)
        expect(unknownKeysOf(settings).sort()).toEqual(unknownKeysOf(record).sort())
        for (const key of unknownKeysOf(record)) {
          expect(Object.prototype.hasOwnProperty.call(settings, key)).toBe(true)
          expect(JSON.stringify(Object.getOwnPropertyDescriptor(settings, key)!.value)).toBe(JSON.stringify(record[key]))
        }
        for (const key of RETIRED) expect(Object.prototype.hasOwnProperty.call(settings, key)).toBe(false)
        expect(({} as Record<string, unknown>).polluted).toBeUndefined()
      }),
      RUNS,
    )
  })

  it('reads any text without throwing', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), outsideJson().map((value) => JSON.stringify(value))), (text) => {
        expectUsable(readStoredDesktopPlimSettings(text).settings)
      }),
      RUNS,
    )
  })

  it('reads back what a change wrote, the unknown keys with it', () => {
    fc.assert(
      fc.property(storedRecord, change, (stored, patch) => {
        const storage = memoryStorage()
        storage.setItem(DESKTOP_PLIM_SETTINGS_STORAGE_KEY, JSON.stringify(stored))
        const written = persistDesktopPlimSettings(patch, storage)
        const again = loadDesktopPlimSettings(storage)
        expectUsable(again)
        expect(canonical(again)).toBe(canonical(JSON.parse(storage.items.get(DESKTOP_PLIM_SETTINGS_STORAGE_KEY)!) as object))
        expect(canonical(again)).toBe(canonical(written))
        for (const key of unknownKeysOf(stored)) expect(JSON.stringify(Object.getOwnPropertyDescriptor(again, key)!.value)).toBe(JSON.stringify(stored[key]))
      }),
      RUNS,
    )
  })
})
