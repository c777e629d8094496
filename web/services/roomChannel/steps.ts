// The two calls that go from a step to one built on it: the backoff timer
// (reconnection) starts a restore, and a new socket (connection) gets the
// push handlers. Bound here, above all the steps, so no step imports one
// that imports it back.

import type { ChannelSteps } from './channel'
import { registerPushHandlers } from './pushes'
import { connectAndRestore } from './restore'

export const channelSteps: ChannelSteps = { connectAndRestore, registerPushHandlers }
