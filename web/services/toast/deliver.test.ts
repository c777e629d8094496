import { describe, expect, it, vi } from 'vitest'
import { showPetToast, showToast } from './deliver'
import { openWindow, run, sends, toastWorldPerTest } from './toastWorld.fake'

const w = toastWorldPerTest()

describe('routing', () => {
  it('a toast from the pet window shows in the visible panel, not in the toast window', async () => {
    w.visible = { panel: true, toast: true }
    const main = openWindow(w, 'main')
    const panel = openWindow(w, 'panel')
    const toast = openWindow(w, 'toast')
    await run(w)
    showToast(main.relay, 'Saved', 2500)
    await run(w, 100)
    expect(panel.shown).toEqual([['Saved', 2500]])
    expect(toast.shown).toEqual([])
    expect(main.shown).toEqual([])
    expect(w.bus.callsTo('show_toast_overlay').filter((c) => c.label !== 'toast')).toEqual([])
  })

  it('with no visible host, the toast window shows it once however often it is sent', async () => {
    w.visible = { panel: false, login: false, toast: true }
    const main = openWindow(w, 'main')
    openWindow(w, 'panel')
    openWindow(w, 'login')
    const toast = openWindow(w, 'toast')
    await run(w)
    expect(main.relay.overlayReady).toBe(true)
    showToast(main.relay, 'No chests are currently available. [70004]')
    await run(w, 1000)
    expect(toast.shown).toEqual([['No chests are currently available. [70004]', 2500]])
    expect(sends(w, 'plim-toast').length).toBeGreaterThan(5)
    expect(w.bus.callsTo('show_toast_overlay').map((c) => c.label)).toEqual(['toast', 'main'])
    expect(main.alerts).toEqual([])
  })

  it('the toast window folds its page once it is shown and unfolds it for a relayed toast before showing it', async () => {
    w.visible = { panel: false, toast: true }
    const main = openWindow(w, 'main')
    const toast = openWindow(w, 'toast')
    await run(w)
    const drawn = () => w.bus.callsTo('set_toast_overlay_drawn').map((c) => [c.label, c.args.drawn])
    expect(drawn()).toEqual([['toast', false]])
    showToast(main.relay, 'Chest opened')
    await run(w, 1000)
    expect(drawn()).toEqual([
      ['toast', false],
      ['toast', true],
    ])
    expect(toast.shown).toEqual([['Chest opened', 2500]])
    await run(w, 2500 + 1000)
    expect(drawn()).toEqual([
      ['toast', false],
      ['toast', true],
      ['toast', false],
    ])
    expect(main.shown).toEqual([])
  })

  it('a toast asked for in a hidden panel is relayed like one from the pet window', async () => {
    w.visible = { panel: false }
    const panel = openWindow(w, 'panel')
    const toast = openWindow(w, 'toast')
    await run(w)
    showToast(panel.relay, 'Copied successfully.')
    await run(w, 1000)
    expect(panel.shown).toEqual([])
    expect(toast.shown).toEqual([['Copied successfully.', 2500]])
  })

  it('a visible local host shows its own toast without the bus; a host whose visibility cannot be read counts as visible', async () => {
    w.visible = { login: true, update: 'fail' }
    const login = openWindow(w, 'login')
    const update = openWindow(w, 'update')
    await run(w)
    showToast(login.relay, 'Login failed.')
    showToast(update.relay, 'Retry')
    await run(w)
    expect(login.shown).toEqual([['Login failed.', 2500]])
    expect(update.shown).toEqual([['Retry', 2500]])
    expect(sends(w, 'plim-toast')).toEqual([])
  })

  it('two visible hosts both show a relayed toast; the sender stops at the first acknowledgement', async () => {
    w.visible = { panel: true, login: true }
    const main = openWindow(w, 'main')
    const panel = openWindow(w, 'panel')
    const login = openWindow(w, 'login')
    await run(w)
    showToast(main.relay, 'Hello')
    await run(w, 400)
    expect(panel.shown).toHaveLength(1)
    expect(login.shown).toHaveLength(1)
    expect(sends(w, 'plim-toast')).toHaveLength(1)
  })

  it.each<[string, unknown]>([
    ['an empty text', ''],
    ['no message', undefined],
    ['null', null],
    ['blanks and line breaks', ' \n\t'],
    ['an escaped line break', '\\n'],
  ])('ignores a toast with %s: nothing shown, sent or counted', async (_case, message) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    w.visible = { panel: false, toast: true }
    const main = openWindow(w, 'main')
    const panel = openWindow(w, 'panel')
    const toast = openWindow(w, 'toast')
    await run(w)
    const before = w.bus.callsTo('plugin:event|emit').length
    showToast(main.relay, message)
    showToast(panel.relay, message)
    showToast(toast.relay, message)
    await run(w, 10_000)
    expect([main.shown, panel.shown, toast.shown]).toEqual([[], [], []])
    expect(w.bus.callsTo('plugin:event|emit').length).toBe(before)
    expect([...main.alerts, ...panel.alerts]).toEqual([])
    expect(warn).not.toHaveBeenCalled()
  })

  it('ignores a pet toast without text', () => {
    const main = openWindow(w, 'main', false)
    for (const message of ['', ' \n', undefined]) showPetToast(main.relay, message as string, document.body)
    showPetToast(main.relay, 'Game mode on', document.body)
    expect(main.shown).toEqual([['Game mode on', 2500]])
  })

  it('turns a backslash and n into a line break and keeps real ones', async () => {
    const toastWindow = openWindow(w, 'toast')
    await run(w)
    showToast(toastWindow.relay, 'one\\ntwo\nthree', 1000)
    await run(w) // the folded toast window unfolds first
    expect(toastWindow.shown).toEqual([['one\ntwo\nthree', 1000]])
  })
})
