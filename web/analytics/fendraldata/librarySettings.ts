// Settings of the library build itself (the standalone module sets them).

import { indexedDbArbiter, type IdentityArbiter } from './identityClaim'

export const librarySettings = {
  printMigratedQueueItems: false,
  /** How a page settles its first device id with the other pages of its origin. */
  arbiter: (): IdentityArbiter | null => indexedDbArbiter(),
}
