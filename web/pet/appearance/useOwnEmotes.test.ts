import { describe, expect, it } from 'vitest'
import { nextTick, ref } from 'vue'
import { LOCAL_ROLE_ASSETS_HOST } from '../../services/appearanceAssets'
import { bagItem } from '../../models/appearance/appearanceItems.fake'
import { useOwnEmotes } from './useOwnEmotes'
import { emoteMenuUrl } from './useOwnPet'

function setUp(loggedIn = true) {
  const flags = ref({ locked: false })
  const emotes = ref([{ id: 3001, name: 'emote_idle.png' }])
  const emotePreview = ref(false)
  const calls = { sync: [] as number[], tracked: [] as unknown[], fanSyncs: 0, paintSyncs: 0 }
  const emote = useOwnEmotes({
    loggedIn: () => loggedIn,
    locked: () => flags.value.locked,
    emotePreview,
    equippedEmotes: () => emotes.value,
    bag: () => [bagItem(3001, 'emote_idle.png', 'emote', { rarity: 'epic' })],
    syncEmotion: (id) => void calls.sync.push(id),
    reportSendSticker: (item) => void calls.tracked.push(item),
    nextBubbleOffset: () => ({ offsetX: -30, offsetY: -40 }),
    syncAfterFanChange: () => void (calls.fanSyncs += 1),
    syncAfterPaint: () => void (calls.paintSyncs += 1),
  })
  return { flags, emotes, emotePreview, calls, emote }
}

describe('the emote fan', () => {
  it('opens and closes on a click of the pet, not under the update lock', () => {
    const { flags, emote } = setUp()
    emote.toggleEmotionMenu()
    expect(emote.fanVisible.value).toBe(true)
    emote.toggleEmotionMenu()
    expect(emote.fanVisible.value).toBe(false)
    flags.value.locked = true
    emote.toggleEmotionMenu()
    expect(emote.fanVisible.value).toBe(false)
  })

  it.each([
    ['the update lock is set', (s: ReturnType<typeof setUp>) => void (s.flags.value = { locked: true })],
    ['game mode or hiding the pet closes it', (s: ReturnType<typeof setUp>) => s.emote.closeFan()],
  ])('closes the menu and the preview when %s', async (_label, close) => {
    const set = setUp()
    set.emote.toggleEmotionMenu()
    set.emotePreview.value = true
    close(set)
    await nextTick()
    expect([set.emote.emotionMenuOpen.value, set.emotePreview.value, set.emote.fanVisible.value]).toEqual([false, false, false])
  })

  it('re-syncs the regions when the fan shows or hides, and when its emotes change while shown', async () => {
    const { emotes, emotePreview, calls, emote } = setUp()
    emotes.value = [{ id: 3002, name: 'emote_happy.png' }]
    await nextTick()
    expect(calls.fanSyncs).toBe(0)
    emotePreview.value = true
    await nextTick()
    expect(calls.fanSyncs).toBe(1)
    emotes.value = [...emotes.value, { id: 3003, name: 'emote_angry.png' }]
    await nextTick()
    expect(calls.fanSyncs).toBe(2)
    emote.toggleEmotionMenu()
    await nextTick()
    expect(calls.fanSyncs).toBe(2)
  })
})

describe('sending an emote', () => {
  it.each([
    ['logged in: goes to the room', true, [3001]],
    ['as a guest: stays on this desktop', false, []],
  ])('%s, is tracked with its rarity and floats until its animation ends', (_label, loggedIn, synced) => {
    const { calls, emote } = setUp(loggedIn)
    emote.sendEmote({ id: 3001, src: 'emote/emote_idle.png' })
    emote.sendEmote({ id: 3001, src: 'emote/emote_idle.png' })
    expect(calls.sync).toEqual(synced.length ? [3001, 3001] : [])
    expect(calls.tracked[0]).toEqual({ itemId: 3001, itemRarity: 'epic' })
    const [first, second] = emote.bubbles.value
    expect(first).toEqual({ id: 1, src: 'emote/emote_idle.png', offsetX: -30, offsetY: -40 })
    expect(second!.id).toBe(2)
    emote.removeBubble(1)
    expect(emote.bubbles.value.map((b) => b.id)).toEqual([2])
    expect(calls.paintSyncs).toBe(3)
  })
})

describe('emoteMenuUrl', () => {
  const host = 'https://assets.example/'
  it.each([
    ['emote/emote_happy.png', `${host}emote/emote_happy.png`],
    ['emote/emote_happy', `${host}emote/emote_happy.png`],
    ['emote_atlas/x.png', `${host}emote_atlas/x.png`],
    // An emote name that is no plain file key is no picture.
    ['emote/../../x', ''],
    ['emote/../config.json', ''],
    [`emote/${'e'.repeat(65)}`, ''],
  ])('%s → %s', (path, url) => {
    expect(emoteMenuUrl(path, host).split('?')[0]).toBe(url)
  })

  it('finds the built-in picture of a guest emote', () => {
    expect(emoteMenuUrl('emote/emote_happy.png', LOCAL_ROLE_ASSETS_HOST)).not.toBe('')
  })
})
