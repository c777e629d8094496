// The native side's update and its downloaded package, as resources the
// page closes when it is done with them; and the one update a window keeps
// for a later install.

import type { UpdateMetadata } from '../../shell/commands/update'
import type { AppUpdateState, DownloadEvent, UpdateHandle } from './state'

async function closeResource(flow: AppUpdateState, rid: number): Promise<void> {
  try {
    await flow.deps.invoke('plugin:resources|close', { rid })
  } catch (error) {
    flow.deps.logDiagnostic('resource_close_failed', { reason_code: flow.deps.reasonCode(error) }, 'warn')
  }
}

/** The check's answer as a handle: a new download closes the package of the one before; close closes both, once. */
export function wrapUpdate(flow: AppUpdateState, metadata: UpdateMetadata): UpdateHandle {
  const deps = flow.deps
  let bytesRid: number | null = null
  let closed = false
  return {
    ...metadata,
    async download(onEvent) {
      const onEventChannel = deps.channel<DownloadEvent>(onEvent)
      const previous = bytesRid
      bytesRid = await deps.invoke<number>('plugin:updater|download', { rid: metadata.rid, onEvent: onEventChannel })
      if (previous !== null) await closeResource(flow, previous)
      return bytesRid
    },
    async install() {
      if (bytesRid === null) throw new Error('the update has not been downloaded')
      await deps.invoke('plugin:updater|install', { updateRid: metadata.rid, bytesRid })
    },
    async close() {
      if (closed) return
      closed = true
      const bytes = bytesRid
      bytesRid = null
      if (bytes !== null) await closeResource(flow, bytes)
      await closeResource(flow, metadata.rid)
    },
  }
}

/** The update this window keeps for a later install; the one it replaces is closed. */
export function keepUpdate(flow: AppUpdateState, next: UpdateHandle | null): void {
  const previous = flow.cachedUpdate
  flow.cachedUpdate = next
  if (previous !== null && previous !== next) void previous.close()
}

/** An install attempt takes the kept update out of the window's keeping, so no check closes it meanwhile. */
export function takeUpdate(flow: AppUpdateState, handle: UpdateHandle): UpdateHandle {
  if (flow.cachedUpdate === handle) flow.cachedUpdate = null
  return handle
}

export const hasCachedUpdate = (flow: AppUpdateState): boolean => flow.cachedUpdate !== null
