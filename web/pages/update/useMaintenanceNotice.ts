// The maintenance face of the update page: opens when the native side
// announces maintenance (or already has, before the page was ready), hides the
// other windows once the notice is painted, loads the notice texts of the
// reference's asset host for the current language, and ends the program.

import { nextTick, ref, watch, type Ref } from 'vue'
import { invoke, type UnlistenFn } from '../../shell/bridge'
import { maintenanceCommands } from '../../shell/commands/update'
import { listenMaintenanceNoticeOpen, type MaintenanceNoticePayload } from '../../shell/modalBridge'
import { loadMaintenanceNoticeDictionary } from '../../services/remoteDictionary'

export interface MaintenanceNoticeDeps {
  listenMaintenanceNoticeOpen(callback: (payload: MaintenanceNoticePayload | null) => void): Promise<UnlistenFn>
  invoke<T>(command: string): Promise<T>
  loadMaintenanceNoticeDictionary(host: string, locale: string): Promise<boolean>
  /** Resolves after the next render. */
  nextRender(): Promise<void>
  /** Resolves on the next animation frame. */
  nextFrame(): Promise<void>
}

function pageDeps(): MaintenanceNoticeDeps {
  return {
    listenMaintenanceNoticeOpen,
    invoke: (command) => invoke(command),
    loadMaintenanceNoticeDictionary,
    nextRender: () => nextTick(),
    nextFrame: () => new Promise((resolve) => requestAnimationFrame(() => resolve())),
  }
}

export function useMaintenanceNotice(locale: Ref<string>, deps: MaintenanceNoticeDeps = pageDeps()) {
  /** Once open, the notice stays open for the life of the program. */
  const open = ref(false)
  /** The last reference that came with the notice; null keeps the earlier one. */
  const payload = ref<MaintenanceNoticePayload | null>(null)
  let dictionaryKey = ''
  let openEvents = 0
  let tornDown = false
  let unlisten: UnlistenFn | null = null

  const receive = (next: MaintenanceNoticePayload | null) => {
    if (next !== null) payload.value = next
  }

  async function start(): Promise<void> {
    try {
      const stop = await deps.listenMaintenanceNoticeOpen((next) => {
        if (tornDown) return
        openEvents += 1
        receive(next)
        open.value = true
      })
      if (tornDown) {
        stop()
        return
      }
      unlisten = stop
      // The notice may have opened before this page listened; an event that comes meanwhile wins.
      const seen = openEvents
      const [stored, active] = await Promise.all([
        maintenanceCommands.getMaintenanceNoticePayload(deps),
        maintenanceCommands.hasMaintenanceNotice(deps),
      ])
      if (tornDown || openEvents !== seen) return
      receive(stored ?? null)
      open.value = open.value || active === true
    } catch (error) {
      console.error('[maintenance-notice] initialization failed', error)
    }
  }

  async function hideOthersOncePainted(): Promise<void> {
    try {
      await deps.nextRender()
      await deps.nextFrame()
      await deps.nextFrame()
      if (tornDown) return
      await maintenanceCommands.hideMainAfterMaintenanceNoticeReady(deps)
    } catch (error) {
      console.error('[maintenance-notice] failed to hide main window', error)
    }
  }

  function loadNoticeTexts(): void {
    const host = payload.value?.assetsHost
    if (!open.value || !host) return
    const key = `${host}|${locale.value}`
    if (key === dictionaryKey) return
    dictionaryKey = key
    deps.loadMaintenanceNoticeDictionary(host, locale.value).then(
      (merged) => {
        if (!merged) console.warn('[maintenance-notice] remote web dictionary is missing')
      },
      (error: unknown) => console.warn('[maintenance-notice] remote dictionary unavailable; using local text', error),
    )
  }

  const stopWatchingOpen = watch(open, (isOpen, wasOpen) => {
    if (isOpen && !wasOpen) void hideOthersOncePainted()
  })
  const stopWatchingTexts = watch([open, payload, locale], loadNoticeTexts)

  /** Ends the program at once (exit_maintenance_app); the page does not wait for the answer. */
  function exit(): void {
    maintenanceCommands.exitMaintenanceApp(deps).catch((error: unknown) => console.error('[maintenance-notice] exit failed', error))
  }

  function stop(): void {
    tornDown = true
    unlisten?.()
    unlisten = null
    stopWatchingOpen()
    stopWatchingTexts()
  }

  return { open, payload, start, stop, exit }
}
