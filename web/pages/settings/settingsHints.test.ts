import { describe, expect, it } from 'vitest'
import { displayHint, gameModeHint } from './settingsHints'

describe('gameModeHint', () => {
  it.each([
    ['drops a sentence naming F7', 'Hides the pet while you play. Press F7 to switch it. Chests keep counting.', 'Hides the pet while you play. Chests keep counting.'],
    ['cuts at the Thai tail', 'ซ่อนสัตว์เลี้ยงขณะเล่นเกม หากต้องการปิดใช้งานฟังก์ชันนี้ กด F7', 'ซ่อนสัตว์เลี้ยงขณะเล่นเกม'],
    ['handles full-width terminators', '游戏时隐藏桌宠。按F7切换！其余不变？', '游戏时隐藏桌宠。其余不变？'],
    ['a last sentence without terminator', 'Quiet mode. Toggle with F7', 'Quiet mode.'],
    ['only an F7 sentence hides the line', 'Press F7 to toggle.', ''],
    ['no F7 keeps the text', 'Hides the pet.', 'Hides the pet.'],
  ])('%s', (_name, text, expected) => {
    expect(gameModeHint(text)).toBe(expected)
  })
})

describe('displayHint', () => {
  it.each([
    ['Ctrl+Shift+F8', { modifiers: 6, key: 119 }, 'Press F8 to move. F8 again.', 'Press Ctrl+Shift+F8 to move. Ctrl+Shift+F8 again.'],
    ['Alt+M', { modifiers: 1, key: 77 }, 'Press F8.', 'Press Alt+M.'],
    ['unbound', { modifiers: 0, key: 0 }, 'Press F8.', ''],
  ])('names the binding %s', (_name, binding, text, expected) => {
    expect(displayHint(text, binding)).toBe(expected)
  })
})
