import { expect, it } from 'vitest'
import { fileKeyFromAssetUrl } from './fileKeys'

it('takes the file key from the last segment before the query, whatever the case of ".png"', () => {
  expect(fileKeyFromAssetUrl('https://x/y/Emote_A.PNG?x=1/2')).toBe('Emote_A')
})
