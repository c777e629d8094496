// The entry script of every window. Order matters: the translation instance
// (created on import), the store container (whose click store the login
// service writes) and the router, then analytics and
// failure reporting, and only then the start sequence.

import { createPinia } from 'pinia'
import './styles.css'
import { initFrontendAlertReporting } from '../services/alertReport'
import { bootstrap } from './bootstrap'
import { i18n } from '../shell/i18n'
import { initPageAnalytics } from './pageAnalytics'
import { createAppRouter } from './router'
import { installGlobalClickStore } from '../pet/counting/installClickStore'

const pinia = createPinia()
installGlobalClickStore(pinia)
const router = createAppRouter()
initPageAnalytics()
initFrontendAlertReporting()

void bootstrap({ i18n, pinia, router })
