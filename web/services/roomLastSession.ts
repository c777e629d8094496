// The last room of a user, kept across restarts so that the next login of
// the same user returns to it.

export const ROOM_LAST_SESSION_KEY = 'room_last_session_v1'

export interface RoomLastSession {
  userId: number
  roomId: string
}

type Store = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>

export function readRoomLastSession(storage: Store, ownId: number): RoomLastSession | null {
  if (!(ownId > 0)) return null
  let record: unknown
  try {
    const text = storage.getItem(ROOM_LAST_SESSION_KEY)
    if (text === null) return null
    record = JSON.parse(text)
  } catch {
    return null
  }
  if (typeof record !== 'object' || record === null) return null
  const { userId, roomId } = record as Record<string, unknown>
  const id = Number(userId)
  const room = typeof roomId === 'string' ? roomId.trim() : ''
  if (!(Number.isFinite(id) && id > 0) || id !== ownId || room === '') return null
  return { userId: id, roomId: room }
}

export function writeRoomLastSession(storage: Store, userId: number, roomId: string): void {
  const room = roomId.trim()
  if (!(userId > 0) || room === '') return
  try {
    storage.setItem(ROOM_LAST_SESSION_KEY, JSON.stringify({ userId, roomId: room }))
  } catch (error) {
    console.warn('[ROOM-SIO] persist room session failed', error)
  }
}

export function clearRoomLastSession(storage: Store): void {
  try {
    storage.removeItem(ROOM_LAST_SESSION_KEY)
  } catch (error) {
    console.warn('[ROOM-SIO] clear room session failed', error)
  }
}
