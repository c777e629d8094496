import { describe, expect, it } from 'vitest'
import { isEmptyAccessory, readPositiveAssetId, readRoomId } from './valueRules'

describe('value rules', () => {
  it.each([
    [5, 5],
    ['7', 7],
    ['', 0],
    ['x', 0],
    [Number.NaN, 0],
    [null, 0],
    [true, 0],
    [{}, 0],
  ])('id %j reads as %j', (value, id) => expect(readRoomId(value)).toBe(id))

  it.each([
    [12, 12],
    ['12', 12],
    [' 12 ', 12],
    ['012', 0],
    ['12.0', 0],
    ['1e3', 0],
    [0, 0],
    [-3, 0],
    ['abc', 0],
    [Infinity, 0],
  ])('asset id %j reads as %j', (value, id) => expect(readPositiveAssetId(value)).toBe(id))

  it.each([
    [undefined, true],
    ['', true],
    ['  ', true],
    [0, true],
    ['0', true],
    [40, false],
    ['40', false],
  ])('accessory %j empty: %j', (value, empty) => expect(isEmptyAccessory(value)).toBe(empty))
})
