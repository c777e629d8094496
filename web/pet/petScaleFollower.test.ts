import { describe, expect, it } from 'vitest'
import { createPetScaleFollower } from './petScaleFollower'

type Step = ['scale', number] | ['drag', boolean]

function run(steps: Step[], drawnAt = 100): string[] {
  const log: string[] = []
  let drawn = drawnAt
  const follower = createPetScaleFollower({
    currentScale: () => drawn,
    applyPetScale: (percent) => {
      drawn = percent
      log.push(`apply ${percent}`)
    },
    relayout: (percent) => void log.push(`relayout ${percent}`),
  })
  for (const [kind, value] of steps) {
    if (kind === 'scale') follower.scale(value)
    else follower.drag(value)
  }
  return log
}

describe('the pet following a broadcast pet scale', () => {
  it.each<[string, Step[], string[]]>([
    ['a single value rescales and relays out', [['scale', 150]], ['apply 150', 'relayout 150']],
    ['a value out of range is clamped', [['scale', 900]], ['apply 200', 'relayout 200']],
    ['the scale already drawn (its own broadcast) changes nothing', [['scale', 100]], []],
    [
      'a drag rescales at each value and relays out once at its end',
      [['drag', true], ['scale', 120], ['scale', 140], ['drag', false]],
      ['apply 120', 'apply 140', 'relayout 140'],
    ],
    ['a drag without a value relays out nothing', [['drag', true], ['drag', false]], []],
    [
      'a drag back to the start still relays out once',
      [['drag', true], ['scale', 120], ['scale', 100], ['drag', false]],
      ['apply 120', 'apply 100', 'relayout 100'],
    ],
  ])('%s', (_name, steps, expected) => {
    expect(run(steps)).toEqual(expected)
  })
})
