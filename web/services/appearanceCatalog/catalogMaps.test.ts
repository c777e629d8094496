import { describe, expect, it } from 'vitest'
import { buildCatalogMaps } from './catalogMaps'
import { ROOT } from './catalogHost.fake'

describe('building the maps', () => {
  it('keeps valid entries, reads numbers and attaches atlas pictures of the right type only', () => {
    const { assets, atlases } = buildCatalogMaps(ROOT)
    expect([...assets.keys()]).toEqual([11, 21, 1])
    const skin = assets.get(11)!
    expect(skin).toMatchObject({ offset_x: 4, offset_y: 0, body1: { url: 'b1.png' }, head1: { url: 'h1.png' } })
    expect(skin.body2).toBeUndefined()
    expect(skin.atlas?.url).toBe('character_atlas/role_1503_1001.png')
    expect([...atlases.keys()]).toEqual([101, 201])
    expect(assets.get(21)!.atlas).toBeUndefined()
  })
})
