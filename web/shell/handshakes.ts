// Request/done handshakes between windows: another window asks the pet window
// to flush its click counts or drop its room connection and waits, for a
// fixed time at most, for the answer. Each request carries its own id and is
// finished only by the answer with that id, so that a late answer to an
// earlier request cannot end a newer wait. A wait never fails its caller: a
// timeout, a failed emit or a failed registration resolve like an answer.

import { getBridge, type UnlistenFn } from './bridge'

export const FLUSH_CLICKS_BEFORE_LOGOUT_EVENT = 'plim-flush-clicks-before-logout'
export const FLUSH_CLICKS_DONE_EVENT = 'plim-flush-clicks-done'
export const PERSIST_CLICKS_BEFORE_EXIT_EVENT = 'plim-persist-clicks-before-exit'
export const PERSIST_CLICKS_DONE_EVENT = 'plim-persist-clicks-done'
export const DISCONNECT_SOCKET_BEFORE_EXIT_EVENT = 'plim-disconnect-socket-before-exit'
export const DISCONNECT_SOCKET_DONE_EVENT = 'plim-disconnect-socket-done'

export const FLUSH_CLICKS_BEFORE_LOGOUT_TIMEOUT_MS = 5000
export const PERSIST_CLICKS_BEFORE_EXIT_TIMEOUT_MS = 3000
export const DISCONNECT_SOCKET_BEFORE_EXIT_TIMEOUT_MS = 2000

export interface HandshakeMessage {
  requestId: string
}

/** The time in ms, a hyphen and the base-36 digits of a random fraction. */
export function newRequestId(): string {
  return `${Date.now()}-${Math.random().toString(36).slice(2) || '0'}`
}

function requestIdOf(payload: unknown): string | null {
  const id = typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>).requestId : undefined
  return typeof id === 'string' && id !== '' ? id : null
}

/**
 * Sends `requestEvent` with a fresh id once a listener for `doneEvent` is in
 * place, and resolves on the done event carrying that id or after `timeoutMs`.
 */
export function waitForDoneEvent(requestEvent: string, doneEvent: string, timeoutMs: number): Promise<void> {
  const requestId = newRequestId()
  const bridge = getBridge()
  return new Promise<void>((resolve) => {
    let finished = false
    let unlisten: UnlistenFn | null = null
    const finish = () => {
      if (finished) return
      finished = true
      clearTimeout(timer)
      unlisten?.()
      resolve()
    }
    const timer = setTimeout(finish, timeoutMs)
    bridge
      .listen(doneEvent, (e) => {
        if (requestIdOf(e.payload) === requestId) finish()
      })
      .then(
        (stop) => {
          unlisten = stop
          if (finished) {
            stop()
            return
          }
          bridge.emit(requestEvent, { requestId } satisfies HandshakeMessage).catch(finish)
        },
        finish,
      )
  })
}

/**
 * Answers every request separately: runs the handler, then, fulfilled or
 * rejected, sends the done event with the request's id.
 */
export function answerHandshake(
  requestEvent: string,
  doneEvent: string,
  handler: () => unknown | Promise<unknown>,
): Promise<UnlistenFn> {
  const bridge = getBridge()
  return bridge.listen(requestEvent, (e) => {
    const requestId = requestIdOf(e.payload)
    const done = () => {
      bridge.emit(doneEvent, requestId === null ? null : ({ requestId } satisfies HandshakeMessage)).catch((error: unknown) =>
        console.warn(`[handshake] ${doneEvent} emit failed`, error),
      )
    }
    let work: Promise<unknown>
    try {
      work = Promise.resolve(handler())
    } catch (error) {
      work = Promise.reject(error)
    }
    work.then(done, (error: unknown) => {
      console.warn(`[handshake] ${requestEvent} handler failed`, error)
      done()
    })
  })
}

export const requestFlushClicksBeforeLogout = (timeoutMs = FLUSH_CLICKS_BEFORE_LOGOUT_TIMEOUT_MS): Promise<void> =>
  waitForDoneEvent(FLUSH_CLICKS_BEFORE_LOGOUT_EVENT, FLUSH_CLICKS_DONE_EVENT, timeoutMs)

export const requestPersistClicksBeforeExit = (timeoutMs = PERSIST_CLICKS_BEFORE_EXIT_TIMEOUT_MS): Promise<void> =>
  waitForDoneEvent(PERSIST_CLICKS_BEFORE_EXIT_EVENT, PERSIST_CLICKS_DONE_EVENT, timeoutMs)

export const requestDisconnectSocketBeforeExit = (timeoutMs = DISCONNECT_SOCKET_BEFORE_EXIT_TIMEOUT_MS): Promise<void> =>
  waitForDoneEvent(DISCONNECT_SOCKET_BEFORE_EXIT_EVENT, DISCONNECT_SOCKET_DONE_EVENT, timeoutMs)

export const listenFlushClicksBeforeLogout = (handler: () => unknown): Promise<UnlistenFn> =>
  answerHandshake(FLUSH_CLICKS_BEFORE_LOGOUT_EVENT, FLUSH_CLICKS_DONE_EVENT, handler)

export const listenPersistClicksBeforeExit = (handler: () => unknown): Promise<UnlistenFn> =>
  answerHandshake(PERSIST_CLICKS_BEFORE_EXIT_EVENT, PERSIST_CLICKS_DONE_EVENT, handler)

export const listenDisconnectSocketBeforeExit = (handler: () => unknown): Promise<UnlistenFn> =>
  answerHandshake(DISCONNECT_SOCKET_BEFORE_EXIT_EVENT, DISCONNECT_SOCKET_DONE_EVENT, handler)
