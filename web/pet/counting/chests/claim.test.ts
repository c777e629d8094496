import { describe, expect, it, vi } from 'vitest'
import type { ChestState } from './chests'
import { CHEST_COOLDOWN_MS, CHEST_PRESS_RELEASE_MS, claimChestReward } from './claim'
import { chestTestWorld, logIn } from './chests.fake'

const t = chestTestWorld()

function chestsOpening(reply: unknown) {
  const openChest = vi.fn(async () => reply)
  const c = t.chests({ openChest, monotonicNow: () => 0 })
  return { c, openChest }
}

/** Claims and lets the press animation run out. */
async function claim(c: ChestState, side: 'left' | 'right') {
  const done = claimChestReward(c, side)
  await vi.advanceTimersByTimeAsync(CHEST_PRESS_RELEASE_MS + 10)
  await done
}

describe('opening a chest', () => {
  it('spends the clicks the service names, starts the cooldown and drops the reward', async () => {
    logIn(t.world.store, 2500)
    const { c, openChest } = chestsOpening({ code: 0, data: { click_consume: 1000, asset_name: 'happy', asset_type: 'emote', asset_id: 41, rarity_type: 'rare' } })
    await claim(c, 'left')
    expect(openChest).toHaveBeenCalledWith({ place: 'left', click_num: 2500 })
    expect(t.world.store.totalClickCount).toBe(1500)
    expect(c.sides.left).toMatchObject({ localCooldownEnd: CHEST_COOLDOWN_MS, remaining: CHEST_COOLDOWN_MS, pressing: false, opening: false })
    expect(t.world.calls.reportRewardClaimSucc).toHaveBeenCalledWith({ itemId: 41, itemRarity: 'rare', itemType: 'emote' })
    expect(c.popups.value).toEqual([expect.objectContaining({ assetType: 'emote', label: 'reward_item_new_emote' })])
    expect(t.world.calls.onNewAssetMarked).toHaveBeenCalledTimes(1)
    expect(c.opening.value).toBe(false)
  })

  it.each([
    ['too few clicks, without asking the service', 500, { code: 0, data: {} }, 'click_not_enough', 'error 70005', 0],
    ['a reply without the clicks spent', 2500, { code: 0, data: { asset_name: 'happy', asset_type: 'emote' } }, 'click_consume_invalid', 'click_consume error', 1],
    ['a reply spending more than there are', 1500, { code: 0, data: { click_consume: 2000, asset_name: 'happy', asset_type: 'emote' } }, 'click_not_enough', 'error 70005', 1],
    ['a reward without a name', 2500, { code: 0, data: { click_consume: 1000, asset_type: 'emote' } }, 'asset_missing', 'reward_asset_missing', 1],
  ] as const)('reports %s', async (_name, clicks, reply, failure, toast, asked) => {
    logIn(t.world.store, clicks)
    const { c, openChest } = chestsOpening(reply)
    await claim(c, 'left')
    expect(openChest).toHaveBeenCalledTimes(asked)
    expect(t.world.calls.reportRewardClaimFail).toHaveBeenCalledWith(failure)
    expect(t.world.calls.showToast).toHaveBeenCalledWith(toast)
    expect(c.popups.value).toEqual([])
    expect([c.opening.value, c.sides.left.pressing, c.sides.left.opening]).toEqual([false, false, false])
  })
})
