// The entry script of every window. Order matters: the translation instance
// (created on import), the store container and the router, then analytics and
// failure reporting, and only then the start sequence.

import { createPinia } from 'pinia'
import './styles.css'
import { initFrontendAlertReporting } from '../services/alertReport'
import { bootstrap } from './bootstrap'
import { i18n } from './i18n'
import { initPageAnalytics } from './pendingServices'
import { createAppRouter } from './router'

const pinia = createPinia()
const router = createAppRouter()
initPageAnalytics()
initFrontendAlertReporting()

void bootstrap({ i18n, pinia, router })
