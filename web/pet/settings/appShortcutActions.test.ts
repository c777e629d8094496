import { describe, expect, it } from 'vitest'
import { DEFAULT_APP_SHORTCUTS, type Shortcuts } from '../../shell/appShortcuts'
import { APP_SHORTCUT_THROTTLE_MS, appShortcutHandler, bindsF5 } from './appShortcutActions'

function harness() {
  const state = { now: 0, locked: false, ran: [] as string[] }
  const handle = appShortcutHandler({
    locked: () => state.locked,
    now: () => state.now,
    togglePet: () => state.ran.push('togglePet'),
    gameMode: () => state.ran.push('gameMode'),
    switchScreen: () => state.ran.push('switchScreen'),
  })
  return { state, handle }
}

describe('application shortcuts', () => {
  it('runs each action at most once per throttle window, each action on its own clock', () => {
    const { state, handle } = harness()
    handle('togglePet')
    handle('gameMode')
    state.now = APP_SHORTCUT_THROTTLE_MS - 1
    handle('togglePet')
    handle('switchScreen')
    state.now = APP_SHORTCUT_THROTTLE_MS
    handle('togglePet')
    handle('gameMode')
    expect(state.ran).toEqual(['togglePet', 'gameMode', 'switchScreen', 'togglePet', 'gameMode'])
  })

  it('ignores unknown actions and every action while locked, without spending the window', () => {
    const { state, handle } = harness()
    state.locked = true
    handle('togglePet')
    state.locked = false
    for (const action of ['quit', 'toString', null, 3]) handle(action)
    handle('togglePet')
    expect(state.ran).toEqual(['togglePet'])
  })

  it.each([
    ['the defaults', DEFAULT_APP_SHORTCUTS, false],
    ['F5 on the pet toggle', { ...DEFAULT_APP_SHORTCUTS, togglePet: { modifiers: 0, key: 116 } }, true],
    ['nothing loaded', null, false],
  ])('%s bind F5: %s', (_name, shortcuts, bound) => {
    expect(bindsF5(shortcuts as Shortcuts | null)).toBe(bound)
  })
})
