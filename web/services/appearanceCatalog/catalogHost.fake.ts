// The tests' asset host: a catalogue root with an entry of every kind the
// reader keeps or drops, and a fetch answering the pointer and catalogue
// files from a table of replies.

import { IDBFactory } from 'fake-indexeddb'
import { vi } from 'vitest'
import { resetAppearanceCatalogForTests } from './state'

export const HOST = 'https://assets.example'
export const CATALOG_URL = 'https://cdn.example/catalog/appearance_asset.json'

export const ROOT = {
  character_skin: {
    '11': {
      url: 'character/role_1503_1001.png',
      offset_x: '4',
      offset_y: 'x',
      body1: { url: 'b1.png' },
      head1: { url: ' h1.png ' },
      body2: { url: '  ' },
    },
    '0': { url: 'zero.png' },
  },
  accessory: { '21': { url: 'accessory/accessory_1001.png' }, '22': { url: '' } },
  emote: [null, { url: 'emote/emote_happy.png' }],
  character_skin_atlas: { '101': { url: 'character_atlas/role_1503_1001.png', height_light_id: 11 }, '102': { url: 'x.png', height_light_id: 0 } },
  accessory_atlas: { '201': { url: 'accessory_atlas/other.png', height_light_id: 11 } },
}

/** Stubs fetch with the replies; returns the addresses asked, in order. */
export function serve(replies: { pointer?: unknown; catalog?: unknown; pointerStatus?: number; hang?: boolean }) {
  const calls: string[] = []
  const fetchMock = vi.fn(async (url: string, init?: RequestInit) => {
    calls.push(url)
    if (replies.hang) {
      return new Promise<Response>((_resolve, reject) =>
        init?.signal?.addEventListener('abort', () => reject(init.signal!.reason)),
      )
    }
    if (url.includes('appearance_asset_host.json')) {
      return new Response(JSON.stringify(replies.pointer ?? { url: CATALOG_URL }), { status: replies.pointerStatus ?? 200 })
    }
    return new Response(JSON.stringify(replies.catalog ?? ROOT), { status: 200 })
  })
  vi.stubGlobal('fetch', fetchMock)
  return calls
}

/** An empty catalogue, database and local storage; the failure warnings kept off the output. */
export function resetCatalogWorld(): void {
  resetAppearanceCatalogForTests()
  vi.stubGlobal('indexedDB', new IDBFactory())
  localStorage.clear()
  vi.spyOn(console, 'warn').mockImplementation(() => {})
}
