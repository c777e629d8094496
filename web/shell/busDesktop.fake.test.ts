import { describe, expect, it } from 'vitest'
import { LogicalPosition, PhysicalPosition, createBridge } from './bridge'
import { createFakeBus } from './bus.fake'
import { installFakeDesktop } from './busDesktop.fake'

function twoMonitorDesktop() {
  const bus = createFakeBus()
  const desktop = installFakeDesktop(bus, {
    monitors: [
      { name: 'left', x: 0, y: 0, width: 1920, height: 1080, scaleFactor: 1, primary: true },
      { name: 'right', x: 1920, y: 0, width: 3840, height: 2160, scaleFactor: 2 },
    ],
    windows: [
      { label: 'main', x: 1920, y: 0, width: 3840, height: 2160 },
      { label: 'panel', x: 100, y: 100, width: 1100, height: 760 },
    ],
  })
  return { bus, desktop, main: createBridge(bus.window('main')) }
}

describe('fake desktop', () => {
  it('converts a logical position with the scale of the monitor under the window', async () => {
    const { desktop, main } = twoMonitorDesktop()
    await main.getCurrentWindow().setPosition(new LogicalPosition(1000, 20))
    await main.windowByLabel('panel').setPosition(new LogicalPosition(30, 40))
    expect(desktop.windows.get('main')!.outer).toMatchObject({ x: 2000, y: 40 })
    expect(desktop.windows.get('panel')!.outer).toMatchObject({ x: 30, y: 40 })
  })

  it('finds a window’s monitor by its centre, and none off every monitor', async () => {
    const { desktop, main } = twoMonitorDesktop()
    const panel = main.windowByLabel('panel')
    expect((await panel.currentMonitor())?.name).toBe('left')
    await panel.setPosition(new PhysicalPosition(1500, 0))
    expect((await panel.currentMonitor())?.name).toBe('right')
    desktop.windows.get('panel')!.outer.y = -5000
    expect(await panel.currentMonitor()).toBeNull()
  })

  it('rejects calls on a window that does not exist', async () => {
    const { main } = twoMonitorDesktop()
    await expect(main.windowByLabel('about').show()).rejects.toBe('window about not found')
  })

  it('takes a label that is not a text as the calling window', async () => {
    const { desktop, main } = twoMonitorDesktop()
    await main.invoke('plugin:window|hide', { label: 7 })
    expect(desktop.windows.get('main')!.visible).toBe(false)
  })

  it('focuses one window at a time and never a hidden one', async () => {
    const { desktop, main } = twoMonitorDesktop()
    await main.windowByLabel('panel').setFocus()
    await main.getCurrentWindow().setFocus()
    expect([desktop.windows.get('main')!.focused, desktop.windows.get('panel')!.focused]).toEqual([true, false])
    await main.getCurrentWindow().hide()
    await main.getCurrentWindow().setFocus()
    expect(await main.getCurrentWindow().isFocused()).toBe(false)
  })

  it('closing a window ends its page on the bus', async () => {
    const { bus, main } = twoMonitorDesktop()
    const panel = createBridge(bus.window('panel'))
    await main.windowByLabel('panel').close()
    expect(bus.labels()).toEqual(['main'])
    await expect(panel.invoke('anything')).rejects.toBe('window "panel" is closed')
  })

  it.each([
    ['a position without a unit', 'set_position', { value: { x: 1, y: 2 } }, 'missing `type` ("Logical" or "Physical")'],
    ['a position in an unknown unit', 'set_position', { value: { type: 'Pixel', x: 1, y: 2 } }, 'unknown `type` "Pixel" ("Logical" or "Physical")'],
    ['a size with a text width', 'set_size', { value: { type: 'Logical', width: '1', height: 2 } }, 'missing number `width`'],
    ['a negative size', 'set_size', { value: { type: 'Physical', width: -1, height: 2 } }, 'a size cannot be negative'],
    ['a flag that is not a boolean', 'set_always_on_top', { value: 1 }, 'missing boolean argument `value`'],
    ['an unknown resize direction', 'start_resize_dragging', { value: 'Up' }, 'unknown resize direction "Up"'],
  ])('refuses %s with the program’s text', async (_name, command, args, error) => {
    const { main } = twoMonitorDesktop()
    await expect(main.invoke(`plugin:window|${command}`, args)).rejects.toBe(error)
  })
})
