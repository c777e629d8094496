import { describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import type { UnlistenFn } from './bridge'
import { useScopedListeners, type ScopedListeners } from './scopedListeners'

/** A registration the test answers when it wants, with a release that counts its calls. */
function pending() {
  const release = vi.fn<UnlistenFn>()
  let answer = (_: UnlistenFn) => {}
  let refuse = (_: unknown) => {}
  const registration = new Promise<UnlistenFn>((resolve, reject) => ((answer = resolve), (refuse = reject)))
  return { registration, release, answer: () => answer(release), refuse }
}

function inScope(onRefused?: (error: unknown, what: string) => void) {
  const scope = effectScope()
  const listeners = scope.run(() => useScopedListeners(onRefused)) as ScopedListeners
  return { scope, listeners }
}

describe('scoped listeners', () => {
  it('releases every listener and every owned release once when the scope ends', async () => {
    const { scope, listeners } = inScope()
    const bus = [pending(), pending()]
    const removeDom = vi.fn()
    const kept = bus.map((one) => listeners.keep(one.registration))
    listeners.own(removeDom)
    for (const one of bus) one.answer()
    await Promise.all(kept)
    expect(bus.map((one) => one.release.mock.calls.length)).toEqual([0, 0])
    expect(listeners.ended).toBe(false)

    scope.stop()
    expect(listeners.ended).toBe(true)
    listeners.end()
    expect(bus.map((one) => one.release.mock.calls.length)).toEqual([1, 1])
    expect(removeDom).toHaveBeenCalledTimes(1)
  })

  it('releases at once what is handed over after the scope ended', async () => {
    const { scope, listeners } = inScope()
    const late = pending()
    const kept = listeners.keep(late.registration)
    scope.stop()
    late.answer()
    await kept
    expect(late.release).toHaveBeenCalledTimes(1)
    const stopWatch = vi.fn()
    listeners.own(stopWatch)
    expect(stopWatch).toHaveBeenCalledTimes(1)
  })

  it('hands a refusal to onRefused with what was registered, and keeps the others', async () => {
    const refused: Array<[unknown, string]> = []
    const { scope, listeners } = inScope((error, what) => refused.push([error, what]))
    const bad = pending()
    const good = pending()
    const kept = [listeners.keep(bad.registration, 'desktop changes'), listeners.keep(good.registration)]
    bad.refuse(new Error('no bus'))
    good.answer()
    await Promise.all(kept)
    expect(refused).toEqual([[new Error('no bus'), 'desktop changes']])
    scope.stop()
    expect(good.release).toHaveBeenCalledTimes(1)
  })

  it('without onRefused the refusal reaches the caller', async () => {
    const { listeners } = inScope()
    const bad = pending()
    const kept = listeners.keep(bad.registration)
    bad.refuse(new Error('no bus'))
    await expect(kept).rejects.toThrow('no bus')
  })

  it('outside a scope holds until end() is called', async () => {
    const listeners = useScopedListeners()
    const one = pending()
    const kept = listeners.keep(one.registration)
    one.answer()
    await kept
    expect(one.release).not.toHaveBeenCalled()
    listeners.end()
    listeners.end()
    expect(one.release).toHaveBeenCalledTimes(1)
  })
})
