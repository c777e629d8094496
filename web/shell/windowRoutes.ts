/** Every window loads index.html and picks its page by the hash route of its label. */
export const WINDOW_ROUTES = {
  main: '/',
  panel: '/panel',
  login: '/login',
  update: '/update',
  toast: '/toast',
  'oss-notice': '/oss-notice',
  about: '/about',
  maintenance: '/update',
  'installer-shell': '/installer',
  'uninstaller-shell': '/uninstaller',
} as const

export type WindowLabel = keyof typeof WINDOW_ROUTES

/** The hash route of a window label, or null for a label no window has. */
export function routeForWindowLabel(label: string): string | null {
  return Object.prototype.hasOwnProperty.call(WINDOW_ROUTES, label)
    ? WINDOW_ROUTES[label as WindowLabel]
    : null
}
