import { describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { useDesktopRefresh } from './useDesktopRefresh'
import { askDesktopSafeArea, getDesktopSafeInsets } from '../../models/desktop/desktopSafeArea'
import { createBridge } from '../../shell/bridge'
import { createFakeBus } from '../../shell/bus.fake'

function safeArea(bottom: number, foregroundFullscreen = false) {
  const bus = createFakeBus()
  const desk = { bottom, failing: false }
  bus.handle('get_main_desktop_safe_area', () => {
    if (desk.failing) throw 'window main not found'
    return { insets: { left: 0, top: 0, right: 0, bottom: desk.bottom }, autoHideEdge: null, foregroundFullscreen }
  })
  bus.handle('get_main_taskbar_insets', () => ({ left: 0, top: 0, right: 0, bottom: desk.bottom }))
  return { ask: vi.fn(() => askDesktopSafeArea(createBridge(bus.window('main')))), desk }
}

function page(options: { bottom?: number; fullscreen?: boolean; busy?: boolean; keys?: string[] } = {}) {
  const dockPosition = ref({ left: 1600, top: 1000 })
  const keys = [...(options.keys ?? ['0,0,1920,1080@1'])]
  const area = safeArea(options.bottom ?? 48, options.fullscreen)
  const deps = {
    dockPosition,
    petScale: () => 100,
    layoutReady: () => true,
    busy: () => options.busy ?? false,
    viewport: () => ({ width: 1920, height: 1080 }),
    monitorKey: vi.fn(async () => {
      const key = keys.length > 1 ? keys.shift()! : keys[0]!
      if (key === 'unreadable') throw new Error('no monitor')
      return key
    }),
    ensureFullscreenShell: vi.fn(async () => {}),
    askSafeArea: area.ask,
    onForegroundApplicationFullscreen: vi.fn(),
    savePlacement: vi.fn(),
    afterDisplayModeChange: vi.fn(),
    syncHitRegions: vi.fn(),
    listenDesktopChanged: vi.fn(async (callback: () => void) => {
      tellChange = callback
      return () => {}
    }),
  }
  let tellChange = () => {}
  return { deps, dockPosition, desk: area.desk, refresh: useDesktopRefresh(deps), tellChange: () => tellChange() }
}

describe('refreshDesktopState', () => {
  it('lifts a pet standing in the taskbar and saves the place', async () => {
    const p = page({ bottom: 48 })
    await p.refresh.refreshDesktopState()
    expect(p.dockPosition.value.top).toBe(1080 - 48 - 331)
    expect(p.deps.savePlacement).toHaveBeenCalledTimes(1)
    expect(p.deps.syncHitRegions).toHaveBeenCalled()
  })

  it.each([
    ['a full-screen window in front', { fullscreen: true }],
    ['a running display switch or drag', { busy: true }],
  ])('leaves the pet alone with %s', async (_name, options) => {
    const p = page(options)
    await p.refresh.refreshDesktopState()
    expect(p.dockPosition.value).toEqual({ left: 1600, top: 1000 })
  })

  it('reconciles the shell when the monitor or its scale changes, once per change', async () => {
    const p = page({ keys: ['a@1', 'a@1', 'a@1.25', 'b@1.25'] })
    for (let i = 0; i < 4; i += 1) await p.refresh.refreshDesktopState()
    expect(p.deps.ensureFullscreenShell).toHaveBeenCalledTimes(2)
    expect(p.deps.afterDisplayModeChange).toHaveBeenCalledTimes(2)
  })

  it('asks the safe area together with the monitor, and again after a move to another monitor', async () => {
    const p = page({ keys: ['a@1', 'b@1'], bottom: 48 })
    await p.refresh.refreshDesktopState()
    expect(p.deps.askSafeArea).toHaveBeenCalledTimes(1)
    p.deps.ensureFullscreenShell.mockImplementation(async () => {
      p.desk.bottom = 40 // the other monitor's taskbar
    })
    await p.refresh.refreshDesktopState()
    expect(p.deps.askSafeArea).toHaveBeenCalledTimes(3)
    expect(getDesktopSafeInsets().bottom).toBe(40)
  })

  it('applies nothing when the monitor cannot be read', async () => {
    const p = page({ keys: ['a@1', 'unreadable'], bottom: 48 })
    await p.refresh.refreshDesktopState()
    p.desk.bottom = 64
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await p.refresh.refreshDesktopState()
    expect(warn).toHaveBeenCalledWith('[taskbar-insets] desktop state refresh failed', expect.any(Error))
    expect(getDesktopSafeInsets().bottom).toBe(48)
    warn.mockRestore()
  })

  it('asks on every tick until the native side is heard, then only after a change it tells of; a quiet tick still keeps the pet in', async () => {
    const p = page({ bottom: 48 })
    await p.refresh.refreshDesktopStateOnTick()
    await p.refresh.refreshDesktopStateOnTick()
    expect(p.deps.askSafeArea).toHaveBeenCalledTimes(2)
    await p.refresh.listenDesktopChanges()
    await p.refresh.refreshDesktopStateOnTick() // a change before the listener may have gone unheard
    expect(p.deps.askSafeArea).toHaveBeenCalledTimes(3)
    // Quiet: no question, but the last answers still apply to the pet dragged into the taskbar.
    p.dockPosition.value = { left: 1600, top: 1000 }
    for (let i = 0; i < 3; i += 1) await p.refresh.refreshDesktopStateOnTick()
    expect(p.deps.askSafeArea).toHaveBeenCalledTimes(3)
    expect(p.deps.monitorKey).toHaveBeenCalledTimes(3)
    expect(p.dockPosition.value.top).toBe(1080 - 48 - 331)
    // A taller taskbar, told: the next tick asks, once.
    p.desk.bottom = 64
    p.tellChange()
    await p.refresh.refreshDesktopStateOnTick()
    await p.refresh.refreshDesktopStateOnTick()
    expect(p.deps.askSafeArea).toHaveBeenCalledTimes(4)
    expect(p.dockPosition.value.top).toBe(1080 - 64 - 331)
  })

  it.each([
    ['an answer failed', (p: ReturnType<typeof page>) => void (p.desk.failing = true)],
    ['the run failed', (p: ReturnType<typeof page>) => p.deps.monitorKey.mockRejectedValueOnce(new Error('no monitor'))],
  ])('asks again on the next tick when %s', async (_name, fault) => {
    const p = page({ bottom: 48 })
    await p.refresh.listenDesktopChanges()
    fault(p)
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await p.refresh.refreshDesktopStateOnTick()
    warn.mockRestore()
    p.desk.failing = false
    await p.refresh.refreshDesktopStateOnTick()
    await p.refresh.refreshDesktopStateOnTick()
    expect(p.deps.askSafeArea).toHaveBeenCalledTimes(2)
    expect(getDesktopSafeInsets().bottom).toBe(48)
  })

  it('a busy tick asks for the safe area but keeps the change for the monitor it could not read', async () => {
    let busy = true
    const p = page({ keys: ['a@1', 'b@1'] })
    p.deps.busy = () => busy
    await p.refresh.listenDesktopChanges()
    await p.refresh.refreshDesktopStateOnTick()
    expect(p.deps.monitorKey).not.toHaveBeenCalled()
    busy = false
    await p.refresh.refreshDesktopStateOnTick()
    await p.refresh.refreshDesktopStateOnTick()
    expect(p.deps.monitorKey).toHaveBeenCalledTimes(1)
    expect(p.deps.askSafeArea).toHaveBeenCalledTimes(2)
  })

  it('drops a call made while one runs', async () => {
    const p = page()
    await Promise.all([p.refresh.refreshDesktopState(), p.refresh.refreshDesktopState()])
    expect(p.deps.onForegroundApplicationFullscreen).toHaveBeenCalledTimes(1)
  })
})
