import { afterEach, describe, expect, it } from 'vitest'
import { createBridge, setBridge } from '../shell/bridge'
import { createFakeBus } from '../shell/bus.fake'
import {
  logApiBusinessError,
  logApiNetworkError,
  logRuntimeError,
  logSocketAckError,
  logSocketConnectError,
  logSocketDisconnected,
  openAppLogDirectory,
  sanitizeNetworkMessage,
  sanitizeRuntimeMessage,
  toApiLogPath,
  writeLog,
} from './appLog'

/** A window whose log command records its lines (or refuses them, as the installer's does). */
function nativeWindow(options: { refuse?: boolean } = {}) {
  const bus = createFakeBus()
  const lines: Array<{ level: unknown; message: unknown }> = []
  if (!options.refuse) {
    bus.handle('write_app_log', (args) => {
      lines.push({ level: args.level, message: args.message })
      return null
    })
  }
  setBridge(createBridge(bus.window('main')))
  return { bus, lines }
}

afterEach(() => setBridge(null))

describe('toApiLogPath', () => {
  it.each([
    ['https://api.example.test/api/frontend/user/me?token=secret', 'api/frontend/user/me'],
    ['https://api.example.test/', '/'],
    ['HTTP://API.EXAMPLE.TEST/api/x', 'api/x'],
    ['//cdn.example.test/app/json-host/dict_host.json', 'app/json-host/dict_host.json'],
    ['api/common/atlas#fragment', 'api/common/atlas'],
    ['?only=query', '-'],
    ['/api/frontend/presets', '/api/frontend/presets'],
    ['', '-'],
    [undefined, '-'],
    ['https://[broken', '-'],
  ])('%j gives %j', (url, path) => {
    expect(toApiLogPath(url)).toBe(path)
  })
})

describe('masking', () => {
  it('replaces an address in a network message, path and query included, keeping the words around it', () => {
    expect(sanitizeNetworkMessage('GET https://api.example.test/api/x?y=1 failed: ECONNREFUSED')).toBe(
      'GET [host] failed: ECONNREFUSED',
    )
  })

  it('keeps a stack location path with line and column and its closing parenthesis', () => {
    const stack = 'TypeError: x is undefined\n    at load (https://cdn.example.test/assets/index-abc.js:12:34)'
    expect(sanitizeRuntimeMessage(stack)).toBe('TypeError: x is undefined\n    at load (/assets/index-abc.js:12:34)')
  })

  it('writes an address without a path as a slash', () => {
    expect(sanitizeRuntimeMessage('from http://example.test done')).toBe('from / done')
  })
})

describe('fixed line forms', () => {
  it('writes the business, network and socket lines at their levels', async () => {
    const { lines } = nativeWindow()
    await logApiBusinessError('post', 'https://api.example.test/api/frontend/chests/open?x=1', 70005, '  ')
    await logApiNetworkError('get', 'api/common/atlas', new Error('connect to https://api.example.test/x refused'))
    await logSocketDisconnected('  ')
    await logSocketDisconnected('io server disconnect')
    await logSocketConnectError('')
    expect(lines).toEqual([
      { level: 'error', message: '[API] POST api/frontend/chests/open code=70005 request_id=-' },
      { level: 'error', message: '[API] GET api/common/atlas network_error=Error: connect to [host] refused' },
      { level: 'warn', message: '[SOCKET] disconnected' },
      { level: 'warn', message: '[SOCKET] disconnected reason=io server disconnect' },
      { level: 'error', message: '[SOCKET] connect_error message=unknown' },
    ])
  })

  it('writes what the service sent on one line: line breaks and other control characters escaped', async () => {
    const { lines } = nativeWindow()
    const forged = 'refused\r\n[AUTH] event=boot logged_in=true\u2028x\u0007'
    await logApiNetworkError('get', 'api/x', forged)
    await logApiBusinessError('get', 'api/x', '500\n[APP] event=fake', 'id\nfake')
    await logSocketDisconnected(forged)
    await logSocketConnectError(forged)
    await logSocketAckError('rm', '1\n[ROOM] event=fake' as unknown as number)
    const escaped = 'refused\\r\\n[AUTH] event=boot logged_in=true\\u2028x\\u0007'
    expect(lines.map((l) => l.message)).toEqual([
      `[API] GET api/x network_error=${escaped}`,
      '[API] GET api/x code=500\\n[APP] event=fake request_id=id\\nfake',
      `[SOCKET] disconnected reason=${escaped}`,
      `[SOCKET] connect_error message=${escaped}`,
      '[SOCKET] ack rm c=1\\n[ROOM] event=fake',
    ])
    for (const { message } of lines) expect(message).not.toMatch(/[\u0000-\u001f\u007f\u2028\u2029]/)
  })

  it('cuts a runtime error message to 8000 characters after the head line', async () => {
    const { lines } = nativeWindow()
    await logRuntimeError('unhandled_error', 'x'.repeat(10_000))
    const message = lines[0]!.message as string
    expect(message.startsWith('[RUNTIME] unhandled_error\n')).toBe(true)
    expect(message.length).toBe('[RUNTIME] unhandled_error\n'.length + 8000)
  })
})

describe('writeLog', () => {
  it('attempts nothing outside the program', async () => {
    setBridge(createBridge(null))
    await expect(writeLog('info', 'line')).resolves.toBeUndefined()
  })

  it('drops a line the program refuses (no log command) without failing', async () => {
    const { bus } = nativeWindow({ refuse: true })
    await expect(writeLog('warn', 'line')).resolves.toBeUndefined()
    expect(bus.callsTo('write_app_log')[0]?.outcome).toBe('rejected')
  })
})

describe('openAppLogDirectory', () => {
  it('falls back to revealing the folder when opening it fails, and passes that error on', async () => {
    const { bus } = nativeWindow()
    bus.handle('plugin:path|resolve_directory', () => '/home/u/.local/share/app/logs')
    bus.handle('plugin:opener|open_path', () => {
      throw 'cannot open'
    })
    bus.handle('plugin:opener|reveal_item_in_dir', () => {
      throw 'no file manager'
    })
    await expect(openAppLogDirectory()).rejects.toBe('no file manager')
    // The path facility names its folders by number: 17 is the program's log folder.
    expect(bus.callsTo('plugin:path|resolve_directory')[0]?.args).toEqual({ directory: 17 })
    expect(bus.callsTo('plugin:opener|reveal_item_in_dir')[0]?.args).toEqual({ paths: ['/home/u/.local/share/app/logs'] })
  })

  it('fails outside the program', async () => {
    setBridge(createBridge(null))
    await expect(openAppLogDirectory()).rejects.toThrow(/not running in the native host/)
  })
})
