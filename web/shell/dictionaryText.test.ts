import { describe, expect, it } from 'vitest'
import { compilesAsMessage, probeMessage, sanitizeDictionaryText } from './dictionaryText'

describe('sanitizeDictionaryText', () => {
  it.each([
    ['Plain text', 'Plain text'],
    ['null', ''],
    ['NULL', ''],
    ['Undefined', ''],
    ['nullable', 'nullable'],
    ['Press {Cus:Ipt,T=1,PC=setting_toggle_pet} to hide', 'Press setting_toggle_pet to hide'],
    ['Press {Cus:Ipt,PC=F9 more} now', 'Press F9 now'],
    ['{Cus:Ipt,T=1,PC=}', ''],
    ['Gone {Cus:Ipt,K=3} here', 'Gone  here'],
    ['{Cus:Ipt,K=3}', ''],
    ['a {Cus:Ipt,PC=one} b {Cus:Ipt,PC=two} c', 'a one b two c'],
    ['Unclosed {Cus:Ipt,PC=x', 'Unclosed {Cus:Ipt,PC=x'],
    ['Other {Cus:Link,PC=x}', 'Other {Cus:Link,PC=x}'],
  ])('%j → %j', (input, output) => {
    expect(sanitizeDictionaryText(input)).toBe(output)
  })
})

describe('compilesAsMessage', () => {
  it.each([
    ['Room ({current}/{max})', true],
    ["It's {'{'}literal{'}'}", true],
    ['Mail: a@b.c', false],
    ['Open { brace', false],
    ['Close } brace', false],
    ['one | ', false],
    ['loops @:self', false],
    ['', true],
  ])('%j: %s', (text, ok) => {
    expect(compilesAsMessage('self', text)).toBe(ok)
  })

  it('checks each text on its own', () => {
    expect(compilesAsMessage('k', 'a @ b')).toBe(false)
    expect(compilesAsMessage('k', 'fine')).toBe(true)
  })
})

describe('probeMessage', () => {
  it.each([
    ['Room ({current}/{max})', 'valid'],
    ["Mail {'@'} us", 'valid'],
    ['Mail: a@b.c', 'invalid'],
    ['Open { brace', 'invalid'],
    ['loops @:self', 'linked'],
    ['@:other', 'linked'],
    ['x @.upper:other y', 'linked'],
    ['@:(other)', 'linked'],
    ['@:{name}', 'linked'],
  ])('%j is %s', (text, probed) => {
    expect(probeMessage('self', text)).toBe(probed)
  })
})
