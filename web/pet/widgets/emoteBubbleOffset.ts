// Where a just-sent emote bubble is drawn relative to its pet: eight spots
// in turn, jittered a little, lifted above the head.

export const EMOTE_BUBBLE_OFFSETS: ReadonlyArray<{ x: number; y: number }> = [
  { x: -30, y: 10 },
  { x: 4, y: -6 },
  { x: 28, y: 12 },
  { x: -14, y: 2 },
  { x: 36, y: 6 },
  { x: -38, y: 16 },
  { x: 16, y: -10 },
  { x: -6, y: 8 },
]

let counter = 0

export function nextEmoteBubbleOffset(random: () => number = Math.random): { offsetX: number; offsetY: number } {
  const base = EMOTE_BUBBLE_OFFSETS[counter % EMOTE_BUBBLE_OFFSETS.length]!
  counter += 1
  return {
    offsetX: Math.round(base.x + (random() * 10 - 5)),
    offsetY: Math.round(base.y + (random() * 8 - 4) - 50),
  }
}

export function resetEmoteBubbleOffsetsForTests(): void {
  counter = 0
}
