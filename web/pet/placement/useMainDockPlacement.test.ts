import { describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { clampFullscreenDockPosition, mainPetDockLayoutOrigin } from '../../shell/dockGeometry'
import { DRAG_THRESHOLD_PX, useMainDockPlacement } from './useMainDockPlacement'
import { useMainWindowContentBounds } from './useMainWindowContentBounds'

function placement(locks: { interaction?: boolean; drag?: boolean } = {}) {
  const calls: unknown[][] = []
  const note = (...entry: unknown[]) => calls.push(entry)
  const dock = useMainDockPlacement({
    petDockRef: ref(null),
    syncMainHitRegion: async () => void note('sync'),
    beginFullscreenDragHitFreeze: () => note('freeze'),
    followFullscreenDragHitByDelta: (dx, dy) => note('follow', dx, dy),
    endFullscreenDragHitFreeze: () => note('unfreeze'),
    beginFullscreenDockSnapHitFreeze: (dx, dy) => note('snap', dx, dy),
    restoreFullscreenMainPassthrough: () => void note('restore'),
    onDockClick: () => note('click'),
    onDockDragEnd: (moved) => note('end', moved),
    isInteractionLocked: () => locks.interaction ?? false,
    isPetDragLocked: () => locks.drag ?? false,
    safeInsets: () => ({ left: 0, top: 0, right: 0, bottom: 0 }),
    storedPetScale: () => 100,
  })
  return { dock, calls }
}

describe('useMainDockPlacement', () => {
  it('starts at the layout origin of the stored scale', () => {
    const { dock } = placement()
    expect({ left: dock.dockLeft.value, top: dock.dockTop.value }).toEqual(mainPetDockLayoutOrigin(100))
  })

  it('a press that moves no more than the threshold is a click and leaves the dock where it is', async () => {
    const { dock, calls } = placement()
    const start = { left: dock.dockLeft.value, top: dock.dockTop.value }
    dock.beginDockPointerAt(300, 300)
    dock.moveDockPointerAt(300 + DRAG_THRESHOLD_PX, 300 - DRAG_THRESHOLD_PX)
    await dock.finishDockPointerGesture()
    expect({ left: dock.dockLeft.value, top: dock.dockTop.value }).toEqual(start)
    expect(calls.filter(([c]) => c !== 'sync')).toEqual([['freeze'], ['unfreeze'], ['restore'], ['click'], ['end', false]])
  })

  it('a drag past the threshold moves the dock by the pointer, inside the window', async () => {
    const { dock, calls } = placement()
    const start = { left: dock.dockLeft.value, top: dock.dockTop.value }
    dock.beginDockPointerAt(300, 300)
    dock.moveDockPointerAt(310, 300) // passes the threshold only
    dock.moveDockPointerAt(330, 280)
    const expected = clampFullscreenDockPosition(start.left + 30, start.top - 20, 100, window.innerWidth, window.innerHeight, null)
    expect({ left: dock.dockLeft.value, top: dock.dockTop.value }).toEqual(expected)
    expect(calls).toContainEqual(['follow', expected.left - start.left, expected.top - start.top])
    dock.moveDockPointerAt(-1e9, -1e9)
    const far = clampFullscreenDockPosition(-1e9, -1e9, 100, window.innerWidth, window.innerHeight, null)
    expect({ left: dock.dockLeft.value, top: dock.dockTop.value }).toEqual(far)
    await dock.finishDockPointerGesture()
    expect(calls).toContainEqual(['end', true])
    expect(calls).not.toContainEqual(['click'])
  })

  it('the update lock refuses the press; the drag lock keeps the pet still', () => {
    const locked = placement({ interaction: true })
    locked.dock.beginDockPointerAt(300, 300)
    expect(locked.dock.draggingDock.value).toBe(false)
    expect(locked.calls).toEqual([])

    const still = placement({ drag: true })
    const start = still.dock.dockLeft.value
    still.dock.beginDockPointerAt(300, 300)
    still.dock.moveDockPointerAt(400, 300)
    still.dock.moveDockPointerAt(500, 300)
    expect(still.dock.dockLeft.value).toBe(start)
  })

  it('a cancelled gesture ends the freeze and re-syncs', () => {
    const { dock, calls } = placement()
    dock.beginDockPointerAt(300, 300)
    dock.cancelDockPointerGesture()
    expect(dock.draggingDock.value).toBe(false)
    expect(calls.slice(-2)).toEqual([['unfreeze'], ['sync']])
  })
})

describe('useMainWindowContentBounds', () => {
  function bounds(ensure: () => Promise<void>) {
    const snapped: number[][] = []
    const lines: unknown[] = []
    let clock = 0
    const helper = useMainWindowContentBounds({
      petDockRef: ref(null),
      petDockVisible: ref(true),
      snapDockToContentOrigin: (left, top, scale) => void snapped.push([left, top, scale ?? -1]),
      dockLeft: ref(0),
      dockTop: ref(0),
      ensureMainFullscreenShell: ensure,
      logDiagnostic: async (...args: unknown[]) => void lines.push(args),
      now: () => clock,
    })
    return { helper, snapped, lines, advance: (ms: number) => (clock += ms) }
  }

  it('relocates to the layout origin unless relocation is suspended', async () => {
    const { helper, snapped, advance } = bounds(async () => {})
    helper.suspendContentBoundsRelocate(200)
    await helper.syncMainWindowContentBoundsNow({ relocate: true })
    expect(snapped).toEqual([])
    advance(200)
    await helper.syncMainWindowContentBoundsNow({ relocate: true })
    const origin = mainPetDockLayoutOrigin(100)
    expect(snapped).toEqual([[origin.left, origin.top, 100]])
  })

  it('runs one at a time, keeps the newest request made meanwhile, and logs failures once a minute', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    try {
      let runs = 0
      const { helper, snapped, lines, advance } = bounds(async () => {
        runs += 1
        throw new Error('no monitor')
      })
      const first = helper.syncMainWindowContentBoundsNow()
      await helper.syncMainWindowContentBoundsNow({ relocate: false })
      await helper.syncMainWindowContentBoundsNow({ relocate: true })
      await first
      expect(runs).toBe(1)
      await vi.advanceTimersByTimeAsync(60)
      await vi.waitFor(() => expect(runs).toBe(2))
      expect(snapped).toEqual([]) // the relocation failed with the run
      expect(lines).toHaveLength(1)
      advance(60_000)
      await helper.syncMainWindowContentBoundsNow()
      expect(lines).toHaveLength(2)
    } finally {
      vi.useRealTimers()
      vi.restoreAllMocks()
    }
  })
})
