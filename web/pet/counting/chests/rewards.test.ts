import { describe, expect, it, vi } from 'vitest'
import type { BagAsset } from '../../../services/apiShaping'
import { CHEST_DROP_FADE_MS, CHEST_DROP_PLAY_MS } from '../../../shell/preload'
import { chestTestWorld } from './chests.fake'
import { isDuplicateReward, rewardLabelKey, showChestRewardPopup } from './rewards'

const item = (asset_id: number, asset_name: string, asset_type: string, quantity = 1) => ({ asset_id, asset_name, asset_type, quantity }) as unknown as BagAsset

describe('the reward', () => {
  it.each([
    ['character_skin', false, 'reward_item_new_character'],
    ['accessory', false, 'reward_item_new_accessory'],
    ['emote', false, 'reward_item_new_emote'],
    ['something_else', false, 'reward_item_new'],
    ['emote', true, 'reward_item_duplicate'],
  ])('labels a %s (duplicate: %s) as %s', (type, duplicate, key) => expect(rewardLabelKey(type, duplicate)).toBe(key))

  it.each([
    ['a duplicate: the same id held', [item(7, 'other', 'emote')], 'emote', 'happy', 7, true],
    ['new: the same id, none left', [item(7, 'other', 'emote', 0)], 'emote', 'happy', 7, false],
    ['a duplicate: the same name and type', [item(8, 'Happy.png', 'emote')], 'emote', 'happy', 9, true],
    ['new: the same name, another type', [item(8, 'happy', 'accessory')], 'emote', 'happy', 9, false],
    ['new: nothing like it', [item(8, 'sad', 'emote')], 'emote', 'happy', 9, false],
  ] as const)('judges the reward %s', (_name, bag, type, name, id, duplicate) =>
    expect(isDuplicateReward(bag, type, name, id)).toBe(duplicate),
  )
})

describe('the reward popup', () => {
  const t = chestTestWorld()

  it('plays the drop, shows the label, and goes after the fade', async () => {
    const c = t.chests()
    await showChestRewardPopup(c, 'Emote', 'happy', 'rare', 12, [])
    expect(c.popups.value).toEqual([expect.objectContaining({ assetType: 'emote', isDuplicate: false, shown: false, label: 'reward_item_new_emote' })])
    expect(t.world.calls.syncHitRegionsAfterPaint).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(CHEST_DROP_PLAY_MS)
    expect(c.popups.value[0]!.shown).toBe(true)
    await vi.advanceTimersByTimeAsync(CHEST_DROP_FADE_MS)
    expect(c.popups.value).toEqual([])
    expect(c.popupTimers.size).toBe(0)
  })

  it('shows nothing for a reward without a name or type', async () => {
    const c = t.chests()
    await showChestRewardPopup(c, 'emote', ' ', 'rare', 12, [])
    await showChestRewardPopup(c, '', 'happy', 'rare', 12, [])
    expect(c.popups.value).toEqual([])
  })
})
