import { describe, expect, it } from 'vitest'
import { MAINTENANCE_TITLE_KEY, resolveNoticeKey } from './maintenanceNoticeKeys'

const known = new Set(['remote_title', 'empty_text'])
const hasText = (key: string) => known.has(key)

describe('notice keys', () => {
  it.each([
    ['web', 'remote_title', 'remote_title'],
    ['web', 'empty_text', 'empty_text'],
    ['web', 'unknown_key', MAINTENANCE_TITLE_KEY],
    ['other', 'remote_title', MAINTENANCE_TITLE_KEY],
    [null, 'remote_title', MAINTENANCE_TITLE_KEY],
    ['web', '', MAINTENANCE_TITLE_KEY],
    ['web', null, MAINTENANCE_TITLE_KEY],
  ])('group %j key %j → %s', (group, key, expected) => {
    expect(resolveNoticeKey(group, key, MAINTENANCE_TITLE_KEY, hasText)).toBe(expected)
  })
})
