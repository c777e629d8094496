import { describe, expect, it } from 'vitest'
import { pageF5KeyListener } from './pageF5Keys'

function press(type: 'keydown' | 'keyup', key: string, devtools: boolean, target: EventTarget = document.body) {
  const counted: string[] = []
  const counting = {
    devtoolsHotkeys: () => devtools,
    countKeyPress: (k: string) => counted.push(`press ${k}`),
    countKeyRelease: (k: string) => counted.push(`release ${k}`),
  }
  const listener = pageF5KeyListener(type === 'keydown', counting)
  target.addEventListener(type, listener)
  const event = new KeyboardEvent(type, { key, bubbles: true, cancelable: true })
  target.dispatchEvent(event)
  target.removeEventListener(type, listener)
  return { counted, prevented: event.defaultPrevented }
}

describe('F5 on the pet page', () => {
  it.each([
    ['a press in a development build', 'keydown', 'F5', true, { counted: ['press F5'], prevented: true }],
    ['a release in a development build', 'keyup', 'f5', true, { counted: ['release f5'], prevented: true }],
    ['a press in a release build', 'keydown', 'F5', false, { counted: [], prevented: true }],
    ['another key', 'keydown', 'F6', true, { counted: [], prevented: false }],
  ] as const)('%s', (_name, type, key, devtools, outcome) => {
    expect(press(type, key, devtools)).toEqual(outcome)
  })

  it.each([['input'], ['textarea']])('a press typed into a %s is left alone, its release still counted', (tag) => {
    const field = document.body.appendChild(document.createElement(tag))
    expect(press('keydown', 'F5', true, field)).toEqual({ counted: [], prevented: false })
    expect(press('keyup', 'F5', true, field)).toEqual({ counted: ['release F5'], prevented: true })
    field.remove()
  })
})
