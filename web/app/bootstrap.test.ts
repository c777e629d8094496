import { afterEach, describe, expect, it, vi } from 'vitest'
import { createPinia } from 'pinia'
import { createMemoryHistory } from 'vue-router'
import { nextTick, ref } from 'vue'
import { applyInstallerLaunchLocale, bootstrap, isInstallerRouteHash, watchLocaleForUninstaller } from './bootstrap'
import { createBridge, setBridge } from '../shell/bridge'
import { createFakeBus } from '../shell/bus.fake'
import { createAppI18n } from '../shell/i18n'
import { APP_LOCALE_STORAGE_KEY } from '../shell/locale'
import { createAppRouter } from './router'
// The page the router shows is loaded with the file, outside every test's time limit:
// its first load, not what these tests check, is what takes long on a busy machine.
import '../pet/MainPetPage.vue'

function nativeWindow(label: string, launchLocale: unknown) {
  const bus = createFakeBus()
  bus.handle('get_installer_launch_locale', () => launchLocale)
  bus.handle('save_app_ui_locale', (args) => {
    if (args.locale === 'th') throw 'Unsupported application locale'
    return null
  })
  setBridge(createBridge(bus.window(label)))
  return bus
}

afterEach(() => {
  setBridge(null)
  vi.restoreAllMocks()
  localStorage.clear()
  window.location.hash = ''
})

describe('installer launch locale', () => {
  it.each<[unknown, string]>([
    ['kr', 'kr'],
    ['zh', 'en'],
    [null, 'en'],
    [7, 'en'],
  ])('a launch locale %j leaves the window in %s', async (launch, expected) => {
    nativeWindow('main', launch)
    const locale = ref('en')
    await applyInstallerLaunchLocale(locale)
    expect(locale.value).toBe(expected)
    expect(localStorage.getItem(APP_LOCALE_STORAGE_KEY)).toBe(expected === 'en' ? null : expected)
  })

  it('goes on when the program has no such command', async () => {
    const bus = createFakeBus()
    setBridge(createBridge(bus.window('installer-shell')))
    const locale = ref('fr')
    await applyInstallerLaunchLocale(locale)
    expect(locale.value).toBe('fr')
  })

  it('asks nothing in a plain browser', async () => {
    setBridge(createBridge(null))
    const locale = ref('en')
    await applyInstallerLaunchLocale(locale)
    expect(locale.value).toBe('en')
  })
})

describe('language record for the uninstaller', () => {
  it.each([
    ['#/installer', true],
    ['#/uninstaller', true],
    ['#/uninstaller/', true],
    ['#/installer/step', true],
    ['#/installers', false],
    ['#/', false],
    ['', false],
    ['#/panel', false],
  ])('%j is an installer route: %s', (hash, expected) => {
    expect(isInstallerRouteHash(hash)).toBe(expected)
  })

  it('saves the current locale and every later global one; a failure only warns', async () => {
    const bus = nativeWindow('panel', null)
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const locale = ref('de')
    watchLocaleForUninstaller(locale)
    locale.value = 'zh'
    await nextTick()
    locale.value = 'th'
    await nextTick()
    await bus.idle()
    expect(bus.callsTo('save_app_ui_locale').map((c) => c.args.locale)).toEqual(['de', 'th'])
    expect(warn).toHaveBeenCalledWith('Failed to save app language for the uninstaller:', 'Unsupported application locale')
  })
})

describe('bootstrap', () => {
  async function start(label: string, hash: string, launch: unknown = null) {
    const bus = nativeWindow(label, launch)
    window.location.hash = hash
    const target = document.createElement('div')
    document.body.append(target)
    const i18n = createAppI18n('en')
    const router = createAppRouter(createMemoryHistory())
    const app = await bootstrap({ i18n, pinia: createPinia(), router, target })
    await router.isReady()
    await bus.idle()
    return { bus, i18n, app, target }
  }

  it('applies the launch locale before mounting and saves it for the uninstaller', async () => {
    const { bus, i18n, target } = await start('panel', '', 'jp')
    expect(i18n.global.locale.value).toBe('jp')
    expect(bus.callsTo('save_app_ui_locale').map((c) => c.args)).toEqual([{ locale: 'jp' }])
    expect(target.querySelector('[data-page="main"]')).not.toBeNull()
  })

  it('keeps no language record from the installer page', async () => {
    const { bus } = await start('installer-shell', '#/installer')
    expect(bus.callsTo('save_app_ui_locale')).toEqual([])
  })
})
