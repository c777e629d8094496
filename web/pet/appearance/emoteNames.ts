// What an emote's name may be: a member's push or a user record names an
// emote, and the name becomes a picture's path on the asset host, so only a
// plain file key of bounded length passes, listed in the catalogue or not.

/** The longest emote file key a page takes. */
export const EMOTE_KEY_MAX_LENGTH = 64
const EMOTE_KEY = /^[A-Za-z0-9_-]+$/

/** The file key of an emote name ("emote_happy.png" → "emote_happy"), or '' when the name is no plain key. */
export function emoteFileKey(name: string): string {
  const key = name.trim().replace(/\.png$/i, '')
  return key.length <= EMOTE_KEY_MAX_LENGTH && EMOTE_KEY.test(key) ? key : ''
}
