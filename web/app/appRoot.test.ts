import { afterEach, describe, expect, it, vi } from 'vitest'
import { createPinia } from 'pinia'
import { createApp, ref } from 'vue'
import { createMemoryHistory } from 'vue-router'
import App from './App.vue'
import { APP_ROOT_SERVICES, rootRoleForLabel, startAppRoot, type RootServices } from './appRoot'
import { createBridge, setBridge } from '../shell/bridge'
import { createFakeBus } from '../shell/bus.fake'
import { createAppI18n } from '../shell/i18n'
import { createAppRouter } from './router'
// The pages these tests show are loaded with the file, outside every test's time limit:
// their first load, not what these tests check, is what takes long on a busy machine.
import '../pages/panel/PanelPage.vue'
import '../pages/about/AboutPage.vue'
import '../pages/uninstaller/UninstallerPage.vue'

/** Services that record what the root asks of them. */
function recordingServices(options: { failDictionary?: boolean; holdListeners?: boolean } = {}) {
  const calls: string[] = []
  const released: string[] = []
  const callbacks: Record<string, (value: never) => void> = {}
  const pending: Array<() => void> = []
  const listen =
    (name: string) =>
    (callback: (value: never) => void): Promise<() => void> => {
      calls.push(`listen:${name}`)
      callbacks[name] = callback
      const release = () => released.push(name)
      if (!options.holdListeners) return Promise.resolve(release)
      return new Promise((resolve) => pending.push(() => resolve(release)))
    }
  const services: RootServices = {
    loadRemoteDictionary: async (locale) => {
      calls.push(`dictionary:${locale}`)
      if (options.failDictionary) throw new Error('dict_host HTTP 503')
    },
    syncNativeMenuLocale: async () => void calls.push('menu'),
    syncWindowTitle: async () => void calls.push('title'),
    storedWindowOpacity: () => 40,
    applyWindowOpacity: (percent) => void calls.push(`opacity:${percent}`),
    applyPetScale: (percent) => void calls.push(`petScale:${percent}`),
    applyBroadcastLocale: (locale) => void calls.push(`locale:${locale}`),
    listenSettingsLocale: listen('locale'),
    listenSettingsOpacity: listen('opacity'),
    listenSettingsPetScale: listen('petScale'),
    installCrossWindowToast: () => {
      calls.push('toast')
      return () => void released.push('toast')
    },
    bindForceUpdateLock: async () => {
      calls.push('lock')
      return () => void released.push('lock')
    },
    bindMainWindowAppUpdateInstaller: () => {
      calls.push('updater')
      return () => void released.push('updater')
    },
    clearPendingOverseasRoleSelect: () => void calls.push('clearRole'),
    initLogin: () => void calls.push('login'),
    startNetworkMonitoring: () => void calls.push('network:start'),
    stopNetworkMonitoring: () => void calls.push('network:stop'),
    startTokenRenewalPolling: () => void calls.push('token:start'),
    stopTokenRenewalPolling: () => void calls.push('token:stop'),
  }
  return { services, calls, released, callbacks, releasePending: () => pending.splice(0).forEach((f) => f()) }
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0))

const AUXILIARY = ['opacity:40', 'dictionary:en', 'listen:locale', 'listen:opacity', 'listen:petScale', 'toast', 'lock']
const NOTICE = ['opacity:100', 'dictionary:en', 'title', 'listen:locale']

afterEach(() => {
  setBridge(null)
  vi.restoreAllMocks()
})

describe('root set-up by window label', () => {
  it.each<[string, string[], string[], string[]]>([
    [
      'main',
      ['opacity:40', 'dictionary:en', 'menu', 'title', 'listen:locale', 'listen:opacity', 'toast', 'lock', 'updater', 'clearRole', 'login', 'network:start', 'token:start'],
      ['dictionary:jp', 'menu', 'title'],
      ['locale', 'opacity', 'toast', 'lock', 'updater', 'network:stop', 'token:stop'],
    ],
    ['panel', AUXILIARY, ['dictionary:jp'], ['locale', 'opacity', 'petScale', 'toast', 'lock']],
    ['login', AUXILIARY, ['dictionary:jp'], ['locale', 'opacity', 'petScale', 'toast', 'lock']],
    ['update', AUXILIARY, ['dictionary:jp'], ['locale', 'opacity', 'petScale', 'toast', 'lock']],
    ['toast', AUXILIARY, ['dictionary:jp'], ['locale', 'opacity', 'petScale', 'toast', 'lock']],
    ['about', NOTICE, ['dictionary:jp', 'title'], ['locale']],
    ['oss-notice', NOTICE, ['dictionary:jp', 'title'], ['locale']],
    ['maintenance', ['opacity:100'], ['dictionary:jp'], []],
    // The installer has its own texts, no native menus and no title grant: only the dictionary follows the locale.
    ['installer-shell', [], ['dictionary:jp'], []],
    ['uninstaller-shell', [], [], []],
  ])('%s', async (label, atMount, onLocaleChange, onUnmount) => {
    const { services, calls, released } = recordingServices()
    const locale = ref('en')
    const stop = startAppRoot(label, services, locale)
    await flush()
    expect(calls.sort()).toEqual([...atMount].sort())

    calls.length = 0
    locale.value = 'jp'
    await flush()
    expect(calls.sort()).toEqual([...onLocaleChange].sort())

    calls.length = 0
    stop()
    stop()
    expect([...released, ...calls].sort()).toEqual([...onUnmount].sort())
  })

  it('loads the dictionary before the menu and title sync, which run even when it fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const { services, calls } = recordingServices({ failDictionary: true })
    startAppRoot('main', services, ref('fr'))
    await flush()
    expect(calls.indexOf('dictionary:fr')).toBeLessThan(calls.indexOf('menu'))
    expect(calls.indexOf('dictionary:fr')).toBeLessThan(calls.indexOf('title'))
    expect(warn).toHaveBeenCalledWith('[app] remote dictionary load failed', expect.any(Error))
  })

  it('applies broadcasts as each window should', async () => {
    const panel = recordingServices()
    startAppRoot('panel', panel.services, ref('en'))
    await flush()
    panel.calls.length = 0
    panel.callbacks.opacity!(55 as never)
    panel.callbacks.petScale!(125 as never)
    panel.callbacks.locale!('kr' as never)
    expect(panel.calls).toEqual(['opacity:55', 'petScale:125', 'locale:kr'])
  })

  it('releases a listener whose registration completes after the unmount', async () => {
    const { services, released, releasePending } = recordingServices({ holdListeners: true })
    const stop = startAppRoot('about', services, ref('en'))
    stop()
    expect(released).toEqual([])
    releasePending()
    await flush()
    expect(released).toEqual(['locale'])
  })

  it('runs nothing by label in a plain browser and says so', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {})
    const { services, calls } = recordingServices()
    startAppRoot('', services, ref('en'))
    await flush()
    expect(calls).toEqual([])
    expect(info.mock.calls[0]?.[0]).toMatch(/no native window label/)
  })

  it.each([
    ['test-hidden-1', 'auxiliary'],
    ['setting', 'auxiliary'],
    ['uninstaller-shell', 'exempt'],
    ['installer-shell', 'installer'],
  ])('treats the label %s as %s', (label, role) => {
    expect(rootRoleForLabel(label)).toBe(role)
  })
})

describe('App on the bridge', () => {
  async function mountIn(label: string, services?: RootServices) {
    const bus = createFakeBus()
    bus.handle('plugin:window|get_all_windows', () => ['main', 'panel', 'about'])
    bus.handle('plugin:window|set_title', () => null)
    setBridge(createBridge(bus.window(label)))
    const i18n = createAppI18n('en')
    const router = createAppRouter(createMemoryHistory())
    // Each window shows its own route, as in the program.
    await router.push({ panel: '/panel', about: '/about', 'uninstaller-shell': '/uninstaller' }[label] ?? '/')
    const host = document.createElement('div')
    document.body.append(host)
    const app = createApp(App)
    // As the shell's entry does: the panel's page reads the click store.
    app.use(createPinia())
    app.use(i18n)
    app.use(router)
    if (services) app.provide(APP_ROOT_SERVICES, services)
    app.mount(host)
    await router.isReady()
    await bus.idle()
    return { bus, i18n, app, other: createBridge(bus.window('other')) }
  }

  it('follows opacity, pet-scale and locale broadcasts of other windows and drops them at unmount', async () => {
    const { bus, i18n, app, other } = await mountIn('panel')
    await other.emit('plim-settings-opacity', { opacityPercent: 35 })
    await other.emit('plim-settings-pet-scale', { petScale: 300 })
    await other.emit('plim-settings-locale', { locale: 'jp' })
    await other.emit('plim-settings-locale', { locale: 'zh' })
    await bus.idle()
    const style = document.documentElement.style
    expect(style.getPropertyValue('--window-opacity')).toBe('0.35')
    expect(style.getPropertyValue('--pet-scale')).toBe('2')
    expect(i18n.global.locale.value).toBe('jp')
    // The panel holds no title grant: it never asks.
    expect(bus.callsTo('plugin:window|set_title')).toEqual([])

    app.unmount()
    await bus.idle()
    for (const event of ['plim-settings-opacity', 'plim-settings-pet-scale', 'plim-settings-locale']) {
      expect(bus.listenerCount('panel', event)).toBe(0)
    }
  })

  it('sets the pet window title from the about window, beside the about page its own', async () => {
    const { bus } = await mountIn('about')
    const titles = bus.callsTo('plugin:window|set_title').map((c) => c.args)
    expect(titles).toContainEqual({ label: 'main', value: 'Nolu Moxle' })
    expect(titles.filter((t) => t.label === 'main')).toHaveLength(1)
    expect(titles).toContainEqual({ value: 'About Nolu Moxle' })
  })

  it('starts nothing in the uninstaller window beyond its page', async () => {
    const { bus } = await mountIn('uninstaller-shell')
    // The page's own: the installed language, and the open report's common properties.
    expect(bus.calls.map((c) => c.command).sort()).toEqual(['get_installed_app_locale', 'get_track_os_info', 'plugin:app|version'])
  })
})
