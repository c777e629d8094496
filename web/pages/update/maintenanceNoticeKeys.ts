// Which translation keys the maintenance notice shows: the ones the notice
// reference names, when they belong to the "web" group and the current
// language has a text for them (an empty text counts), else the built-in ones.

export const MAINTENANCE_TITLE_KEY = 'maintenance_notice_title'
export const MAINTENANCE_CONTENT_KEY = 'maintenance_notice_content'

export function resolveNoticeKey(
  group: string | null | undefined,
  key: string | null | undefined,
  fallback: string,
  hasText: (key: string) => boolean,
): string {
  if (group === 'web' && typeof key === 'string' && key !== '' && hasText(key)) return key
  return fallback
}
