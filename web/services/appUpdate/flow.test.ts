import { describe, expect, it } from 'vitest'
import { createAppUpdateFlow, type InstallProgress } from './flow'
import { commands, fakeTimersPerTest, harness } from './updateWorld.fake'

fakeTimersPerTest()

describe('the flow', () => {
  it('downloads with progress, prepares the exit, then installs', async () => {
    const h = harness()
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    const progress: InstallProgress[] = []
    await flow.requestAppUpdateInstall((p) => progress.push(p))
    expect(progress.map((p) => [p.phase, p.percent])).toEqual([
      ['downloading', 0],
      ['downloading', 0],
      ['downloading', 50],
      ['downloading', 100],
      ['installing', null],
    ])
    expect(commands(h).slice(-3)).toEqual(['plugin:updater|download', 'prepareForExit', 'plugin:updater|install'])
    expect(h.calls.at(-1)).toEqual(['plugin:updater|install', { updateRid: 7, bytesRid: 9 }])
  })
})
