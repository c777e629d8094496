// The master instance of the page, made when the entry script loads.

import { MASTER_INSTANCE_NAME } from './config'
import { FDAnalytics } from './FDAnalytics'

export function initAsModule(): FDAnalytics {
  return new FDAnalytics(MASTER_INSTANCE_NAME)
}

export const loaderModule: FDAnalytics = initAsModule()

export { FDAnalytics }
