import { describe, expect, it } from 'vitest'
import { useDisplaySwitchResponders } from './useDisplaySwitchResponders'

const NO_INSETS = { left: 0, top: 0, right: 0, bottom: 48 }

describe('display switch responders', () => {
  function page(viewports: Array<{ width: number; height: number }>) {
    let v = 0
    const placed: Array<{ left: number; top: number }> = []
    const answers: string[] = []
    const responders = useDisplaySwitchResponders({
      viewport: () => viewports[Math.min(v, viewports.length - 1)]!,
      dock: () => ({ left: 700, top: 400 }),
      petScale: () => 100,
      refreshSafeArea: async () => {},
      rawInsets: () => NO_INSETS,
      placeDock: (p) => void placed.push(p),
      nextFrame: async () => void (v += 1),
      sleep: async () => {},
      afterLayout: () => {},
      answerPrepare: async (id) => void answers.push(`prepare:${id}`),
      answerLayout: async (id) => void answers.push(`layout:${id}`),
    })
    return { responders, placed, answers }
  }

  it('puts the pet back exactly on a screen of the same size, by ratio on another', async () => {
    const same = page([{ width: 1920, height: 1080 }])
    await same.responders.handleSwitchPrepareRequest({ requestId: 'r1', sourceFingerprint: null, targetFingerprint: 't' })
    await same.responders.handleSwitchLayoutRequest({ requestId: 'r1', targetFingerprint: 't', targetWidth: 1920, targetHeight: 1080 })
    expect(same.placed).toEqual([{ left: 700, top: 400 }])
    const other = page([{ width: 1920, height: 1080 }, { width: 1920, height: 1080 }, { width: 1280, height: 720 }])
    await other.responders.handleSwitchPrepareRequest({ requestId: 'r2', sourceFingerprint: null, targetFingerprint: 't' })
    await other.responders.handleSwitchLayoutRequest({ requestId: 'r2', targetFingerprint: 't', targetWidth: 1280, targetHeight: 720 })
    expect(other.placed[0]!.left).toBeLessThan(700)
    expect(other.answers).toEqual(['prepare:r2', 'layout:r2'])
  })

  it('a layout request of another switch places nothing but is still answered', async () => {
    const p = page([{ width: 1920, height: 1080 }])
    await p.responders.handleSwitchPrepareRequest({ requestId: 'a', sourceFingerprint: null, targetFingerprint: 't' })
    await p.responders.handleSwitchLayoutRequest({ requestId: 'b', targetFingerprint: 't', targetWidth: 1920, targetHeight: 1080 })
    expect(p.placed).toEqual([])
    expect(p.answers).toEqual(['prepare:a', 'layout:b'])
  })
})
