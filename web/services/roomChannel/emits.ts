// What the channel sends: plain emits, and emits that wait for their
// acknowledgement, which an old socket's late answer never settles.

import type { RoomChannel } from './channel'

/** An empty payload is left out of the frame (the service reads no arguments then). */
export function sendable(payload: unknown): boolean {
  if (payload === undefined || payload === null) return false
  return !(typeof payload === 'object' && !Array.isArray(payload) && Object.keys(payload).length === 0)
}

export function emit(channel: RoomChannel, event: string, payload?: unknown): void {
  const socket = channel.socket
  if (!socket || !channel.connected.value) return
  if (sendable(payload)) socket.emit(event, payload)
  else socket.emit(event)
}

/** Resolves with the acknowledgement; never settles when the answer belongs to an old socket. */
export function emitWithAck(channel: RoomChannel, event: string, payload: unknown): Promise<unknown> {
  const sentOn = channel.socket
  const deps = channel.deps
  if (!sentOn || !channel.connected.value) return Promise.reject(new Error('socket not connected'))
  return new Promise((resolve) => {
    const onAck = (ack: unknown) => {
      if (channel.socket !== sentOn || !channel.connected.value) return
      const code = deps.parseSocketAckCode(ack)
      if (code !== undefined && !deps.isApiSuccess(code)) deps.logSocketAckError(event, code)
      try {
        deps.handleSocketAckCode(ack)
      } catch (error) {
        console.warn('[ROOM-SIO] ack handling failed', error)
      }
      resolve(ack)
    }
    if (sendable(payload)) sentOn.emit(event, payload, onAck)
    else sentOn.emit(event, onAck)
  })
}
