import { describe, expect, it } from 'vitest'
import { gridColumns, gridHeight, gridRows, gridWindow, isScrollableAssetId, scrollTopForIndex } from './virtualGrid'

describe('grid geometry', () => {
  it.each([
    ['9 items in 4 columns', 9, 4, 3, 481],
    ['empty', 0, 4, 0, 0],
    ['one item', 1, 4, 1, 163],
    ['exactly one full row', 4, 4, 1, 163],
  ])('%s', (_label, count, columns, rows, height) => {
    expect(gridRows(count, columns)).toBe(rows)
    expect(gridHeight(gridRows(count, columns))).toBe(height)
  })

  it.each([
    [0, 1],
    [100, 1],
    [48 + 120, 1],
    [48 + 120 + 140, 2],
    [48 + 4 * 140 - 20, 4],
    [48 + 4 * 140 - 21, 3],
    [Number.NaN, 1],
  ])('an inner width of %s px gives %s columns', (width, columns) => {
    expect(gridColumns(width)).toBe(columns)
  })

  it('draws the first rows plus two below the view at the top', () => {
    // 4 columns, 100 items: 25 rows; a 400 px view at the top shows rows 0-2.
    const w = gridWindow({ count: 100, innerWidth: 608, listTop: 0, containerTop: 0, containerHeight: 400 })
    expect([w.columns, w.rows, w.firstRow, w.endRow, w.startIndex, w.endIndex, w.blockTop]).toEqual([4, 25, 0, 5, 0, 20, 12])
  })

  it('draws two rows above and below a scrolled view, and stops at the end row', () => {
    const middle = gridWindow({ count: 100, innerWidth: 608, listTop: -1600, containerTop: 0, containerHeight: 400 })
    // offset 1600: rows floor(1588/159)=9 .. ceil(1988/159)=13, plus two each side.
    expect([middle.firstRow, middle.endRow, middle.blockTop]).toEqual([7, 15, 12 + 7 * 159])
    const end = gridWindow({ count: 100, innerWidth: 608, listTop: -5000, containerTop: 0, containerHeight: 400 })
    expect([end.endRow, end.endIndex]).toEqual([25, 100])
    expect(end.firstRow).toBeGreaterThan(0)
  })

  it('draws nothing for an empty list', () => {
    const w = gridWindow({ count: 0, innerWidth: 608, listTop: 0, containerTop: 0, containerHeight: 400 })
    expect([w.height, w.startIndex, w.endIndex]).toEqual([0, 0, 0])
  })

  it.each([0, -3, Number.NaN, '12', null])('refuses %s as an id to scroll to', (id) => {
    expect(isScrollableAssetId(id)).toBe(false)
  })

  it('scrolls to the row of an item, 8 px above it, within the scroll range', () => {
    const base = { columns: 4, scrollTop: 100, listTop: 50, containerTop: 10, scrollHeight: 5000, clientHeight: 500 }
    expect(scrollTopForIndex({ ...base, index: 9 })).toBe(100 + 40 + 12 + 2 * 159 - 8)
    expect(scrollTopForIndex({ ...base, index: 0, scrollTop: 0, listTop: 0, containerTop: 0 })).toBe(4)
    expect(scrollTopForIndex({ ...base, index: 400 })).toBe(4500)
  })
})
