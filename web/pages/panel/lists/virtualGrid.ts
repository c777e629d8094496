// Geometry of the windowed tile grid: fixed tiles, gaps and padding, and the
// rows in view plus a margin. Pure numbers so the list component only reads
// rectangles and applies the result.

export const TILE_WIDTH = 120
export const TILE_HEIGHT = 139
export const TILE_GAP = 20
export const GRID_PAD_Y = 12
export const GRID_PAD_X = 24
export const ROW_PITCH = TILE_HEIGHT + TILE_GAP
export const OVERSCAN_ROWS = 2
/** Space left above an item scrolled to. */
export const SCROLL_MARGIN = 8

export function gridColumns(innerWidth: number): number {
  const usable = Math.max(0, (Number.isFinite(innerWidth) ? innerWidth : 0) - 2 * GRID_PAD_X)
  return Math.max(1, Math.floor((usable + TILE_GAP) / (TILE_WIDTH + TILE_GAP)))
}

export function gridRows(count: number, columns: number): number {
  return count > 0 ? Math.ceil(count / Math.max(1, columns)) : 0
}

export function gridHeight(rows: number): number {
  return rows > 0 ? 2 * GRID_PAD_Y + rows * TILE_HEIGHT + (rows - 1) * TILE_GAP : 0
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value))

export interface GridWindow {
  columns: number
  rows: number
  height: number
  firstRow: number
  endRow: number
  /** Index range of the drawn items, end excluded. */
  startIndex: number
  endIndex: number
  /** Top of the drawn block below the list's top. */
  blockTop: number
}

/** The drawn part of the grid, from the list's inner width and the on-screen tops and height of list and container. */
export function gridWindow(input: { count: number; innerWidth: number; listTop: number; containerTop: number; containerHeight: number }): GridWindow {
  const columns = gridColumns(input.innerWidth)
  const rows = gridRows(input.count, columns)
  const height = gridHeight(rows)
  const offset = clamp(input.containerTop - input.listTop, 0, height)
  const visible = clamp(input.containerHeight, 0, height - offset)
  const firstRow = Math.max(0, Math.floor((offset - GRID_PAD_Y) / ROW_PITCH) - OVERSCAN_ROWS)
  const endRow = Math.min(rows, Math.ceil((offset + visible - GRID_PAD_Y) / ROW_PITCH) + OVERSCAN_ROWS)
  const startIndex = Math.min(input.count, firstRow * columns)
  const endIndex = Math.max(startIndex, Math.min(input.count, endRow * columns))
  return { columns, rows, height, firstRow, endRow, startIndex, endIndex, blockTop: GRID_PAD_Y + firstRow * ROW_PITCH }
}

export function isScrollableAssetId(id: unknown): id is number {
  return typeof id === 'number' && Number.isFinite(id) && id > 0
}

/** The container scroll position that shows the row of item `index`, clamped to the scroll range. */
export function scrollTopForIndex(input: {
  index: number
  columns: number
  scrollTop: number
  listTop: number
  containerTop: number
  scrollHeight: number
  clientHeight: number
}): number {
  const row = Math.floor(input.index / Math.max(1, input.columns))
  const target = input.scrollTop + (input.listTop - input.containerTop) + GRID_PAD_Y + row * ROW_PITCH - SCROLL_MARGIN
  return clamp(target, 0, Math.max(0, input.scrollHeight - input.clientHeight))
}
