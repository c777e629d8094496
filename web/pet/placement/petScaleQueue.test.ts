import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { createPetScaleQueue, PET_SCALE_DRAG_END_MS, PET_SCALE_RELAYOUT_MS, type PetScaleQueue } from './petScaleQueue'

interface Deferred {
  promise: Promise<void>
  resolve(): void
  reject(error: unknown): void
}

function deferred(): Deferred {
  let resolve!: () => void
  let reject!: (error: unknown) => void
  const promise = new Promise<void>((ok, fail) => {
    resolve = ok
    reject = fail
  })
  return { promise, resolve, reject }
}

interface Fixture {
  queue: PetScaleQueue
  log: string[]
  /** The next window read waits for this; each press takes a new one. */
  geometry: Deferred[]
  /** When set, the next render waits for it. */
  render: { hold: Deferred | null; fail: boolean }
  failApply: Set<number>
}

function fixture(initialScale = 100): Fixture {
  const log: string[] = []
  const geometry: Deferred[] = []
  const render = { hold: null as Deferred | null, fail: false }
  const failApply = new Set<number>()
  const queue = createPetScaleQueue({
    initialScale,
    applyPetScale: (percent) => {
      if (failApply.has(percent)) throw new Error('no style')
      log.push(`draw ${percent}`)
    },
    afterPetScaleApplied: (percent) => log.push(`place ${percent}`),
    scheduleHitRegionSyncCoalesced: () => log.push('regions soon'),
    syncHitRegions: () => log.push('regions'),
    nextRender: () => {
      if (render.fail) return Promise.reject(new Error('gone'))
      const held = render.hold
      render.hold = null
      return held ? held.promise : Promise.resolve()
    },
    readWindowGeometry: () => {
      const read = deferred()
      geometry.push(read)
      return read.promise
    },
    relayout: (reason) => log.push(`relayout ${reason}`),
    schedulePlacementSave: () => log.push('save'),
    syncNativeMenu: () => log.push('menu'),
    reportApplyFailure: (percent) => log.push(`failed ${percent}`),
  })
  return { queue, log, geometry, render, failApply }
}

/** Lets promise chains run, then moves the clock. */
async function tick(ms = 0): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms)
}

beforeEach(() => {
  vi.useFakeTimers()
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('applyPetScaleQueued', () => {
  it.each([
    ['a bigger size is placed first, drawn, placed again, then the regions follow the render', 100, [150], ['place 150', 'draw 150', 'place 150', 'regions', 'save', 'menu']],
    ['a smaller size is drawn before it is placed', 100, [60], ['draw 60', 'place 60', 'regions', 'save', 'menu']],
    ['the size already drawn changes nothing', 120, [120], []],
    ['out of range sizes are clamped', 100, [900], ['place 200', 'draw 200', 'place 200', 'regions', 'save', 'menu']],
  ])('%s', async (_name, initial, requests, expected) => {
    const f = fixture(initial)
    for (const percent of requests) await f.queue.applyPetScaleQueued(percent)
    expect(f.log).toEqual(expected)
    await tick(PET_SCALE_RELAYOUT_MS)
    expect(f.log.filter((entry) => entry.startsWith('relayout'))).toEqual(expected.length ? ['relayout pet-scale'] : [])
  })

  it('requests made while one is drawn collapse into the newest, in one run', async () => {
    const f = fixture(100)
    const render = deferred()
    f.render.hold = render
    const first = f.queue.applyPetScaleQueued(110)
    await tick()
    for (const percent of [120, 130, 140]) void f.queue.applyPetScaleQueued(percent)
    expect(f.log.filter((entry) => entry.startsWith('draw'))).toEqual(['draw 110'])
    render.resolve()
    await first
    expect(f.log.filter((entry) => entry.startsWith('draw'))).toEqual(['draw 110', 'draw 140'])
    expect(f.log.filter((entry) => entry === 'menu')).toHaveLength(1)
    await tick(PET_SCALE_RELAYOUT_MS - 1)
    expect(f.log).not.toContain('relayout pet-scale')
    await tick(1)
    expect(f.log.filter((entry) => entry.startsWith('relayout'))).toEqual(['relayout pet-scale'])
    expect(f.queue.appliedScale()).toBe(140)
  })

  it('a failed application is reported and the next request is applied', async () => {
    const f = fixture(100)
    f.failApply.add(130)
    await f.queue.applyPetScaleQueued(130)
    expect(f.log).toContain('failed 130')
    expect(f.queue.appliedScale()).toBe(100)
    await f.queue.applyPetScaleQueued(90)
    expect(f.log).toContain('draw 90')
    expect(f.queue.appliedScale()).toBe(90)
  })
})

describe('handlePetScaleDrag', () => {
  it('holds the sizes until the window answered, then draws the newest at once; the relayout waits for the release', async () => {
    const f = fixture(100)
    void f.queue.handlePetScaleDrag(true)
    for (const percent of [110, 150, 130]) await f.queue.applyPetScaleQueued(percent)
    expect(f.log).toEqual([])
    f.geometry[0]!.resolve()
    await tick()
    expect(f.log).toEqual(['place 130', 'draw 130', 'place 130', 'regions soon', 'menu'])
    await f.queue.applyPetScaleQueued(140)
    expect(f.log.slice(5)).toEqual(['place 140', 'draw 140', 'place 140', 'regions soon', 'menu'])
    await tick(1000)
    expect(f.log).not.toContain('relayout pet-scale')
    expect(f.queue.dragRunning()).toBe(true)

    f.log.length = 0
    void f.queue.handlePetScaleDrag(false)
    await tick(PET_SCALE_DRAG_END_MS - 1)
    expect(f.log).toEqual([])
    expect(f.queue.dragRunning()).toBe(true)
    await tick(1)
    expect(f.log).toEqual(['place 140', 'regions', 'save'])
    expect(f.queue.dragRunning()).toBe(false)
    await tick(PET_SCALE_RELAYOUT_MS)
    expect(f.log).toEqual(['place 140', 'regions', 'save', 'relayout pet-scale'])
  })

  it('a press soon after a release cancels the end-of-drag work', async () => {
    const f = fixture(100)
    void f.queue.handlePetScaleDrag(true)
    f.geometry[0]!.resolve()
    await tick()
    void f.queue.handlePetScaleDrag(false)
    await tick(PET_SCALE_DRAG_END_MS / 2)
    void f.queue.handlePetScaleDrag(true)
    await tick(PET_SCALE_DRAG_END_MS + PET_SCALE_RELAYOUT_MS)
    expect(f.log).toEqual([])
    expect(f.queue.dragRunning()).toBe(true)
    // Sizes sent after the second press wait for its own answer.
    await f.queue.applyPetScaleQueued(160)
    expect(f.log).toEqual([])
    f.geometry[1]!.resolve()
    await tick()
    expect(f.log).toContain('draw 160')
  })

  it('a release before the window answered still draws the held size once it answers', async () => {
    const f = fixture(100)
    void f.queue.handlePetScaleDrag(true)
    await f.queue.applyPetScaleQueued(170)
    void f.queue.handlePetScaleDrag(false)
    await tick(PET_SCALE_DRAG_END_MS + PET_SCALE_RELAYOUT_MS)
    f.geometry[0]!.resolve()
    await tick(PET_SCALE_RELAYOUT_MS)
    expect(f.log.filter((entry) => entry.startsWith('draw') || entry.startsWith('relayout'))).toEqual(['relayout pet-scale', 'draw 170', 'relayout pet-scale'])
    expect(f.queue.dragRunning()).toBe(false)
  })

  it('a size from the tray after the release wins over one the drag still holds', async () => {
    const f = fixture(100)
    void f.queue.handlePetScaleDrag(true)
    await f.queue.applyPetScaleQueued(170)
    void f.queue.handlePetScaleDrag(false)
    await f.queue.applyPetScaleQueued(75)
    f.geometry[0]!.resolve()
    await tick(PET_SCALE_DRAG_END_MS + PET_SCALE_RELAYOUT_MS)
    expect(f.log.filter((entry) => entry.startsWith('draw'))).toEqual(['draw 75'])
    expect(f.queue.appliedScale()).toBe(75)
  })

  it.each([
    ['the window read fails', (f: Fixture) => f.geometry[0]!.reject(new Error('no window'))],
    ['the window answers after the release was worked off', async (f: Fixture) => {
      void f.queue.handlePetScaleDrag(false)
      await tick(PET_SCALE_DRAG_END_MS)
      f.geometry[0]!.resolve()
    }],
  ])('leaves no drag flag behind when %s', async (_name, act) => {
    const f = fixture(100)
    void f.queue.handlePetScaleDrag(true)
    await f.queue.applyPetScaleQueued(120)
    await act(f)
    await tick()
    expect(f.log).toContain('draw 120')
    void f.queue.handlePetScaleDrag(false)
    await tick(PET_SCALE_DRAG_END_MS + PET_SCALE_RELAYOUT_MS)
    expect(f.queue.dragRunning()).toBe(false)
    // Outside a drag a size is drawn and laid out again.
    f.log.length = 0
    await f.queue.applyPetScaleQueued(90)
    await tick(PET_SCALE_RELAYOUT_MS)
    expect(f.log).toEqual(['draw 90', 'place 90', 'regions', 'save', 'menu', 'relayout pet-scale'])
  })

  it('a render that fails at the end of a drag still clears the drag', async () => {
    const f = fixture(100)
    void f.queue.handlePetScaleDrag(true)
    f.geometry[0]!.resolve()
    await tick()
    f.render.fail = true
    void f.queue.handlePetScaleDrag(false)
    await tick(PET_SCALE_DRAG_END_MS)
    expect(f.queue.dragRunning()).toBe(false)
    f.render.fail = false
    void f.queue.handlePetScaleDrag(true)
    f.geometry[1]!.resolve()
    await tick()
    void f.queue.handlePetScaleDrag(false)
    await tick(PET_SCALE_DRAG_END_MS + PET_SCALE_RELAYOUT_MS)
    expect(f.log).toContain('relayout pet-scale')
  })

  it('dispose cancels the pending end-of-drag work and relayout', async () => {
    const f = fixture(100)
    await f.queue.applyPetScaleQueued(120)
    void f.queue.handlePetScaleDrag(true)
    f.geometry[0]!.resolve()
    await tick()
    void f.queue.handlePetScaleDrag(false)
    f.queue.dispose()
    await tick(1000)
    expect(f.log.filter((entry) => entry.startsWith('relayout'))).toEqual([])
  })

  it('the end of the scope it was made in cancels the pending end-of-drag work', async () => {
    const scope = effectScope()
    const f = scope.run(() => fixture(100))!
    await f.queue.applyPetScaleQueued(120)
    void f.queue.handlePetScaleDrag(true)
    f.geometry[0]!.resolve()
    await tick()
    void f.queue.handlePetScaleDrag(false)
    scope.stop()
    await tick(1000)
    expect(f.log.filter((entry) => entry.startsWith('relayout'))).toEqual([])
    expect(vi.getTimerCount()).toBe(0)
  })
})
