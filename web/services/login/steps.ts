// The one call from a step to one built on it: the deep link's binding
// (deepLink) hands the browser login's answer to its completion
// (browserCallback). Bound here, above all the steps, so no step imports one
// that imports it back.

import { completeForeignBrowserLogin } from './browserCallback'
import type { LoginSteps } from './state'

export const loginSteps: LoginSteps = { completeForeignBrowserLogin }
