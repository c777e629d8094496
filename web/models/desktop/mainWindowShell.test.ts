import { describe, expect, it } from 'vitest'
import { createBridge } from '../../shell/bridge'
import { createFakeBus } from '../../shell/bus.fake'
import { installFakeDesktop } from '../../shell/busDesktop.fake'
import { clampMainWindowToMonitor } from './mainWindowShell'

function desktop(shellCommand: 'works' | 'fails') {
  const bus = createFakeBus()
  const fake = installFakeDesktop(bus, {
    monitors: [
      { name: 'left', x: 0, y: 0, width: 1920, height: 1080, scaleFactor: 1, primary: true },
      { name: 'right', x: 1920, y: 0, width: 2560, height: 1440, scaleFactor: 2 },
    ],
    windows: [{ label: 'main', x: 2000, y: 100, width: 800, height: 600 }],
  })
  bus.handle('set_main_window_fullscreen_shell', () => {
    if (shellCommand === 'fails') throw 'not here'
    return null
  })
  bus.handle('sync_main_window_to_current_monitor', () => {
    throw 'ignored'
  })
  return { bus, fake, bridge: createBridge(bus.window('main')) }
}

describe('the pet window shell', () => {
  it('uses the command when it works', async () => {
    const d = desktop('works')
    expect(await clampMainWindowToMonitor(d.bridge)).toBe(true)
    expect(d.fake.windows.get('main')!.outer).toMatchObject({ x: 2000, width: 800 })
  })

  it('falls back to covering the window’s monitor through the window API', async () => {
    const d = desktop('fails')
    expect(await clampMainWindowToMonitor(d.bridge)).toBe(true)
    expect(d.fake.windows.get('main')!.outer).toMatchObject({ x: 1920, y: 0, width: 2560, height: 1440 })
  })
})
