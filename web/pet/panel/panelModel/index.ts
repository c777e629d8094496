// The panel's model on the pet page, as the page's wiring and the seams it
// is given see it.

export {
  PANEL_REOPEN_GUARD_MS,
  usePanelModel,
  type PanelAppearanceOps,
  type PanelModel,
  type PanelModelDeps,
  type PanelRoomOps,
} from './usePanelModel'
