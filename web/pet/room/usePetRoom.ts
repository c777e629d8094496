// The pet page's room: the room channel with the members' pets it feeds,
// their pictures, and the records the page draws them from.

import { computed, getCurrentScope, onScopeDispose, ref, toRaw, watch, type ComputedRef, type Ref } from 'vue'
import { appearanceAssetCatalog, getLoadedAppearanceAssetJsonTs } from '../../services/appearanceCatalog'
import type { RoomDesktopChange, RoomMember } from '../../services/roomMessages'
import { useRoomSocket } from '../../services/useRoomSocket'
import { getBridge } from '../../shell/bridge'
import { listenDisconnectSocketBeforeExit } from '../../shell/handshakes'
import { pointerCommands } from '../../shell/commands/mainWindow'
import type { DesktopPlimSettings } from '../../shell/desktopSettings'
import { roomAccountFromStore } from './roomAccount'
import { roomPetGrid, NO_INSETS, type Box } from './roomPetGeometry'
import { memberLayers, useRoomPetSprites, type MemberLayers } from './roomPetSprites'
import { emoteUrl, type OwnPet } from '../appearance/useOwnPet'
import { SNAP_TRANSITION, useRoomPets, type EmoteBubble } from './useRoomPets'
import { nextEmoteBubbleOffset } from '../widgets/emoteBubbleOffset'
import type { PetPageScope } from '../pageScope'

/** The room channel's last frames leave this long before the exit goes on. */
export const DISCONNECT_SETTLE_MS = 200

export interface RoomPetItem {
  id: number
  nickname: string
  positioned: boolean
  hidden: boolean
  hovered: boolean
  dragging: boolean
  pending: boolean
  action: number
  faceAction: number
  partOffsetX: number
  partOffsetY: number
  layers: MemberLayers
  bubbles: Array<EmoteBubble & { rise: number }>
  style: Record<string, string | number | undefined>
}

export interface PetRoomOptions {
  /** The page's live settings: the members' pets read `onlyShowSelf` from them. */
  settings: Pick<DesktopPlimSettings, 'onlyShowSelf'>
  /** The size the own pet is drawn at now, in percent. */
  petScale(): number
  /** The page's copies of the settings the settings tab changes at run time. */
  hoverAutoHide(): boolean
  dragDisabled(): boolean
  ownId(): number
  assetsHost: Ref<string>
  petDock: Ref<HTMLElement | null>
  petVisible(): boolean
  layoutReady(): boolean
  locked(): boolean
  onBlink(listener: () => void): void
  syncHitRegions(): void
  /** A member's pet is dragged (true) or dropped (false). */
  setRoomPetDragging(active: boolean): void
  /** The user's own look changed on another device or by the service. */
  applyOwnDesktopChange(change: RoomDesktopChange): void
}

/** The user's own look changed in the room: the own pet follows it. */
export function applyOwnRoomDesktopChange(ownPet: Pick<OwnPet, 'selectedRoleId' | 'selectedPartId'>, change: RoomDesktopChange): void {
  if (change.roleIdChanged && change.roleId !== '') ownPet.selectedRoleId.value = change.roleId
  if (change.partIdChanged) ownPet.selectedPartId.value = change.partId !== '' ? change.partId : null
}

function boxOf(element: Element | null | undefined): Box | null {
  const rect = element?.getBoundingClientRect()
  return rect ? { left: rect.left, top: rect.top, width: rect.width, height: rect.height } : null
}

export function usePetRoom(options: PetRoomOptions) {
  const members = ref<RoomMember[]>([])
  const settings = options.settings
  const viewport = () => ({ width: window.innerWidth, height: window.innerHeight })
  const bridge = getBridge()

  const pets = useRoomPets({
    members,
    ownId: options.ownId,
    petScale: options.petScale,
    onlyShowSelf: () => settings.onlyShowSelf,
    hoverAutoHide: options.hoverAutoHide,
    dragDisabled: options.dragDisabled,
    ownPetVisible: options.petVisible,
    ownDragging: () => false,
    locked: options.locked,
    layoutReady: options.layoutReady,
    ownBoxes: () => ({
      main: boxOf(options.petDock.value?.querySelector('.plim-mainbox')),
      wrap: boxOf(options.petDock.value?.querySelector('.pet-column')),
    }),
    insets: () => NO_INSETS,
    viewport,
    toPage: (x, y) => {
      const ratio = window.devicePixelRatio || 1
      return { x: x / ratio - window.screenX, y: y / ratio - window.screenY }
    },
    emoteUrl: (name) => emoteUrl(name, options.assetsHost.value),
    nextBubbleOffset: () => nextEmoteBubbleOffset(),
    syncHitRegions: options.syncHitRegions,
    setSwallowMouse: (enabled) => void pointerCommands.setMainSwallowMouse({ enabled }, bridge).catch(() => undefined),
    schedulePlacementSave: () => {},
    setRoomPetDragging: options.setRoomPetDragging,
  })

  const room = useRoomSocket({
    account: roomAccountFromStore(),
    roomMembers: members,
    onMemberJoin: (id, reason) => pets.showRoomPet(id, reason),
    onMemberLeave: (id, reason) => pets.hideRoomPet(id, reason),
    onRemoteAction: (id) => pets.onRemoteAction(id),
    onRemoteEmotion: (id, key) => pets.onRemoteEmotion(id, key),
    onRemoteDesktopChange: (change) => {
      if (change.memberId === options.ownId()) options.applyOwnDesktopChange(change)
      else pets.onMemberDesktopChange(change)
    },
  })

  const sprites = useRoomPetSprites(pets.desktopPets, options.assetsHost, () => [appearanceAssetCatalog.value.size, getLoadedAppearanceAssetJsonTs()])

  const stops = [
    watch(room.roomMode, (mode) => mode === 'idle' && pets.clearRoomPets()),
    watch(options.hoverAutoHide, (enabled) => enabled || pets.clearHover()),
    watch(
      () => pets.desktopPets.value.map((pet) => `${pet.id}:${pet.online}:${pet.dockVisible}:${pet.roleId}`).join('|'),
      () => pets.placeRoomPets(),
      { flush: 'post' },
    ),
  ]
  options.onBlink(() => pets.onBlinkTick())
  // The page tests read the room's state here (never in a build); the panel drives it.
  if (import.meta.env.DEV) (window as unknown as { __noluPetRoom?: unknown }).__noluPetRoom = room

  // One record per member pet, recomputed only when that pet changes: a tap or
  // a blink redraws one pet, not the whole room. A member whose record the
  // channel replaces (a new look, a return) gets a new one; members gone from
  // the desktop are forgotten.
  const cached = new Map<number, { member: RoomMember; item: ComputedRef<RoomPetItem> }>()
  function itemOf(member: RoomMember): RoomPetItem {
    let entry = cached.get(member.id)
    if (entry?.member !== toRaw(member)) {
      const layers = computed(() => memberLayers(member, options.assetsHost.value))
      entry = { member: toRaw(member), item: computed(() => petItem(member, layers.value)) }
      cached.set(member.id, entry)
    }
    return entry.item.value
  }

  function petItem(member: RoomMember, layers: MemberLayers): RoomPetItem {
    const scale = options.petScale() / 100
    const view = pets.views.get(member.id) ?? { left: member.left, top: member.top, action: 1, faceAction: 1, emotionBubbles: [] }
    const positioned = pets.positioned.has(member.id)
    return {
      id: member.id,
      nickname: member.nickname,
      positioned,
      hidden: pets.isHidden(member.id),
      hovered: pets.hovered.value === member.id,
      dragging: pets.dragging.value?.id === member.id,
      pending: !sprites.ready.has(member.id),
      action: view.action,
      faceAction: view.faceAction,
      partOffsetX: member.partOffsetX,
      partOffsetY: member.partOffsetY,
      layers,
      bubbles: view.emotionBubbles.map((bubble) => ({
        ...bubble,
        rise: Math.min(102, Math.max(0, (view.top - 4) / scale + 82 + bubble.offsetY)),
      })),
      style: {
        left: `${view.left}px`,
        top: `${view.top}px`,
        visibility: positioned ? 'visible' : 'hidden',
        transition: pets.snapping.value === member.id ? SNAP_TRANSITION : undefined,
      },
    }
  }

  const items = computed<RoomPetItem[]>(() => {
    const list = pets.desktopPets.value
    const shown = new Set(list.map((member) => member.id))
    for (const id of [...cached.keys()]) if (!shown.has(id)) cached.delete(id)
    return list.map(itemOf)
  })
  /** The stacking of each pet: lower rows of the dense grid in front. */
  const zIndexes = computed(() => {
    const count = pets.desktopPets.value.length
    return Array.from({ length: count }, (_, index) => 1000 - roomPetGrid(index, count, viewport()).row)
  })

  function dispose(): void {
    for (const stop of stops) stop()
    pets.dispose()
    room.dispose()
  }
  if (getCurrentScope()) onScopeDispose(dispose)

  return { room, pets, items, zIndexes, members, dispose }
}

export type PetRoom = ReturnType<typeof usePetRoom>

/** The room's start in the page's scope: before the program exits, the room channel goes. */
export function listenRoomBeforeExit(scope: PetPageScope, petRoom: Pick<PetRoom, 'dispose'>): void {
  scope.keep('disconnect-before-exit', () =>
    listenDisconnectSocketBeforeExit(async () => {
      petRoom.dispose()
      await new Promise((resolve) => setTimeout(resolve, DISCONNECT_SETTLE_MS))
    }),
  )
}
