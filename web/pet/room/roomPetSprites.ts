// The pictures of members' pets: layer addresses from the member's look and
// their preloading through a bounded cache, so that a pet shows its frames
// only once they are decoded and a large room does not hold every picture.

import { reactive, watch, type ComputedRef, type Ref } from 'vue'
import type { RoomMember } from '../../services/roomMessages'
import { accessoryUrl, characterLayerUrl, SPRITE_PRELOAD_TIMEOUT_MS } from '../appearance/useOwnPet'

export const PRELOAD_CACHE_LIMIT = 128

export function memberRoleFileKey(roleId: string | null): string {
  const role = (roleId ?? '').trim()
  if (role === '') return ''
  return role.startsWith('role_') ? role : `role_${role}_1001`
}

export interface MemberLayers {
  body: string[]
  head: string[]
  accessory: string
}

export function memberLayers(member: Pick<RoomMember, 'roleId' | 'characterAssetId' | 'partId'>, host: string): MemberLayers {
  const key = memberRoleFileKey(member.roleId)
  const layer = (kind: 'body' | 'head', frame: number) => (key === '' ? '' : characterLayerUrl(key, member.characterAssetId, kind, frame, host))
  return {
    body: [1, 2, 3].map((frame) => layer('body', frame)),
    head: [1, 2].map((frame) => layer('head', frame)),
    accessory: accessoryUrl(member.partId, 0, host),
  }
}

type Loader = (src: string, timeoutMs: number) => Promise<void>

/** Preloads pictures, remembering at most `limit` addresses (the oldest is forgotten first). */
export function createPreloadCache(load: Loader, limit = PRELOAD_CACHE_LIMIT) {
  const entries = new Map<string, Promise<void>>()
  return {
    preload(src: string): Promise<void> {
      if (src === '') return Promise.resolve()
      const known = entries.get(src)
      if (known) {
        entries.delete(src)
        entries.set(src, known)
        return known
      }
      const loading = load(src, SPRITE_PRELOAD_TIMEOUT_MS).catch(() => undefined)
      entries.set(src, loading)
      while (entries.size > limit) entries.delete(entries.keys().next().value!)
      return loading
    },
    get size() {
      return entries.size
    },
  }
}

/** Loads a picture and waits for its decoding; an error or 2.5 s of waiting end it all the same. */
export function preloadDecoded(src: string, timeoutMs: number): Promise<void> {
  return new Promise((resolve) => {
    const image = new Image()
    const timer = setTimeout(resolve, timeoutMs)
    const done = () => {
      clearTimeout(timer)
      resolve()
    }
    image.onload = () => void image.decode().then(done, done)
    image.onerror = done
    image.src = src
  })
}

/**
 * Which desktop pets have their pictures ready. A pet is preloaded again only
 * when its pictures change; a newer preload of the same pet supersedes older
 * ones, while other pets' preloads do not, so that a busy room still gets its
 * pets drawn.
 */
export function useRoomPetSprites(pets: ComputedRef<RoomMember[]>, host: Ref<string>, catalogStamp: () => unknown, load: Loader = preloadDecoded) {
  const ready = reactive(new Set<number>())
  const cache = createPreloadCache(load)
  const asked = new Map<number, { look: string; pass: number }>()
  let pass = 0
  let source = ''

  const lookOf = (pet: RoomMember) => `${pet.characterAssetId}:${pet.roleId}:${pet.partId}`
  // One text, so that the pass runs only when a look, the host or the catalog changed.
  watch(
    () => `${host.value}\n${JSON.stringify(catalogStamp())}\n${pets.value.map((pet) => `${pet.id}:${lookOf(pet)}`).join('|')}`,
    () => {
      const current = ++pass
      // A new host or catalog may change every picture.
      const nextSource = `${host.value}\n${JSON.stringify(catalogStamp())}`
      if (nextSource !== source) asked.clear()
      source = nextSource
      const present = new Set(pets.value.map((pet) => pet.id))
      for (const id of [...ready]) if (!present.has(id)) ready.delete(id)
      for (const id of [...asked.keys()]) if (!present.has(id)) asked.delete(id)
      for (const pet of pets.value) {
        const look = lookOf(pet)
        if (asked.get(pet.id)?.look === look) continue
        asked.set(pet.id, { look, pass: current })
        const layers = memberLayers(pet, host.value)
        if (layers.body[0] === '' || layers.head[0] === '') {
          ready.add(pet.id)
          continue
        }
        void Promise.all([...layers.head, ...layers.body, layers.accessory].map((src) => cache.preload(src))).then(() => {
          if (asked.get(pet.id)?.pass === current) ready.add(pet.id)
        })
      }
    },
    { immediate: true },
  )
  return { ready, cache }
}
