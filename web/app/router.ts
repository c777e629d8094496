// The hash router: every window loads index.html and shows the route after
// "#". Each page is its own lazily loaded chunk.

import { createRouter, createWebHashHistory, type RouteRecordRaw, type RouterHistory } from 'vue-router'

export const routes: RouteRecordRaw[] = [
  { path: '/', name: 'main', component: () => import('../pet/MainPetPage.vue') },
  { path: '/panel', name: 'panel', component: () => import('../pages/panel/PanelPage.vue') },
  { path: '/login', name: 'login', component: () => import('../pages/login/LoginPage.vue') },
  { path: '/update', name: 'update', component: () => import('../pages/update/UpdatePage.vue') },
  { path: '/toast', name: 'toast', component: () => import('../pages/ToastPage.vue') },
  { path: '/oss-notice', name: 'oss-notice', component: () => import('../pages/about/OssNoticePage.vue') },
  { path: '/about', name: 'about', component: () => import('../pages/about/AboutPage.vue') },
  { path: '/installer', name: 'installer', component: () => import('../pages/installer/InstallerPage.vue') },
  { path: '/uninstaller', name: 'uninstaller', component: () => import('../pages/uninstaller/UninstallerPage.vue') },
]

export function createAppRouter(history: RouterHistory = createWebHashHistory()) {
  return createRouter({ history, routes })
}
