import { describe, expect, it } from 'vitest'
import type { AppearanceItem } from '../../models/appearance/appearanceItems'
import { shouldConfirmRoleSwitch, type RoleSwitchContext, type RoleSwitchSelection } from './roleSwitch'

const item = (asset_id: number, asset_type: string, role_id: string) =>
  ({ asset_id, asset_type, role_id, asset_name: `${asset_type}_${asset_id}` }) as unknown as AppearanceItem

const bag = [item(1, 'character_skin', '1501'), item(2, 'character_skin', '1502'), item(10, 'emote', '1501'), item(11, 'emote', '0'), item(20, 'accessory', '0')]

const guest: RoleSwitchContext = { isLoggedIn: false, userInfo: null, selectedRoleId: 'role_1501_1001', selectedEmoteAssetIds: [10], bagList: bag, presetList: [] }
const user = { role_id: '1501', character: { id: 1 }, accessory: { id: 0 } }
const saved: RoleSwitchContext = {
  ...guest,
  isLoggedIn: true,
  userInfo: user,
  selectedEmoteAssetIds: [11, 10],
  presetList: [{ character_asset_id: 1, accessory_asset_id: 0, emote_asset_ids: [10, 11] }],
}

const skin = (id: number, role: string): RoleSwitchSelection => ({ event: 'select-appearance', item: { asset_id: id, asset_type: 'character_skin', role_id: role } })
const none = () => null
const noSkip = { getItem: none, setItem: () => {} }
const skipped = { getItem: () => '1', setItem: () => {} }

describe('role-switch check', () => {
  it.each([
    ['a skin of the current role', skin(1, '1501'), guest, false],
    ['an accessory', { event: 'select-appearance', item: { asset_type: 'accessory', role_id: '1502' } }, guest, false],
    ['logged out, role-bound emote, other role', skin(2, '1502'), guest, true],
    ['all emotes universal', skin(2, '1502'), { ...guest, selectedEmoteAssetIds: [11] }, false],
    ['an emote missing from the bag counts as role-bound', skin(2, '1502'), { ...guest, selectedEmoteAssetIds: [99] }, true],
    ['logged in, saved as a preset in another order', skin(2, '1502'), saved, false],
    ['logged in, not saved', skin(2, '1502'), { ...saved, presetList: [] }, true],
    ['a preset whose character is not in the bag targets role 0', { event: 'apply-preset', preset: { character_asset_id: 77 } }, guest, true],
    ['a preset of the current role', { event: 'apply-preset', preset: { character_asset_id: 1 } }, guest, false],
  ] as Array<[string, RoleSwitchSelection, RoleSwitchContext, boolean]>)('%s', (_name, selection, ctx, expected) => {
    expect(shouldConfirmRoleSwitch(selection, ctx, noSkip)).toBe(expected)
  })

  it('never asks once the user ticked do-not-remind', () => {
    expect(shouldConfirmRoleSwitch(skin(2, '1502'), guest, skipped)).toBe(false)
  })
})
