// `quick` turns on one of the page analytics by name, and a single-page
// application reports its route changes as a page hide and a page show.

import { PAGE_VIEW_EVENT, type Properties } from './config'
import { collectsData, initializedConfig, type FendralDataInstance } from './instance'
import { installSiteLinker } from './linkTracking'
import { pageProperties } from './presetProperties'
import { trackEvent } from './trackEvents'

export function quick(instance: FendralDataInstance, type: string, options?: Properties): void {
  if (!collectsData(instance)) return
  if (type === 'autoTrack') {
    trackEvent(instance, PAGE_VIEW_EVENT, { ...pageProperties(initializedConfig(instance).disablePresetProperties), ...(options ?? {}) })
    return
  }
  if (type === 'siteLinker') {
    installSiteLinker(instance, options)
    return
  }
  instance.logger.warn(`quick: unknown type ${type}`)
}

export function trackSinglePage(instance: FendralDataInstance, properties?: Properties): void {
  instance.pageLifeCycle?.trackPageHideEvent(properties)
  instance.pageLifeCycle?.trackPageShowEvent(properties)
}
