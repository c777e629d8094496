import { describe, expect, it } from 'vitest'
import { bindTrayAndDockEvents, type TrayCommandDeps } from './trayCommands'

function harness(locked = false) {
  const handlers = new Map<string, (payload: unknown) => void>()
  const effects: string[] = []
  let gameMode = false
  const deps: TrayCommandDeps = {
    listen: async (event, handler) => {
      handlers.set(event, handler)
      return () => handlers.delete(event)
    },
    isForceUpdateLocked: () => locked,
    quitWithExitReport: () => effects.push('quit'),
    restartApp: () => effects.push('restart'),
    togglePetVisible: () => effects.push('toggle pet'),
    setPetScale: (n) => effects.push(`scale ${n}`),
    setWindowOpacity: (n) => effects.push(`opacity ${n}`),
    toggleDragDisabled: () => effects.push('toggle drag'),
    storedGameMode: () => gameMode,
    setGameMode: (on) => {
      gameMode = on
      effects.push(`game mode ${on}`)
    },
    openPanel: (tab) => effects.push(`panel ${tab}`),
  }
  const send = (event: string, payload: unknown = null) => handlers.get(event)?.(payload)
  return { deps, effects, send, handlers, lock: () => (locked = true) }
}

const EVENTS: Array<[string, unknown, string]> = [
  ['tray-quit', null, 'quit'],
  ['tray-restart', null, 'restart'],
  ['tray-toggle-pet-visibility', null, 'toggle pet'],
  ['tray-set-pet-scale', 150, 'scale 150'],
  ['tray-set-window-opacity', 25, 'opacity 25'],
  ['tray-toggle-window-passthrough', null, 'toggle drag'],
  ['tray-toggle-game-mode', null, 'game mode true'],
  ['dock-open-panel', 'exchange', 'panel exchange'],
]

describe('tray and dock events', () => {
  it.each(EVENTS)('%s has one reaction', async (event, payload, effect) => {
    const h = harness()
    await bindTrayAndDockEvents(h.deps)
    h.send(event, payload)
    expect(h.effects).toEqual([effect])
  })

  it('while the update is forced only quit and the panel request (its lock hint) act', async () => {
    const h = harness(true)
    await bindTrayAndDockEvents(h.deps)
    for (const [event, payload] of EVENTS) h.send(event, payload)
    expect(h.effects).toEqual(['quit', 'panel exchange'])
  })

  it('the game-mode toggle turns over the stored value each time', async () => {
    const h = harness()
    await bindTrayAndDockEvents(h.deps)
    h.send('tray-toggle-game-mode')
    h.send('tray-toggle-game-mode')
    expect(h.effects).toEqual(['game mode true', 'game mode false'])
  })

  it.each([
    ['dock-open-panel', 'settings'],
    ['dock-open-panel', 5],
    ['tray-set-pet-scale', '150'],
    ['tray-set-window-opacity', null],
  ])('%s with %j does nothing', async (event, payload) => {
    const h = harness()
    await bindTrayAndDockEvents(h.deps)
    h.send(event, payload)
    expect(h.effects).toEqual([])
  })

  it('unbinding removes every listener', async () => {
    const h = harness()
    const stop = await bindTrayAndDockEvents(h.deps)
    expect(h.handlers.size).toBe(8)
    stop()
    expect(h.handlers.size).toBe(0)
  })

  it.each(['tray-quit', 'tray-toggle-game-mode', 'dock-open-panel'])('a refused %s listener leaves none of the others bound', async (refused) => {
    const h = harness()
    const listen = h.deps.listen
    h.deps.listen = (event, handler) => (event === refused ? Promise.reject(new Error(`${event} refused`)) : listen(event, handler))
    await expect(bindTrayAndDockEvents(h.deps)).rejects.toThrow(`${refused} refused`)
    expect([...h.handlers.keys()]).toEqual([])
  })
})
