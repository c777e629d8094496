// Game mode that follows a fullscreen application: each change of the
// foreground's fullscreen state sets game mode to match, once; a change made
// by hand in between stays until the fullscreen state changes again.

import { loadDesktopPlimSettings } from '../../shell/desktopSettings'
import type { PetSettingsState } from './petSettingsState'

export function createAutoGameMode(
  state: PetSettingsState,
  setGameMode: (on: boolean) => void,
  autoGameModeOnFullscreen: () => boolean = () => loadDesktopPlimSettings().autoGameModeOnFullscreen,
) {
  /** The last fullscreen state acted on; forgotten (false) while the setting is off. */
  let remembered = false

  /** Runs at every desktop refresh with whether the foreground application is fullscreen. */
  function applyAutoGameModeForFullscreen(fullscreen: boolean): void {
    if (!autoGameModeOnFullscreen()) {
      remembered = false
      return
    }
    if (fullscreen === remembered) return
    remembered = fullscreen
    if (state.gameMode.value !== fullscreen) setGameMode(fullscreen)
  }

  return { applyAutoGameModeForFullscreen }
}
