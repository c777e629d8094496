// The hint lines under the game-mode and display rows. Texts come from the
// translation tables, some of which still describe a built-in F7 key and a
// Thai "how to turn this off" tail that no longer apply.

import { formatShortcut, type Binding } from '../../shell/appShortcuts'

const THAI_TAIL = 'หากต้องการปิดใช้งานฟังก์ชันนี้'
/** A sentence: a run without terminators, with at most one terminator behind it. */
const SENTENCE = /[^。.!！?？]+[。.!！?？]?/g

/** The game-mode hint without the Thai tail and without sentences naming F7; "" hides the line. */
export function gameModeHint(text: string): string {
  const cut = text.indexOf(THAI_TAIL)
  const kept = cut >= 0 ? text.slice(0, cut) : text
  return kept.replace(SENTENCE, (sentence) => (sentence.includes('F7') ? '' : sentence)).trim()
}

/** The display hint naming the actual switch-screen binding; "" (hidden) while it is unbound. */
export function displayHint(text: string, switchScreen: Binding): string {
  if (!switchScreen.key) return ''
  return text.split('F8').join(formatShortcut(switchScreen))
}
