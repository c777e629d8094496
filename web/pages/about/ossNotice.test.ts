import { afterEach, describe, expect, it, vi } from 'vitest'
import { licenceTextLines, loadRemoteOssNotice, ossNoticeState, validateOssNotice } from './ossNotice'

const COMPONENTS = [
  { name: 'vue', license: 'MIT License' },
  { name: 'Vue', license: 'MIT License' },
]
const BLOCKS = [{ title: 'MIT License', components: ['vue', 'Vue'], text: 'Permission is hereby granted' }]
const notice = (patch: Record<string, unknown> = {}) => ({ components: COMPONENTS, licenseBlocks: BLOCKS, ...patch })

describe('validateOssNotice', () => {
  it.each([
    ['lists as given', notice(), true],
    ['components as a JSON text', notice({ components: JSON.stringify(COMPONENTS) }), true],
    ['blocks as a JSON text', notice({ licenseBlocks: JSON.stringify(BLOCKS) }), true],
    ['a block whose components are a JSON text', notice({ licenseBlocks: [{ ...BLOCKS[0], components: '["vue","Vue"]' }] }), false],
    ['not an object', [notice()], false],
    ['null', null, false],
    ['an empty component list', notice({ components: [] }), false],
    ['a text that does not parse', notice({ components: '[{' }), false],
    ['a blank license', notice({ components: [{ name: 'vue', license: ' ' }, COMPONENTS[1]] }), false],
    ['a repeated name', notice({ components: [COMPONENTS[0], COMPONENTS[0]] }), false],
    ['a repeated title', notice({ licenseBlocks: [BLOCKS[0], BLOCKS[0]] }), false],
    ['a blank text', notice({ licenseBlocks: [{ ...BLOCKS[0], text: '\n' }] }), false],
    ['an unknown component', notice({ licenseBlocks: [{ ...BLOCKS[0], components: ['vue', 'Vue', 'react'] }] }), false],
    ['a name not repeated exactly', notice({ licenseBlocks: [{ ...BLOCKS[0], components: ['vue ', 'Vue'] }] }), false],
    ['a component no block covers', notice({ licenseBlocks: [{ ...BLOCKS[0], components: ['vue'] }] }), false],
    ['an empty block list', notice({ licenseBlocks: [] }), false],
  ])('%s: %s', (_name, input, valid) => {
    const result = validateOssNotice(input)
    expect(result !== null).toBe(valid)
    if (valid) expect(result!.components.map((c) => c.name)).toEqual(['vue', 'Vue'])
  })
})

describe('licenceTextLines', () => {
  it.each([
    ['a<br>b', 'a\nb'],
    ['a<BR />b<br/>c< br >d', 'a\nb\nc\nd'],
    ['a<b>bold</b><script>x</script>', 'a<b>bold</b><script>x</script>'],
  ])('%j', (text, expected) => {
    expect(licenceTextLines(text)).toBe(expected)
  })
})

describe('loadRemoteOssNotice', () => {
  afterEach(() => vi.restoreAllMocks())

  const reply = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status })
  const deps = (fetch: (url: string) => Promise<Response>) => ({ fetch, setTimeout: (task: () => void, ms: number) => setTimeout(task, ms), clearTimeout: (t: unknown) => clearTimeout(t as number) })

  it('asks the host without the cache and takes a valid notice', async () => {
    const urls: string[] = []
    await loadRemoteOssNotice(' https://dict.example/ ', deps(async (url) => (urls.push(url), reply({ oss_notice: notice() }))))
    expect(urls).toEqual(['https://dict.example/app/oss-notice-json/oss-notice.dictionary.json'])
    expect(ossNoticeState.remote?.components).toHaveLength(2)
  })

  it('ignores a stale answer, success or failure; only the latest warns', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    let releaseFirst: (r: Response) => void = () => {}
    const first = loadRemoteOssNotice('h', deps(() => new Promise((resolve) => (releaseFirst = resolve))))
    const second = loadRemoteOssNotice('h', deps(async () => reply({ oss_notice: { components: [] } })))
    await second
    releaseFirst(reply({ oss_notice: notice() }))
    await first
    expect(ossNoticeState.remote).toBeNull()
    expect(warn).toHaveBeenCalledTimes(1)
    expect(String(warn.mock.calls[0]![1])).toContain('invalid oss notice')
  })

  it('shows the built-in notice while a reload runs and on an error status', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    await loadRemoteOssNotice('h', deps(async () => reply({ oss_notice: notice() })))
    expect(ossNoticeState.remote).not.toBeNull()
    await loadRemoteOssNotice('h', deps(async () => reply({}, 500)))
    expect(ossNoticeState.remote).toBeNull()
    await loadRemoteOssNotice('', deps(async () => reply({ oss_notice: notice() })))
    expect(ossNoticeState.remote).toBeNull()
  })
})
