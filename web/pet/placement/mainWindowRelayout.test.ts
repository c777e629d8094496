import { describe, expect, it, vi } from 'vitest'
import { relayoutMainWindow, type MainWindowRelayoutDeps } from './mainWindowRelayout'

function deps(options: { failBounds?: boolean } = {}) {
  const log: string[] = []
  const d: MainWindowRelayoutDeps = {
    nextRenderAndFrame: async () => void log.push('frame'),
    suspendContentBoundsRelocate: (ms) => void log.push(`suspend ${ms}`),
    syncContentBounds: async ({ relocate }) => {
      log.push(`bounds relocate=${relocate}`)
      if (options.failBounds) throw new Error('no monitor')
    },
    applyCornerPlacement: async () => void log.push('corner'),
    clampToMonitor: async () => void log.push('clamp'),
    onWindowResize: () => void log.push('resize'),
    syncHitRegions: () => void log.push('regions'),
    invalidateHoverRects: () => void log.push('hover cache'),
    schedulePlacementSave: () => void log.push('save'),
  }
  return { d, log }
}

const TAIL = ['resize', 'regions', 'hover cache', 'save']

describe('relayoutMainWindow', () => {
  it.each([
    ['pet-scale', ['frame', 'suspend 320', 'bounds relocate=false', ...TAIL]],
    ['corner-applied', ['frame', 'bounds relocate=false', 'corner', ...TAIL]],
    ['manual', ['frame', 'bounds relocate=true', 'clamp', ...TAIL]],
    [undefined, ['frame', 'bounds relocate=true', 'clamp', ...TAIL]],
  ])('reason %s', async (reason, expected) => {
    const { d, log } = deps()
    await relayoutMainWindow(d, reason)
    expect(log).toEqual(expected)
  })

  it('a failed step still leaves the regions, the hover cache and the save done', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const { d, log } = deps({ failBounds: true })
    await relayoutMainWindow(d, 'corner-applied')
    expect(log).toEqual(['frame', 'bounds relocate=false', ...TAIL])
    vi.restoreAllMocks()
  })
})
