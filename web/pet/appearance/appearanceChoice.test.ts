import { describe, expect, it } from 'vitest'
import { grownAssetIds, isEmoteReorder, planAppearanceChoice, type ChoiceContext } from './appearanceChoice'
import { bagItem } from '../../models/appearance/appearanceItems.fake'

const item = (asset_id: number, asset_name: string, asset_type: string, role_id = '0', quantity = 1) => bagItem(asset_id, asset_name, asset_type, { role_id, quantity })

const bag = [item(3001, 'emote_idle.png', 'emote'), item(3101, 'emote_1501_wave.png', 'emote', '1501'), item(3111, 'emote_1502_wave.png', 'emote', '1502')]
const context: ChoiceContext = {
  loggedIn: true,
  worn: { characterId: 1501001, accessoryId: 2001, accessoryKey: 'accessory_1000', emoteIds: [3001, 3101] },
  selectedRoleId: 'role_1501_1001',
  userRoleId: '1501',
  bag,
}

describe('planAppearanceChoice', () => {
  it('drops role-bound emotes when the skin changes role, keeps them within the role', () => {
    expect(planAppearanceChoice(item(1502001, 'role_1502_1001.png', 'character_skin', '1502'), context)).toMatchObject({
      kind: 'change',
      look: { character_asset_id: 1502001, accessory_asset_id: 2001, emote_asset_ids: [3001] },
      key: 'role_1502_1001',
    })
    expect(planAppearanceChoice(item(1501002, 'role_1501_1002.png', 'character_skin', '1501'), context)).toMatchObject({
      look: { emote_asset_ids: [3001, 3101] },
    })
    expect(planAppearanceChoice(item(1501001, 'role_1501_1001.png', 'character_skin'), context)).toEqual({ kind: 'none' })
  })

  it('takes the worn accessory off and puts another on', () => {
    expect(planAppearanceChoice(item(2001, 'accessory_1000.png', 'accessory'), context)).toMatchObject({ look: { accessory_asset_id: 0 }, added: false })
    expect(planAppearanceChoice(item(2002, 'accessory_1001.png', 'accessory'), context)).toMatchObject({ look: { accessory_asset_id: 2002 }, added: true })
  })

  it.each([
    ['an emote of another role', { ...context }, item(3111, 'emote_1502_wave.png', 'emote', '1502'), { kind: 'wrong-role' }],
    ['a sixth emote', { ...context, worn: { ...context.worn, emoteIds: [1, 2, 3, 4, 5] } }, item(3001, 'emote_idle.png', 'emote'), { kind: 'none' }],
    ['a built-in placeholder id when logged in', context, item(1_000_000_003, 'emote_idle.png', 'emote'), { kind: 'none' }],
    ['an item without an id', context, item(0, 'emote_idle.png', 'emote'), { kind: 'none' }],
  ])('refuses %s', (_label, ctx, chosen, expected) => {
    expect(planAppearanceChoice(chosen, ctx)).toEqual(expected)
  })

  it('adds an emote at the end and removes a worn one', () => {
    const free = { ...context, worn: { ...context.worn, emoteIds: [3101] } }
    expect(planAppearanceChoice(item(3001, 'emote_idle.png', 'emote'), free)).toMatchObject({ look: { emote_asset_ids: [3101, 3001] }, added: true })
    expect(planAppearanceChoice(item(3101, 'emote_1501_wave.png', 'emote', '1501'), free)).toMatchObject({ look: { emote_asset_ids: [] }, added: false })
  })

  it('lets the guest choose placeholder ids, the role read from the skin key', () => {
    const guest: ChoiceContext = { ...context, loggedIn: false, userRoleId: undefined, selectedRoleId: 'role_1502_1001', worn: { characterId: 0, accessoryId: 0, accessoryKey: '', emoteIds: [] } }
    expect(planAppearanceChoice(item(1_000_000_004, 'emote_idle.png', 'emote'), guest)).toMatchObject({ kind: 'change', added: true })
    expect(planAppearanceChoice(item(3101, 'emote_1501_wave.png', 'emote', '1501'), guest)).toEqual({ kind: 'wrong-role' })
  })
})

describe('reorder guard and grown marks', () => {
  it.each([
    [[3, 1, 2], true],
    [[1, 2, 3], false],
    [[1, 2, 4], false],
    [[1, 2], false],
    [[1, 1, 2], false],
    [[1, 2, Number.NaN], false],
  ])('%j against [1, 2, 3] is a reorder: %s', (next, ok) => {
    expect(isEmoteReorder(next, [1, 2, 3])).toBe(ok)
  })

  it('marks the assets whose quantity rose, new ones included', () => {
    const before = [item(1, 'a', 'emote', '0', 2), item(2, 'b', 'emote', '0', 12)]
    const after = [item(1, 'a', 'emote', '0', 3), item(2, 'b', 'emote', '0', 2), item(7, 'c', 'emote', '0', 1)]
    expect(grownAssetIds(before, after)).toEqual([1, 7])
  })
})
