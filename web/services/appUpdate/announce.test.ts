import { describe, expect, it } from 'vitest'
import { buildAppUpdateAvailableDetail, formatUpdateNotes } from './announce'
import { MANIFEST, fakeTimersPerTest, harness, metadata } from './updateWorld.fake'
import { createAppUpdateState } from './state'

fakeTimersPerTest()

describe('the announcement', () => {
  it('builds the detail from the manifest: locale notes, installer address, manual rule', async () => {
    const flow = createAppUpdateState(harness().deps)
    const detail = await buildAppUpdateAvailableDetail(flow, {
      currentVersion: '1.0.4',
      newVersion: '1.0.5',
      notes: 'x',
      update: metadata(),
    })
    expect(detail).toEqual({
      currentVersion: '1.0.4',
      newVersion: '1.0.5',
      notes: 'Better pets',
      notesByLocale: MANIFEST.notes,
      installerUrl: 'https://dl.example/NoluMoxleSetup.exe',
      requiresManualDownload: false,
    })
  })

  it.each<[string, Record<string, unknown> | null, string]>([
    ["the manifest's notes in the user's language", { notes: { en: 'Better pets', zh: '更好的宠物' } }, 'Better pets'],
    ['the release body when the manifest has no notes', { notes: null }, 'plain notes'],
    ['the release body when the check carried no manifest', null, 'plain notes'],
  ])('the notes are %s', (_name, rawJson, notes) => {
    const flow = createAppUpdateState(harness().deps)
    expect(formatUpdateNotes(flow, { ...metadata(), rawJson })).toBe(notes)
  })
})
