import { describe, expect, it, vi } from 'vitest'
import { readPanelAction } from '../../../models/panel/panelState'
import { handlePanelAction } from './actions'
import { fakePanel, fakeTimersPerTest, flush } from './panel.fake'
import { openPanel } from './window'

fakeTimersPerTest()

describe('actions', () => {
  it('tab clicks: toggle flips collapsed, the active tab pushes nothing, another tab loads and pushes', async () => {
    const t = fakePanel()
    await openPanel(t.panel)
    const n = t.states.length
    await handlePanelAction(t.panel, { type: 'tab-click', key: 'bag' })
    await flush()
    expect(t.states.length).toBe(n)
    await handlePanelAction(t.panel, { type: 'tab-click', key: 'toggle' })
    await flush()
    expect(t.states.at(-1)?.collapsed).toBe(true)
    await handlePanelAction(t.panel, { type: 'tab-click', key: 'atlas' })
    await flush()
    expect(t.states.at(-1)?.activeTab).toBe('atlas')
    expect(t.deps.appearance.loadAtlasList).toHaveBeenCalled()
  })

  it('room creation while logged out closes the panel before the login opens', async () => {
    const t = fakePanel()
    await openPanel(t.panel)
    await handlePanelAction(t.panel, { type: 'create-room' })
    expect(t.order).toEqual(['open:bag', 'close', 'login'])
    expect(t.deps.track).toHaveBeenCalledWith('create_room_click')
    t.login(true)
    await openPanel(t.panel)
    await handlePanelAction(t.panel, { type: 'join-room' })
    expect(t.order.slice(-1)).toEqual(['joinRoom'])
  })

  it.each([
    [{ type: 'set-pet-hidden', hidden: true }, 'setPetVisible', [false]],
    [{ type: 'toggle-room-member', memberId: 7 }, 'toggleRoomMember', [7]],
    [{ type: 'delete-preset', presetId: 3 }, 'deletePresetById', [3]],
    [{ type: 'reorder-emotes', emoteAssetIds: [2, 1] }, 'reorderEmotes', [[2, 1]]],
    [{ type: 'collect-change', payload: { assetId: 4, is_collect: 1 } }, 'collectChange', [{ assetId: 4, is_collect: 1 }]],
  ])('routes %j', async (action, target, args) => {
    const t = fakePanel()
    await handlePanelAction(t.panel, action)
    const all = { ...t.deps, ...t.deps.room, ...t.deps.appearance } as unknown as Record<string, ReturnType<typeof vi.fn>>
    expect(all[target]).toHaveBeenCalledWith(...args)
  })

  it('the update lock gates hiding the pet and opening the emote preview, not closing it', async () => {
    const t = fakePanel()
    await handlePanelAction(t.panel, { type: 'emote-preview-active', active: true })
    t.lock()
    await handlePanelAction(t.panel, { type: 'set-pet-hidden', hidden: true })
    await handlePanelAction(t.panel, { type: 'emote-preview-active', active: false })
    expect(t.deps.setPetVisible).not.toHaveBeenCalled()
    expect(t.deps.appearance.setEmotePreview).toHaveBeenLastCalledWith(false)
    t.deps.appearance.setEmotePreview = vi.fn()
    await handlePanelAction(t.panel, { type: 'emote-preview-active', active: true })
    expect(t.deps.appearance.setEmotePreview).not.toHaveBeenCalled()
  })

  it('leaving a room clears the pets on success, then pushes and raises', async () => {
    const t = fakePanel()
    await openPanel(t.panel)
    t.room.currentRoomId = '88'
    await handlePanelAction(t.panel, { type: 'leave-room' })
    expect(t.deps.track).toHaveBeenCalledWith('leave_room_click', '88')
    expect(t.deps.room.clearRoomPets).toHaveBeenCalled()
    expect(t.order.at(-1)).toBe('raise')
  })
})

describe('reading actions', () => {
  it.each([
    [{ type: 'toggle-room-member', memberId: '7' }],
    [{ type: 'set-pet-hidden', hidden: 'yes' }],
    [{ type: 'no-such-thing' }],
    [{ type: 'reorder-emotes', emoteAssetIds: [1, 'a'] }],
    [{ type: 'collect-change', payload: { assetId: 1, is_collect: true } }],
    [{ key: 'bag' }],
    ['ready'],
    [null],
  ])('ignores %j', (raw) => {
    expect(readPanelAction(raw)).toBeNull()
  })
})
