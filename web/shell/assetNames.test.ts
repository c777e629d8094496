import { describe, expect, it } from 'vitest'
import { readAssetNameGroup, replaceAssetNameDictionaries, resolveAssetDisplayName, type AssetNameDictionaries } from './assetNames'

function maps(): AssetNameDictionaries {
  const target: AssetNameDictionaries = { character: new Map(), series: new Map(), accessory: new Map(), emote: new Map() }
  replaceAssetNameDictionaries(
    {
      character: { '1501': 'Gizmo', '1402': 'Luna', 'role_1601_1006.png': 'Stella (Gala)', 'Special Skin': 'Own Name' },
      series: { '1005': 'Clockwork Town' },
      accessory: { '31': 'Top Hat', 'accessory_77.png': 'Monocle' },
      emote: { wave: 'Wave', 'emote_1402_heart': 'Luna Heart' },
    },
    target,
  )
  return target
}

describe('resolveAssetDisplayName', () => {
  const names = maps()
  it.each([
    ['character_skin', 'role_1501_1005.png', 'Gizmo・Clockwork Town'],
    ['CHARACTER_SKIN_ATLAS ', 'ROLE_1501_1005', 'Gizmo・Clockwork Town'],
    ['character_skin', 'role_1402_1099.png', 'Luna'],
    ['character_skin', 'role_1999_1005.png', 'Clockwork Town'],
    ['character_skin', 'role_1999_1999.png', ''],
    ['character_skin', 'role_1601_1006', 'Stella (Gala)'],
    ['character_skin', ' Special Skin.png ', 'Own Name'],
    ['character_skin', 'role_x_1005.png', ''],
    ['accessory', 'accessory_31.png', 'Top Hat'],
    ['accessory_atlas', 'accessory_77', 'Monocle'],
    ['accessory', 'accessory_99.png', ''],
    ['emote', 'wave.png', 'Wave'],
    ['emote_atlas', 'emote_1501_wave.png', 'Gizmo・Wave'],
    ['emote', 'emote_1402_heart.PNG', 'Luna Heart'],
    ['emote', 'emote_1999_wave', 'Wave'],
    ['emote', 'emote_1501_', ''],
    ['hat', 'accessory_31.png', ''],
    ['accessory', '   ', ''],
    ['accessory', undefined, ''],
  ])('%j %j → %j', (type, name, expected) => {
    expect(resolveAssetDisplayName(type, name, names)).toBe(expected)
  })
})

describe('reading a name group', () => {
  it('keeps trimmed, sanitised texts and drops everything else', () => {
    const group = readAssetNameGroup({ a: ' Name ', b: 3, c: 'null', d: '{Cus:Ipt,K=1}', e: 'x {Cus:Ipt,PC=Y}', f: null })
    expect([...group]).toEqual([
      ['a', 'Name'],
      ['e', 'x Y'],
    ])
    expect(readAssetNameGroup(['a']).size).toBe(0)
    expect(readAssetNameGroup(undefined).size).toBe(0)
  })

  it('replaces all four maps together; a missing group empties its map', () => {
    const target = maps()
    replaceAssetNameDictionaries({ series: { '1001': 'Harbor' } }, target)
    expect(target.character.size).toBe(0)
    expect(target.emote.size).toBe(0)
    expect(target.series.get('1001')).toBe('Harbor')
  })
})
