import { describe, expect, it, vi } from 'vitest'
import { fakePanel, fakeTimersPerTest } from './panel.fake'
import { closePanel, onPanelWindowClosed, openPanel, togglePanelFromToolbar } from './window'

fakeTimersPerTest()

describe('opening and closing', () => {
  it('a window close blocks the toolbar toggle for 400 ms', async () => {
    const t = fakePanel()
    await openPanel(t.panel)
    onPanelWindowClosed(t.panel)
    vi.advanceTimersByTime(399)
    await togglePanelFromToolbar(t.panel)
    expect(t.panel.panelOpen).toBe(false)
    vi.advanceTimersByTime(1)
    await togglePanelFromToolbar(t.panel)
    expect(t.panel.panelOpen).toBe(true)
  })

  it('a failed open leaves the panel closed and unsent, and says why', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const t = fakePanel({ openWindow: async () => Promise.reject('需要先完成版本更新') })
    await openPanel(t.panel, 'room')
    expect(t.panel.panelOpen).toBe(false)
    expect(t.states).toEqual([])
    expect(warn).toHaveBeenCalledWith('[panel] open tab failed', '需要先完成版本更新')
    expect(t.deps.reportAlert).toHaveBeenCalledWith('desktop:panel_open_failed')
  })

  it('a failed close still counts the panel closed and pushes the epoch', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const t = fakePanel({ closeWindow: async () => Promise.reject('gone') })
    await openPanel(t.panel)
    await closePanel(t.panel)
    expect(t.panel.panelOpen).toBe(false)
    expect(t.states.at(-1)?.panelUiEpoch).toBe(1)
  })

  it('under the update lock only toasts', async () => {
    const t = fakePanel()
    t.lock()
    await openPanel(t.panel, 'bag')
    expect(t.deps.toast).toHaveBeenCalledWith('update_force_lock_hint')
    expect(t.deps.openWindow).not.toHaveBeenCalled()
  })
})
