import { describe, expect, it } from 'vitest'
import { TAP_BATCH_MAX_LENGTH } from './limits'
import { tapBatchIds } from './tapBatch'

describe('tap batches', () => {
  it('keeps each valid id once, in order', () => {
    expect(tapBatchIds('3|3|0|x|4')).toEqual([3, 4])
  })

  // A batch is read no further than a room's ids can fill: a valid id past
  // that point is never reached, whatever came before it.
  it.each<[string, string, number[]]>([
    ['50 MB of refused parts before an id', `${'0|'.repeat(25_000_000)}7`, []],
    ['50 MB of blanks before an id', `${' '.repeat(50_000_000)}|7`, []],
    ['an id cut by the end of what is read', `${'|'.repeat(TAP_BATCH_MAX_LENGTH - 3)}123456`, []],
    ['ids within what is read, then 50 MB', `5|6|${'x|'.repeat(25_000_000)}7`, [5, 6]],
  ])('reads %s only as far as ids can be kept', (_case, text, ids) => {
    const read = tapBatchIds(text)
    expect([...read]).toEqual(ids)
    expect(read.capped).toBe(true)
  })

  it('reads a refused batch within what is read to its end', () => {
    expect(tapBatchIds(`${'0|'.repeat(1000)}7`)).toEqual([7])
  })
})
