// The periodic heartbeat of the pet page: what the pet looks like, the click
// total and the room, every 300000 ms. is_active "1" means the click total did
// not change since the run's previous heartbeat ("1" is unchanged).

export const HEARTBEAT_INTERVAL_MS = 300_000

export interface HeartbeatValues {
  characterItemId?: unknown
  accessoryItemId?: unknown
  stickerItemIds?: readonly unknown[] | null
  totalClicks?: unknown
  roomId?: unknown
  roomMemberCount?: unknown
  isActive?: boolean
}

function positiveId(value: unknown): number | null {
  const number = typeof value === 'number' ? value : Number(value)
  return Number.isFinite(number) && number > 0 ? number : null
}

function textOrZero(value: unknown): string {
  if (value === undefined || value === null || value === '') return '0'
  return String(value)
}

/** The heartbeat's extras, each "0" when missing. */
export function heartbeatExtras(values: HeartbeatValues): Record<string, string> {
  const stickers = (values.stickerItemIds ?? []).map(positiveId).filter((id): id is number => id !== null)
  return {
    character_item_id: String(positiveId(values.characterItemId) ?? 0),
    accessory_item_id: String(positiveId(values.accessoryItemId) ?? 0),
    sticker_item_ids: stickers.length > 0 ? stickers.join(',') : '0',
    total_clicks: textOrZero(values.totalClicks),
    room_id: textOrZero(values.roomId),
    room_member_count: textOrZero(values.roomMemberCount),
    is_active: values.isActive ? '1' : '0',
  }
}

/** What a heartbeat reads of the pet page at the moment it is sent. */
export type HeartbeatSnapshot = Omit<HeartbeatValues, 'isActive'>

export interface HeartbeatRunner {
  /** Ends the previous run, sends one heartbeat now and then one every interval. */
  start(read: () => HeartbeatSnapshot): void
  stop(): void
}

export function createHeartbeatRunner(
  report: (values: HeartbeatValues) => void,
  intervalMs: number = HEARTBEAT_INTERVAL_MS,
): HeartbeatRunner {
  let timer: ReturnType<typeof setInterval> | null = null
  const stop = () => {
    if (timer !== null) clearInterval(timer)
    timer = null
  }
  return {
    start(read) {
      stop()
      let previousTotal: string | null = null
      const beat = () => {
        try {
          const snapshot = read()
          const total = textOrZero(snapshot.totalClicks)
          report({ ...snapshot, isActive: previousTotal !== null && total === previousTotal })
          previousTotal = total
        } catch (error) {
          console.warn('[FendralData] heartbeat failed', error)
        }
      }
      beat()
      timer = setInterval(beat, intervalMs)
    },
    stop,
  }
}
