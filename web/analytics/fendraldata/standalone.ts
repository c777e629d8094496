// Entry of the standalone browser module fendraldata-browser/fendraldata.esm.min.js:
// the same library, whose default export is the master instance. It also
// prints each queue item it takes over from the legacy per-tab storage.

import { librarySettings } from './FDAnalytics'
import { loaderModule } from './loader'

librarySettings.printMigratedQueueItems = true

export default loaderModule
