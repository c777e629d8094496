import { describe, expect, it } from 'vitest'
import { effectScope } from 'vue'
import { fakePanel, fakeTimersPerTest, flush } from './panel.fake'
import { usePanelModel } from './usePanelModel'

fakeTimersPerTest()

/** The model the page gets, over the fixture's seams (the fixture's own state and follower stay idle). */
function pageModel() {
  const t = fakePanel()
  t.stopRoom()
  return { ...t, model: usePanelModel(t.deps) }
}

describe('the model the page gets', () => {
  it('opens, streams one stream id, follows the room and closes through its calls', async () => {
    const t = pageModel()
    await t.model.openPanel('atlas')
    expect(t.model.isPanelOpen()).toBe(true)
    expect(t.model.activeTab()).toBe('atlas')
    t.content.bagList = [{ asset_id: 2 }]
    t.room.participantsLength = 2
    await flush()
    expect(t.states.map((s) => [s.streamId, s.revision])).toEqual([
      [t.model.streamId, 1],
      [t.model.streamId, 2],
    ])
    expect(t.patches.map((p) => p.participantsLength)).toEqual([2])
    await t.model.handlePanelAction({ type: 'emote-preview-active', active: true })
    expect(t.model.isEmotePreview()).toBe(true)
    await t.model.closePanel()
    expect([t.model.isPanelOpen(), t.model.isEmotePreview()]).toEqual([false, false])
    expect(t.states.at(-1)?.panelUiEpoch).toBe(1)
  })

  it('after dispose (twice is harmless) neither the content nor the room is followed', async () => {
    const t = pageModel()
    await t.model.openPanel()
    const pushed = t.states.length
    t.model.dispose()
    t.model.dispose()
    t.content.bagList = [{ asset_id: 5 }]
    t.room.participantsLength = 4
    t.clicks.localClickCount = 3
    await flush()
    t.frame()
    expect(t.states).toHaveLength(pushed)
    expect([t.patches, t.countUpdates]).toEqual([[], []])
  })

  it('made in a scope, it stops following when the scope ends (a later dispose is harmless)', async () => {
    const t = fakePanel()
    t.stopRoom()
    const scope = effectScope()
    const model = scope.run(() => usePanelModel(t.deps))!
    // Opened after set-up, as the page does: the content follower starts outside the scope.
    await model.openPanel()
    const pushed = t.states.length
    scope.stop()
    t.content.bagList = [{ asset_id: 6 }]
    t.room.participantsLength = 5
    t.clicks.localClickCount = 2
    await flush()
    t.frame()
    expect(t.states).toHaveLength(pushed)
    expect([t.patches, t.countUpdates]).toEqual([[], []])
    model.dispose()
  })
})
