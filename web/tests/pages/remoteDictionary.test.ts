import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { answerRootStartup } from './rootStartup'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { standinControl } from './standin'

// A window loads its remote dictionary from the stand-in's asset host.
const { newContext } = useBrowserPerFile()


async function openPanel(): Promise<{ page: Page; host: FakeIpcHost; warnings: string[]; errors: string[] }> {
  const context = await newContext()
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  answerRootStartup(host.bus, ['main', 'panel'])
  const origin = inject('standinOrigin')
  // The pet window has stored the asset host of the activity configuration.
  await context.addInitScript((host) => {
    localStorage.setItem('nolumoxle-locale', 'en')
    localStorage.setItem('appearance_dict_assets_host_v1', host)
  }, origin)
  const page = await context.newPage()
  const warnings: string[] = []
  const errors: string[] = []
  page.on('console', (message) => {
    if (message.type() === 'warning') warnings.push(message.text())
  })
  page.on('pageerror', (error) => errors.push(error.message))
  await host.install(page, 'panel')
  await page.goto(new URL('#/panel', inject('baseUrl')).href)
  await page.locator('[data-page="panel"]').waitFor()
  return { page, host, warnings, errors }
}

const translate = (page: Page, key: string) =>
  page.evaluate(`import('/shell/i18n.ts').then((m) => m.i18n.global.t(${JSON.stringify(key)}))`) as Promise<string>

const displayName = (page: Page, type: string, name: string) =>
  page.evaluate(
    `import('/shell/assetNames.ts').then((m) => m.resolveAssetDisplayName(${JSON.stringify(type)}, ${JSON.stringify(name)}))`,
  ) as Promise<string>

describe('remote dictionary from the asset host', () => {
  it('merges the texts of the window\'s language and fills the asset names', async () => {
    await standinControl(inject('standinOrigin'), 'dict-language', {
      lang: 'en',
      body: {
        web: { setting_title: 'Preferences', select_role_1701: 'Pebble', code_text: 'dropped', nav_bags: 'Bag @ home' },
        character: { 1701: 'Pebble' },
        series: { 1008: 'Pebble Beach' },
      },
    })
    const { page, errors } = await openPanel()
    await expect.poll(() => translate(page, 'setting_title')).toBe('Preferences')
    expect(await translate(page, 'select_role_1701')).toBe('Pebble')
    // A remote text that is not a valid message keeps the built-in one.
    expect(await translate(page, 'nav_bags')).toBe('Backpack')
    expect(await displayName(page, 'character_skin', 'role_1701_1008.png')).toBe('Pebble・Pebble Beach')
    const requests = (await standinControl(inject('standinOrigin'), 'dict-requests')) as Array<{ path: string; query: Record<string, string> }>
    expect(requests.map((r) => r.path)).toEqual(['/app/json-host/dict_host.json', '/app/json-host/dict/en.json'])
    expect(requests[0]!.query.v).toMatch(/^\d{13}$/)
    expect(errors).toEqual([])
  })

  it('refuses texts that link each other: the panel still renders its tabs', async () => {
    await standinControl(inject('standinOrigin'), 'dict-language', {
      lang: 'en',
      body: { web: { setting_title: 'Preferences', nav_bags: '@:nav_atlas', nav_atlas: '@:nav_bags' } },
    })
    const { page, host, warnings, errors } = await openPanel()
    await expect.poll(() => translate(page, 'setting_title')).toBe('Preferences')
    // The panel draws its tab rail from these texts once its first state arrives.
    await host.emitFromNative('plim-panel-state', { streamId: 'test', revision: 1, activeTab: 'room' }, 'panel')
    await expect.poll(() => page.locator('.tab-btn[data-tab="bag"]').textContent()).toContain('Backpack')
    expect(await translate(page, 'nav_bags')).toBe('Backpack')
    expect(await translate(page, 'nav_atlas')).toBe('Gallery')
    expect(warnings.filter((w) => w.includes('links another message'))).toHaveLength(2)
    expect(errors).toEqual([])
  })

  it.each([
    ['an index with an empty url map', 'dict-host', { mode: 'empty-map' }, 'empty dict_host.json url map'],
    ['an index answered with HTTP 500', 'dict-host', { mode: 'http-500' }, 'dict_host HTTP 500'],
    ['an index of the wrong shape', 'dict-host', { mode: 'bad-shape' }, 'invalid dict_host.json'],
    ['a dictionary answered with HTTP 500', 'dict-language', { lang: 'en', mode: 'http-500' }, 'dict HTTP 500'],
    ['a dictionary of the wrong shape', 'dict-language', { lang: 'en', mode: 'bad-shape' }, 'invalid language dictionary shape'],
  ])('%s keeps the built-in texts and schedules a retry', async (_case, control, body, reason) => {
    await standinControl(inject('standinOrigin'), control, body)
    const { page, warnings, errors } = await openPanel()
    await expect.poll(() => warnings.some((w) => w.startsWith('[i18n] remote dictionary retry scheduled locale=en attempt=1 delayMs=2000'))).toBe(true)
    const failure = warnings.find((w) => w.startsWith('[i18n] remote dictionary load failed locale=en attempt=1'))
    expect(failure).toContain(reason)
    expect(await translate(page, 'setting_title')).toBe('Settings')
    expect(errors).toEqual([])
  })
})
