import { describe, expect, it } from 'vitest'
import { refreshChestCountdowns } from './countdown'
import { chestTestWorld, logIn, NOW } from './chests.fake'

const t = chestTestWorld()

const COOLING = NOW + 600_000

describe('which chests are offered', () => {
  it.each([
    // clicks, left ends, right ends, pointer over the pet -> left shown, right shown, clickable
    ['below one chest', 500, 0, 0, false, [false, false, false]],
    ['one chest, both ready: the left one', 1500, 0, 0, false, [true, false, true]],
    ['one chest, the left cooling: the right one', 1500, COOLING, 0, false, [false, true, true]],
    ['two chests, both ready', 2500, 0, 0, false, [true, true, true]],
    ['two chests, the left cooling: only the ready one', 2500, COOLING, 0, false, [false, true, true]],
    ['two chests, the left cooling, pointer over the pet: both', 2500, COOLING, 0, true, [true, true, true]],
    ['two chests, both cooling, pointer over the pet: shown, not clickable', 2500, COOLING, COOLING, true, [true, true, false]],
  ] as const)('%s', (_name, clicks, left, right, pointerOver, expected) => {
    logIn(t.world.store, clicks, left, right)
    t.world.pointerOver.value = pointerOver
    const c = t.chests()
    refreshChestCountdowns(c)
    expect([c.leftAnchorShown.value, c.rightAnchorShown.value, c.chestClickable.value]).toEqual(expected)
  })

  it('shows both chests, ready, to a logged-out user and while loading', () => {
    const c = t.chests()
    expect([c.enough.value, c.leftAnchorShown.value, c.rightAnchorShown.value, c.chestClickable.value]).toEqual([true, true, true, true])
    const loading = t.chests({ startupPending: () => true })
    expect([loading.loading.value, loading.leftAnchorShown.value, loading.chestClickable.value]).toEqual([true, true, false])
  })
})
