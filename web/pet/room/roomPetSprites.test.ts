import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { computed, nextTick, ref } from 'vue'
import { newRoomMember, type RoomMember } from '../../services/roomMessages'
import { createPreloadCache, memberRoleFileKey, useRoomPetSprites } from './roomPetSprites'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('sprites', () => {
  it('keeps at most 128 addresses, dropping the oldest', async () => {
    const load = vi.fn(async () => {})
    const cache = createPreloadCache(load)
    for (let k = 0; k < 130; k += 1) await cache.preload(`u${k}`)
    await cache.preload('u129')
    expect(cache.size).toBe(128)
    expect(load).toHaveBeenCalledTimes(130)
    await cache.preload('u0')
    expect(load).toHaveBeenCalledTimes(131)
  })

  it("preloads only a pet whose look changed, and another pet's new look does not keep a pet waiting", async () => {
    const pending: Array<() => void> = []
    const load = vi.fn((_src: string) => new Promise<void>((resolve) => pending.push(resolve)))
    const pets = ref<RoomMember[]>(Array.from({ length: 50 }, (_, k) => ({ ...newRoomMember(k + 2, `m${k}`), roleId: `${1500 + k}`, characterAssetId: 0 })))
    const sprites = useRoomPetSprites(computed(() => pets.value), ref('http://assets.test'), () => [0, 0], load)
    // Five pictures a pet (no accessory), more than the cache holds.
    expect(load).toHaveBeenCalledTimes(250)
    pets.value = [...pets.value]
    await nextTick()
    expect(load).toHaveBeenCalledTimes(250)
    pets.value = pets.value.map((pet) => (pet.id === 3 ? { ...pet, roleId: '1999' } : pet))
    await nextTick()
    expect(load).toHaveBeenCalledTimes(250 + 5)
    for (const resolve of pending.splice(0, 5)) resolve()
    await vi.advanceTimersByTimeAsync(0)
    expect(sprites.ready.has(2)).toBe(true)
    expect(sprites.ready.has(3)).toBe(false)
  })

  it.each([
    ['1502', 'role_1502_1001'],
    ['role_1503_1001', 'role_1503_1001'],
    [null, ''],
  ])('names role %j as file %j', (role, key) => expect(memberRoleFileKey(role)).toBe(key))
})
