// Lines of the program log written by the pages. Only the main program has the
// log command: elsewhere the call is refused and the line is dropped, and in a
// plain browser nothing is attempted. Service hosts never reach the log, and
// what the service sends is written escaped, so it cannot start a line of its own.

import { getBridge, isNativeRuntime } from '../shell/bridge'
import { appCommands } from '../shell/commands/app'

export type LogLevel = 'info' | 'warn' | 'error'

const RUNTIME_MESSAGE_LIMIT = 8000

/** Hands one line to the program log; never fails. */
export async function writeLog(level: LogLevel, message: string): Promise<void> {
  try {
    if (!isNativeRuntime()) return
    await appCommands.writeAppLog({ level, message })
  } catch {
    // The log is the last resort: a line it refuses is lost.
  }
}

function textOf(value: unknown): string {
  try {
    return String(value ?? '').trim()
  } catch {
    return ''
  }
}

const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f-\u009f\u2028\u2029]/g
const NAMED_ESCAPES: Record<string, string> = { '\n': '\\n', '\r': '\\r', '\t': '\\t' }

/** A text from outside (the service, a socket) for one log line: control characters and line separators escaped. */
export function escapeLogText(text: string): string {
  return text.replace(CONTROL_CHARACTERS, (c) => NAMED_ESCAPES[c] ?? `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`)
}

/** The request path of a URL for log lines: no host, query or fragment. */
export function toApiLogPath(url: unknown): string {
  if (typeof url !== 'string' || url === '') return '-'
  const cut = url.search(/[?#]/)
  const rest = cut === -1 ? url : url.slice(0, cut)
  if (rest === '') return '-'
  if (/^https?:\/\//i.test(rest) || rest.startsWith('//')) {
    try {
      const path = new URL(rest, 'http://placeholder.invalid').pathname
      return path === '/' ? '/' : path.replace(/^\//, '')
    } catch {
      return '-'
    }
  }
  return rest
}

/** Replaces every absolute http(s) address, up to the next blank, by "[host]". */
export function sanitizeNetworkMessage(text: string): string {
  return text.replace(/https?:\/\/\S*/gi, '[host]')
}

/** Replaces every absolute http(s) address by its path, keeping script positions. */
export function sanitizeRuntimeMessage(text: string): string {
  return text.replace(/https?:\/\/[^\s)\]]*/gi, (address) => {
    try {
      return new URL(address).pathname || '/'
    } catch {
      return '[source]'
    }
  })
}

export function logApiBusinessError(method: string, url: string, code: unknown, requestId?: string | null): Promise<void> {
  const id = escapeLogText(textOf(requestId) || '-')
  return writeLog('error', `[API] ${method.toUpperCase()} ${toApiLogPath(url)} code=${escapeLogText(String(code))} request_id=${id}`)
}

export function logApiNetworkError(method: string, url: string, message: unknown): Promise<void> {
  const text = escapeLogText(sanitizeNetworkMessage(textOf(message) || 'unknown'))
  return writeLog('error', `[API] ${method.toUpperCase()} ${toApiLogPath(url)} network_error=${text}`)
}

export function logRuntimeError(kind: string, message: unknown): Promise<void> {
  const text = sanitizeRuntimeMessage(textOf(message) || 'unknown').slice(0, RUNTIME_MESSAGE_LIMIT)
  return writeLog('error', `[RUNTIME] ${kind}\n${text}`)
}

export function logSocketAckError(event: string, code: unknown): Promise<void> {
  return writeLog('error', `[SOCKET] ack ${escapeLogText(event)} c=${escapeLogText(String(code))}`)
}

export function logSocketConnected(): Promise<void> {
  return writeLog('info', '[SOCKET] connected')
}

export function logSocketDisconnected(reason?: string | null): Promise<void> {
  const text = escapeLogText(textOf(reason))
  return writeLog('warn', text ? `[SOCKET] disconnected reason=${text}` : '[SOCKET] disconnected')
}

export function logSocketConnectError(message: unknown): Promise<void> {
  const text = escapeLogText(sanitizeNetworkMessage(textOf(message) || 'unknown'))
  return writeLog('error', `[SOCKET] connect_error message=${text}`)
}

/** The path facility's base-directory number of the program's log folder. */
export const APP_LOG_DIRECTORY = 17

/** Opens the program's log folder in the file manager; rejects with the reason. */
export async function openAppLogDirectory(): Promise<void> {
  if (!isNativeRuntime()) throw new Error('openAppLogDirectory: not running in the native host')
  const bridge = getBridge()
  const folder = await bridge.invoke<unknown>('plugin:path|resolve_directory', { directory: APP_LOG_DIRECTORY })
  if (typeof folder !== 'string' || folder === '') throw new Error('openAppLogDirectory: no log folder')
  try {
    await bridge.invoke('plugin:opener|open_path', { path: folder })
  } catch {
    await bridge.invoke('plugin:opener|reveal_item_in_dir', { paths: [folder] })
  }
}
