// The full-window overlay shown while a request flagged `loading` runs. One per
// page and no counting: whichever flagged request ends first removes it.

import { createApp } from 'vue'
import LoadingMask from './LoadingMask.vue'

export const LOADING_ELEMENT_ID = 'my-loading'

export interface LoadingOverlay {
  showLoading(): void
  hideLoading(): void
}

function removeOverlay(doc: Document): void {
  doc.getElementById(LOADING_ELEMENT_ID)?.remove()
}

/** Removes an overlay left on the page and prepares a new, detached one. */
export function useLoading(doc: Document | null = typeof document === 'undefined' ? null : document): LoadingOverlay {
  if (!doc) return { showLoading: () => {}, hideLoading: () => {} }
  removeOverlay(doc)
  let element: HTMLElement | null = null
  return {
    showLoading() {
      if (!doc.body) return
      if (!element) {
        element = doc.createElement('div')
        element.id = LOADING_ELEMENT_ID
        createApp(LoadingMask).mount(element)
      }
      if (doc.getElementById(LOADING_ELEMENT_ID) === element) return
      removeOverlay(doc)
      doc.body.insertBefore(element, doc.body.firstChild)
    },
    hideLoading() {
      removeOverlay(doc)
    },
  }
}
