// Automatic page events: "fa_page_show" when the page shows, "fa_page_hide"
// (by beacon, with its duration) when it hides. Whatever the switches, each
// show restarts the page-hide timer.

import { PAGE_HIDE_EVENT, PAGE_SHOW_EVENT, type AutoTrackConfig, type Properties } from './config'
import { pageProperties } from './presetProperties'

export interface PageLifeCycleHost {
  track(eventName: string, properties?: Properties): void
  trackWithBeacon(eventName: string, properties?: Properties): void
  timeEvent(eventName: string): void
}

export interface VisibilitySource {
  readonly visibilityState?: DocumentVisibilityState
  addEventListener(type: 'visibilitychange', listener: () => void): void
}

export class PageLifeCycle {
  readonly pageShow: boolean
  readonly pageHide: boolean
  lastPage: { url: string; path: string; title: string } | null = null
  private readonly host: PageLifeCycleHost
  private readonly autoTrack: AutoTrackConfig | undefined
  private readonly disabled: readonly string[]

  constructor(host: PageLifeCycleHost, autoTrack: AutoTrackConfig | undefined, disablePresetProperties: readonly string[]) {
    this.host = host
    this.autoTrack = autoTrack
    this.disabled = disablePresetProperties
    this.pageShow = typeof autoTrack?.pageShow === 'boolean' ? autoTrack.pageShow : false
    this.pageHide = typeof autoTrack?.pageHide === 'boolean' ? autoTrack.pageHide : false
  }

  start(doc: VisibilitySource | undefined = typeof document === 'undefined' ? undefined : document): void {
    this.trackPageShowEvent()
    if (!doc || doc.visibilityState === undefined) return
    doc.addEventListener('visibilitychange', () => {
      if (doc.visibilityState === 'hidden') this.trackPageHideEvent()
      else if (doc.visibilityState === 'visible') this.trackPageShowEvent()
    })
  }

  private eventProperties(eventName: string, extra?: Properties): Properties {
    let fromCallback: Properties | undefined
    try {
      fromCallback = this.autoTrack?.callback?.(eventName) ?? undefined
    } catch {
      fromCallback = undefined
    }
    return { ...pageProperties(this.disabled), ...(this.autoTrack?.properties ?? {}), ...(fromCallback ?? {}), ...(extra ?? {}) }
  }

  trackPageShowEvent(extra?: Properties): void {
    if (this.pageShow) {
      this.host.track(PAGE_SHOW_EVENT, this.eventProperties(PAGE_SHOW_EVENT, extra))
      this.lastPage = {
        url: typeof location === 'undefined' ? '' : location.href,
        path: typeof location === 'undefined' ? '' : location.pathname,
        title: typeof document === 'undefined' ? '' : document.title,
      }
    }
    this.host.timeEvent(PAGE_HIDE_EVENT)
  }

  trackPageHideEvent(extra?: Properties): void {
    if (this.pageHide) this.host.trackWithBeacon(PAGE_HIDE_EVENT, this.eventProperties(PAGE_HIDE_EVENT, extra))
  }
}
