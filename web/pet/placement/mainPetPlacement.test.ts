import { describe, expect, it } from 'vitest'
import {
  isF5Key,
  MAIN_PET_PLACEMENT_STORAGE_KEY,
  readMainPetPlacement,
  writeMainPetPlacement,
} from './mainPetPlacement'

function storageWith(text: string | null): Storage {
  const storage = new Map<string, string>()
  if (text !== null) storage.set(MAIN_PET_PLACEMENT_STORAGE_KEY, text)
  return {
    getItem: (key: string) => storage.get(key) ?? null,
    setItem: (key: string, value: string) => void storage.set(key, value),
    removeItem: (key: string) => void storage.delete(key),
    clear: () => storage.clear(),
    key: () => null,
    get length() {
      return storage.size
    },
  }
}

describe('stored placement', () => {
  it.each([
    ['clamps the ratio and keeps only true edge flags', '{"x":{"ratio":2},"y":{"ratio":0.5,"minEdge":"yes"}}', {
      x: { ratio: 1, minEdge: false, maxEdge: false },
      y: { ratio: 0.5, minEdge: false, maxEdge: false },
    }],
    ['keeps edge flags stored as true', '{"x":{"ratio":-1,"minEdge":true},"y":{"ratio":0,"maxEdge":true}}', {
      x: { ratio: 0, minEdge: true, maxEdge: false },
      y: { ratio: 0, minEdge: false, maxEdge: true },
    }],
    ['an axis without a ratio reads as none', '{"x":{"ratio":0.2},"y":{}}', null],
    ['a ratio that is not a finite number reads as none', '{"x":{"ratio":"0.2"},"y":{"ratio":0.1}}', null],
    ['broken JSON reads as none', '{"x":', null],
    ['a missing entry reads as none', null, null],
  ])('%s', (_name, stored, expected) => {
    expect(readMainPetPlacement(storageWith(stored))).toEqual(expected)
  })

  it('writes normalised axes and nothing for an invalid one', () => {
    const storage = storageWith(null)
    writeMainPetPlacement({ x: { ratio: 1.5, minEdge: 1 }, y: { ratio: 0.25, maxEdge: true } }, storage)
    expect(JSON.parse(storage.getItem(MAIN_PET_PLACEMENT_STORAGE_KEY) ?? 'null')).toEqual({
      x: { ratio: 1, minEdge: false, maxEdge: false },
      y: { ratio: 0.25, minEdge: false, maxEdge: true },
    })
    writeMainPetPlacement({ x: { ratio: 0.5 }, y: null }, storage)
    expect(readMainPetPlacement(storage)?.x.ratio).toBe(1)
  })

  it('ignores a storage that refuses writes', () => {
    const storage = storageWith(null)
    storage.setItem = () => {
      throw new Error('QuotaExceededError')
    }
    expect(() => writeMainPetPlacement({ x: { ratio: 0 }, y: { ratio: 0 } }, storage)).not.toThrow()
  })
})

describe('development reload key', () => {
  it('counts "F5" and "f5" as F5', () => {
    expect([isF5Key('F5'), isF5Key('f5'), isF5Key('F6'), isF5Key(116)]).toEqual([true, true, false, false])
  })
})
