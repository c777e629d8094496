// Click listeners on the document, for pages that ask for them (this
// application never does): `trackLink` records a click inside a matching
// element, the site linker carries the distinct id into links to listed sites.

import type { Properties } from './config'
import { collectsData, readDistinctId, type FendralDataInstance } from './instance'
import { trackEvent } from './trackEvents'

export interface LinkMatch {
  tag?: string[]
  class?: string[]
  id?: string[]
}

export function trackLink(instance: FendralDataInstance, dom: LinkMatch, eventName: string, properties?: Properties): void {
  if (!collectsData(instance) || typeof document === 'undefined') return
  const matches = (element: Element) =>
    (dom.tag ?? []).some((tag) => element.tagName.toLowerCase() === tag.toLowerCase()) ||
    (dom.class ?? []).some((name) => element.classList.contains(name)) ||
    (dom.id ?? []).includes(element.id)
  const listener = (event: Event) => {
    for (let node = event.target as Element | null; node && node.nodeType === 1; node = node.parentElement) {
      if (matches(node)) {
        trackEvent(instance, eventName, properties)
        return
      }
    }
  }
  instance.linkListeners.push(listener)
  document.addEventListener('click', listener, true)
}

/** Links to the listed sites carry the distinct id in their query (or after their "#"). */
export function installSiteLinker(instance: FendralDataInstance, options: Properties | undefined): void {
  if (typeof document === 'undefined') return
  const linker = Array.isArray(options?.linker) ? (options.linker as Array<{ part_url?: unknown; after_hash?: unknown }>) : []
  const listener = (event: Event) => {
    const anchor = (event.target as Element | null)?.closest?.('a') as HTMLAnchorElement | null
    if (!anchor?.href) return
    const rule = linker.find((entry) => typeof entry.part_url === 'string' && anchor.href.includes(entry.part_url))
    if (!rule) return
    const url = new URL(anchor.href)
    const pair = `fd_distinct_id=${encodeURIComponent(readDistinctId(instance))}`
    if (rule.after_hash === true) url.hash = url.hash ? `${url.hash}&${pair}` : pair
    else url.searchParams.set('fd_distinct_id', readDistinctId(instance))
    anchor.href = url.href
  }
  instance.linkListeners.push(listener)
  document.addEventListener('click', listener, true)
}
