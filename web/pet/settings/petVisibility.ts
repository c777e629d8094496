// Showing and hiding the pet (tray, the "togglePet" shortcut, the panel): the
// native menus learn the new state, and the hit regions follow the pet.

import { nextTick } from 'vue'
import { setPetDockVisibleForNativeMenu, syncNativeMenuLocale } from '../../services/nativeMenu'
import type { PetSettingsState } from './petSettingsState'

export interface PetVisibilityDeps {
  syncHitRegions(): void
  closeEmoteMenu(): void
  setPetDockVisibleForNativeMenu(visible: boolean): void
  syncNativeMenu(): Promise<void>
  /** Resolves after the next render and animation frame. */
  afterRender(): Promise<void>
}

export function pagePetVisibilityDeps(syncHitRegions: () => void, closeEmoteMenu: () => void): PetVisibilityDeps {
  return {
    syncHitRegions,
    closeEmoteMenu,
    setPetDockVisibleForNativeMenu,
    syncNativeMenu: () => syncNativeMenuLocale(),
    afterRender: () => nextTick().then(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()))),
  }
}

export function createPetVisibility(state: PetSettingsState, deps: PetVisibilityDeps) {
  function setPetVisible(visible: boolean): void {
    if (state.petVisible.value === visible) return
    state.petVisible.value = visible
    deps.setPetDockVisibleForNativeMenu(visible)
    void deps.syncNativeMenu()
    if (visible) {
      // The regions are measured once the shown pet is laid out.
      void deps.afterRender().then(() => deps.syncHitRegions())
    } else {
      deps.closeEmoteMenu()
      deps.syncHitRegions()
    }
  }

  const togglePetVisible = () => setPetVisible(!state.petVisible.value)

  return { setPetVisible, togglePetVisible }
}
