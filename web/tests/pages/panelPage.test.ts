import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { panelTestPrograms, type Program } from './panelProgram'

// The panel page against the real pet-page model in "main", both on one fake
// bus whose panel window commands behave as the native side's.
const SHOTS = process.env.PANEL_SHOTS_DIR ?? ''

const { openProgram, emitted, actionsOf, calls } = panelTestPrograms()

async function openFromDock(program: Program, tab: string): Promise<Page> {
  await program.host.emitFromNative('dock-open-panel', tab, 'main')
  const panel = program.pages.panel!
  await panel.locator(`.panel-frame[data-active-tab="${tab}"]`).waitFor()
  return panel
}

async function shoot(page: Page, name: string): Promise<void> {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}.png` })
}

/** No element of the frame sticks out of the window. */
async function clipped(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const out: string[] = []
    for (const el of document.querySelectorAll('.panel-frame, .panel-frame *')) {
      const r = el.getBoundingClientRect()
      if (r.width === 0 || r.height === 0) continue
      if (r.right > window.innerWidth + 0.5 || r.bottom > window.innerHeight + 0.5 || r.left < -0.5 || r.top < -0.5)
        out.push(`${el.className}`)
    }
    return out
  })
}

describe('the panel page on its own', { timeout: 60_000 }, () => {
  it('sends tab-click for the tab of its address before ready, then only ready for toggle', async () => {
    const program = await openProgram(['panel'], { panel: '#/panel?tab=room' })
    expect(actionsOf(program.host)).toEqual([{ type: 'tab-click', key: 'room' }, { type: 'ready' }])
    await expect.poll(() => calls(program.host, 'raise_panel_window_above_pets').length).toBe(1)
    const other = await openProgram(['panel'], { panel: '#/panel?tab=toggle' })
    expect(actionsOf(other.host)).toEqual([{ type: 'ready' }])
    expect(await other.pages.panel!.locator('.panel-page__loading').textContent()).toBe('Loading…')
    expect([...program.errors, ...other.errors]).toEqual([])
  })

  it('keeps what is typed into the room number while the pet window answers each keystroke late', async () => {
    const program = await openProgram(['panel'], { panel: '#/panel?tab=room' })
    const panel = program.pages.panel!
    // The pet window's part: every change comes back 150 ms later as a whole state.
    const pet = await program.host.openWindow('main', 'tests/pages/blank.html')
    await pet.evaluate(() => {
      const ipc = (window as unknown as { __NOLU_IPC__: import('../../shell/bridge').NoluIpc }).__NOLU_IPC__
      let revision = 1
      const state = (roomIdInput: string) => ({ streamId: 'echo', revision: revision++, activeTab: 'room', roomIdInput, canJoinRoom: true, canCreateRoom: true })
      ipc.emitTo('panel', 'plim-panel-state', state(''))
      void ipc.listen('plim-panel-action', (event) => {
        const action = event.payload as { type?: string; value?: string }
        if (action?.type === 'set-room-id-input') setTimeout(() => ipc.emitTo('panel', 'plim-panel-state', state(String(action.value))), 150)
      })
    })
    const input = panel.locator('.room-tab__input')
    await input.click()
    await panel.keyboard.type('123456', { delay: 40 })
    const echoes = () =>
      program.host.bus
        .callsTo('plugin:event|emit_to')
        .map((c) => (c.args.payload as { roomIdInput?: string } | null)?.roomIdInput)
    const sent = () => actionsOf(program.host).filter((a) => a.type === 'set-room-id-input').map((a) => (a as { value?: string }).value)
    // Every keystroke has been answered.
    await expect.poll(() => echoes().length).toBe(sent().length + 1)
    await program.host.bus.idle()
    expect(await input.inputValue()).toBe('123456')
    expect(sent().at(-1)).toBe('123456')
  })

  it('ignores panel-open-tab payloads that are no tab', async () => {
    const program = await openProgram(['panel'])
    program.host.bus.clearCalls()
    for (const payload of ['toggle', '', 'shop', 3]) await program.host.emitFromNative('panel-open-tab', payload, 'panel')
    await program.pages.panel!.waitForTimeout(100)
    expect(actionsOf(program.host)).toEqual([])
    expect(calls(program.host, 'raise_panel_window_above_pets')).toEqual([])
  })
})

describe('the panel with the pet page', { timeout: 60_000 }, () => {
  it('opens from the dock on the chosen tab and renders the model, with nothing clipped', async () => {
    const program = await openProgram(['main', 'panel'])
    const panel = await openFromDock(program, 'room')
    expect(calls(program.host, 'open_panel_window')).toEqual([{ payload: { tab: 'room' } }])
    await panel.locator('.room-tab__create').waitFor()
    expect(await panel.locator('.tab-btn--active').getAttribute('data-tab')).toBe('room')
    expect(await clipped(panel)).toEqual([])
    await shoot(panel, 'panel-room-1100')
    for (const tab of ['bag', 'atlas', 'exchange', 'setting']) {
      await panel.locator(`.tab-btn[data-tab="${tab}"]`).click()
      await panel.locator(`.panel-frame[data-active-tab="${tab}"]`).waitFor()
    }
    expect(program.errors).toEqual([])
  })

  it('collapses and expands in order and fits 958 wide collapsed', async () => {
    const program = await openProgram(['main', 'panel'])
    const panel = await openFromDock(program, 'room')
    await expect.poll(() => calls(program.host, 'set_panel_window_collapsed')).toEqual([{ payload: { collapsed: false } }])
    program.panelFails.add('set_panel_window_collapsed')
    await panel.locator('.tab-btn--toggle').click()
    await panel.locator('.panel-frame--collapsed').waitFor()
    program.panelFails.delete('set_panel_window_collapsed')
    await panel.setViewportSize({ width: 958, height: 760 })
    // The frame's width eases to the collapsed width: judge it once the motion has ended.
    await expect.poll(() => clipped(panel)).toEqual([])
    await shoot(panel, 'panel-room-collapsed-958')
    await panel.setViewportSize({ width: 1100, height: 760 })
    await panel.locator('.tab-btn--toggle').click()
    await panel.locator('.panel-frame:not(.panel-frame--collapsed)').waitFor()
    // A failed call does not stop the next one.
    await expect
      .poll(() => calls(program.host, 'set_panel_window_collapsed').map((a) => (a.payload as { collapsed: boolean }).collapsed))
      .toEqual([false, true, false])
  })

  it('moves the window only from the frame background with the primary button', async () => {
    const program = await openProgram(['main', 'panel'])
    const panel = await openFromDock(program, 'room')
    const drags = () => calls(program.host, 'plugin:window|start_dragging').length
    const frame = await panel.locator('.panel-frame').boundingBox()
    const logo = await panel.locator('.panel-logo').boundingBox()
    await panel.mouse.move(logo!.x + 5, frame!.y + frame!.height - 30)
    await panel.mouse.down({ button: 'right' })
    await panel.mouse.up({ button: 'right' })
    await panel.mouse.down({ button: 'middle' })
    await panel.mouse.up({ button: 'middle' })
    for (const target of ['.tab-btn[data-tab="bag"]', '.panel-close', '.room-tab__input', '.room-tab']) {
      await panel.locator(target).first().dispatchEvent('mousedown', { button: 0 })
    }
    expect(drags()).toBe(0)
    await panel.mouse.down()
    await panel.mouse.up()
    await expect.poll(drags).toBe(1)
  })

  it('each handle resizes its own way; the corner outside its band lets the press through', async () => {
    const program = await openProgram(['main', 'panel'])
    const panel = await openFromDock(program, 'room')
    const W = 1100
    const H = 760
    const points: Array<[string, number, number]> = [
      ['North', W / 2, 2],
      ['South', W / 2, H - 7],
      ['East', W - 2, H / 2],
      ['West', 2, H / 2],
      ['NorthWest', 50 - 44 * Math.SQRT1_2, 50 - 44 * Math.SQRT1_2],
      ['NorthEast', W - 50 + 44 * Math.SQRT1_2, 50 - 44 * Math.SQRT1_2],
      ['SouthEast', W - 50 + 44 * Math.SQRT1_2, H - 4 - 50 + 44 * Math.SQRT1_2],
      ['SouthWest', 50 - 44 * Math.SQRT1_2, H - 4 - 50 + 44 * Math.SQRT1_2],
    ]
    for (const [, x, y] of points) {
      await panel.mouse.move(x, y)
      await panel.mouse.down()
      await panel.mouse.up()
    }
    await panel.mouse.move(W / 2, 2)
    await panel.mouse.down({ button: 'right' })
    await panel.mouse.up({ button: 'right' })
    await expect.poll(() => calls(program.host, 'plugin:window|start_resize_dragging').map((a) => a.value)).toEqual(points.map((p) => p[0]))
    // Deep inside the corner square, past the band: no resize.
    await panel.mouse.move(45, 45)
    await panel.mouse.down()
    await panel.mouse.up()
    await panel.waitForTimeout(100)
    expect(calls(program.host, 'plugin:window|start_resize_dragging')).toHaveLength(points.length)
    expect(program.errors).toEqual([])
  })

  it('reports closed only after a successful close, and the epoch rebuilds bag, atlas and exchange only', async () => {
    const program = await openProgram(['main', 'panel'])
    const panel = await openFromDock(program, 'bag')
    const closedEvents = () => emitted(program.host, 'plim-panel-window-closed').length
    const before = await panel.locator('.bag-tab').elementHandle()
    const rebuilt = () => before!.evaluate((el) => !el.isConnected && document.querySelector('.bag-tab') !== null)
    program.panelFails.add('close_panel_window')
    await panel.locator('.panel-close').click()
    await panel.waitForTimeout(100)
    expect(closedEvents()).toBe(0)
    program.panelFails.delete('close_panel_window')
    await panel.locator('.panel-close').click()
    await expect.poll(closedEvents).toBe(1)
    await expect.poll(rebuilt).toBe(true)
    // Within the reopen guard the dock still opens: only the toolbar toggle is guarded.
    await openFromDock(program, 'room')
    const roomTab = await panel.locator('.room-tab').elementHandle()
    await panel.locator('.panel-close').click()
    await expect.poll(closedEvents).toBe(2)
    await panel.waitForTimeout(100)
    expect(await roomTab!.evaluate((el) => el.isConnected)).toBe(true)
  })

  it('reaches every rail button from the keyboard with a visible focus ring', async () => {
    const program = await openProgram(['main', 'panel'])
    const panel = await openFromDock(program, 'room')
    const focused: string[] = []
    for (let i = 0; i < 6; i += 1) {
      await panel.keyboard.press('Tab')
      const seen = await panel.evaluate(() => {
        const el = document.activeElement as HTMLElement
        return { tab: el.dataset.tab ?? el.className, ring: getComputedStyle(el).boxShadow }
      })
      focused.push(seen.tab)
      expect(seen.ring).not.toBe('none')
    }
    expect(focused).toEqual(['bag', 'atlas', 'exchange', 'room', 'setting', 'toggle'])
    await panel.keyboard.press('Shift+Tab')
    await panel.keyboard.press('Enter')
    await expect.poll(() => panel.locator('.panel-frame').getAttribute('data-active-tab')).toBe('setting')
  })

  it('shows no context menu', async () => {
    const program = await openProgram(['main', 'panel'])
    const panel = await openFromDock(program, 'room')
    const prevented = await panel.evaluate(() => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true })
      document.querySelector('.room-tab')!.dispatchEvent(event)
      return event.defaultPrevented
    })
    expect(prevented).toBe(true)
  })

  it('asks before a role switch that drops role-bound emotes, and sends on confirm', async () => {
    const program = await openProgram(['main', 'panel'])
    const panel = await openFromDock(program, 'bag')
    // A guest wearing an emote the bag does not know (so bound to the old role).
    await program.host.emitFromNative(
      'plim-panel-state',
      { streamId: 'test-stream', revision: 1, activeTab: 'bag', selectedRoleId: 'role_1501_1001', selectedEmoteAssetIds: [999] },
      'panel',
    )
    const ask = () =>
      panel.evaluate(() => {
        const el = document.querySelector('.panel-frame') as unknown as { __vueParentComponent: { exposed: { requestSelection(s: unknown): void } } }
        el.__vueParentComponent.exposed.requestSelection({ event: 'select-appearance', item: { asset_id: 9, asset_type: 'character_skin', role_id: '1502' } })
      })
    await ask()
    await panel.locator('.role-switch-overlay').waitFor()
    await shoot(panel, 'panel-role-switch-overlay')
    expect(await clipped(panel)).toEqual([])
    await panel.locator('.role-switch-overlay__cancel').click()
    await panel.waitForTimeout(50)
    expect(actionsOf(program.host).some((a) => a.type === 'select-appearance')).toBe(false)
    await ask()
    await panel.locator('.role-switch-overlay input[type="checkbox"]').check()
    await panel.locator('.role-switch-overlay__ok').click()
    await expect.poll(() => actionsOf(program.host).filter((a) => a.type === 'select-appearance').length).toBe(1)
    expect(await panel.evaluate(() => localStorage.getItem('role_switch_emote_confirm_skip'))).toBe('1')
  })

  it('room creation while logged out hides the panel before the login window opens', async () => {
    const program = await openProgram(['main', 'panel'])
    program.host.bus.handle('open_login_window', () => null)
    const panel = await openFromDock(program, 'room')
    program.host.bus.clearCalls()
    await panel.locator('.room-tab__create').click()
    await expect.poll(() => program.host.bus.calls.map((c) => c.command).filter((c) => /panel_window|login/.test(c))).toEqual([
      'close_panel_window',
      'open_login_window',
    ])
  })
})
