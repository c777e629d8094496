// The pet page's own copies of the desktop settings it reacts to, and whether
// the pet is shown. The settings record itself is the shell's; these copies
// follow it through the writers and the settings broadcasts.

import { ref, type Ref } from 'vue'
import { loadDesktopPlimSettings, type DesktopPlimSettings } from '../../shell/desktopSettings'

export interface PetSettingsState {
  /** The setting `windowPassthrough`: the pet cannot be dragged. */
  dragDisabled: Ref<boolean>
  gameMode: Ref<boolean>
  /** The setting `windowOpacity` the tray menu was last told of. */
  windowOpacity: Ref<number>
  /** The pet is shown (the tray toggle, the "togglePet" shortcut, the panel). */
  petVisible: Ref<boolean>
}

export function createPetSettingsState(settings: DesktopPlimSettings = loadDesktopPlimSettings()): PetSettingsState {
  return {
    dragDisabled: ref(settings.windowPassthrough),
    gameMode: ref(settings.gameMode),
    windowOpacity: ref(settings.windowOpacity),
    petVisible: ref(true),
  }
}
