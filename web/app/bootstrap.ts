// The start of every window's page: the installer's launch language, the
// language record kept for the uninstaller, then the application is mounted.

import { createApp, watch, type App as VueApp, type Ref, type WatchStopHandle } from 'vue'
import { createHead } from '@unhead/vue/client'
import type { Pinia } from 'pinia'
import type { Router } from 'vue-router'
import App from './App.vue'
import { isNativeRuntime } from '../shell/bridge'
import { appCommands } from '../shell/commands/app'
import type { AppI18n } from '../shell/i18n'
import { applyAppLocale, isEditionAppLocale, isGlobalAppLocale } from '../shell/locale'
import { schedulePreloadAppUiImages } from '../shell/preload'

/** Applies the language the installer started the program with, when there is one. */
export async function applyInstallerLaunchLocale(locale: Ref<string>): Promise<void> {
  if (!isNativeRuntime()) return
  try {
    const code = await appCommands.getInstallerLaunchLocale()
    if (typeof code === 'string' && isGlobalAppLocale(code)) {
      applyAppLocale(code, (next) => {
        locale.value = next
      })
    }
  } catch {
    // The installer and uninstaller programs have no such command: the start goes on.
  }
}

/** The installer and uninstaller pages keep no language record of their own. */
export function isInstallerRouteHash(hash: string): boolean {
  return /^#\/(?:installer|uninstaller)(?:\/.*)?$/.test(hash)
}

/** Saves every locale of the edition this window takes, the current one first, for the uninstaller. */
export function watchLocaleForUninstaller(locale: Ref<string>): WatchStopHandle {
  return watch(
    locale,
    (value) => {
      if (!isEditionAppLocale(value)) return
      appCommands.saveAppUiLocale({ locale: value }).catch((error: unknown) => {
        console.warn('Failed to save app language for the uninstaller:', error)
      })
    },
    { immediate: true },
  )
}

export interface BootstrapContext {
  i18n: AppI18n
  pinia: Pinia
  router: Router
  /** Where the application mounts. */
  target?: string | Element
}

export async function bootstrap(context: BootstrapContext): Promise<VueApp> {
  const locale = context.i18n.global.locale
  await applyInstallerLaunchLocale(locale)
  if (isNativeRuntime() && !isInstallerRouteHash(window.location.hash)) watchLocaleForUninstaller(locale)

  const app = createApp(App)
  app.use(createHead())
  app.use(context.i18n)
  app.use(context.pinia)
  app.use(context.router)
  app.mount(context.target ?? '#app')

  schedulePreloadAppUiImages()
  return app
}
