import { describe, expect, it } from 'vitest'
import { withAppearanceAssetHostCacheBust } from './download'

describe('the pointer file address', () => {
  it('replaces an existing v when cache-busting', () => {
    expect(withAppearanceAssetHostCacheBust('https://h/p.json?v=1&a=2', 9)).toBe('https://h/p.json?v=9&a=2')
    expect(withAppearanceAssetHostCacheBust('relative/p.json?a=2', 9)).toBe('relative/p.json?a=2&v=9')
  })
})
