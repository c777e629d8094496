import { describe, expect, it } from 'vitest'
import { partLink } from './partLinks'

describe('part links', () => {
  it('reaches the part once connected, and names itself when used too early or connected twice', () => {
    const link = partLink<{ syncHitRegions(): string }>('hit regions')
    expect(() => link.get().syncHitRegions()).toThrow('pet page link "hit regions" used before it is connected')
    link.connect({ syncHitRegions: () => 'synced' })
    expect(link.get().syncHitRegions()).toBe('synced')
    expect(() => link.connect({ syncHitRegions: () => 'again' })).toThrow('pet page link "hit regions" connected twice')
    expect(link.get().syncHitRegions()).toBe('synced')
  })
})
