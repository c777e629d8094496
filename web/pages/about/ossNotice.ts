// The open-source notice: the record checks a remote notice must pass as a
// whole, its loading from the dictionary assets host (only the latest load
// counts), and the line breaks of licence texts.

import { reactive } from 'vue'

export const OSS_NOTICE_LINK = 'app://oss-notice'
export const OSS_NOTICE_PATH = '/app/oss-notice-json/oss-notice.dictionary.json'
/** A notice fetch gives up after this long. */
export const OSS_NOTICE_FETCH_TIMEOUT_MS = 10_000

export interface OssNoticeComponent {
  name: string
  license: string
}

export interface OssNoticeLicenseBlock {
  title: string
  components: string[]
  text: string
}

export interface OssNotice {
  components: OssNoticeComponent[]
  licenseBlocks: OssNoticeLicenseBlock[]
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value)
const filled = (value: unknown): value is string => typeof value === 'string' && value.trim() !== ''

/** A list as given, or a JSON text of a list; null for anything else or an empty list. */
function listOf(value: unknown): unknown[] | null {
  let list = value
  if (typeof value === 'string') {
    try {
      list = JSON.parse(value)
    } catch {
      return null
    }
  }
  return Array.isArray(list) && list.length > 0 ? list : null
}

/** The notice when every record is sound and every component is covered; null otherwise. */
export function validateOssNotice(notice: unknown): OssNotice | null {
  if (!isObject(notice)) return null
  const components = listOf(notice.components)
  const licenseBlocks = listOf(notice.licenseBlocks)
  if (!components || !licenseBlocks) return null
  const names = new Set<string>()
  for (const component of components) {
    if (!isObject(component) || !filled(component.name) || !filled(component.license) || names.has(component.name)) return null
    names.add(component.name)
  }
  const titles = new Set<string>()
  const covered = new Set<string>()
  for (const block of licenseBlocks) {
    if (!isObject(block) || !filled(block.title) || !filled(block.text) || titles.has(block.title)) return null
    titles.add(block.title)
    if (!Array.isArray(block.components) || block.components.length === 0) return null
    for (const name of block.components) {
      if (!filled(name) || !names.has(name)) return null
      covered.add(name)
    }
  }
  if (covered.size !== names.size) return null
  return { components: components as OssNoticeComponent[], licenseBlocks: licenseBlocks as OssNoticeLicenseBlock[] }
}

const LINE_BREAK_TAG = /<\s*br\s*\/?\s*>/gi

/** The licence text with its line-break tags as line breaks; everything else stays plain text. */
export function licenceTextLines(text: string): string {
  return text.replace(LINE_BREAK_TAG, '\n')
}

export interface OssNoticeLoadDeps {
  fetch(url: string, init: RequestInit): Promise<Response>
  setTimeout(task: () => void, ms: number): unknown
  clearTimeout(timer: unknown): void
}

const defaultDeps = (): OssNoticeLoadDeps => ({
  fetch: (url, init) => globalThis.fetch(url, init),
  setTimeout: (task, ms) => setTimeout(task, ms),
  clearTimeout: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
})

/** Module state, so that it outlives a remount of the page. */
export const ossNoticeState = reactive<{ remote: OssNotice | null }>({ remote: null })
let loads = 0

async function fetchNotice(url: string, deps: OssNoticeLoadDeps): Promise<OssNotice> {
  const controller = new AbortController()
  const timer = deps.setTimeout(() => controller.abort(), OSS_NOTICE_FETCH_TIMEOUT_MS)
  try {
    const response = await deps.fetch(url, { cache: 'no-store', signal: controller.signal })
    if (!response.ok) throw new Error(`oss notice HTTP ${response.status}`)
    const body: unknown = await response.json()
    const notice = isObject(body) ? validateOssNotice(body.oss_notice) : null
    if (!notice) throw new Error('invalid oss notice')
    return notice
  } finally {
    deps.clearTimeout(timer)
  }
}

/** Loads the remote notice from `host`; the built-in one shows while it runs and whenever it fails. */
export async function loadRemoteOssNotice(host: string, deps: OssNoticeLoadDeps = defaultDeps()): Promise<void> {
  loads += 1
  const mine = loads
  ossNoticeState.remote = null
  const base = host.trim().replace(/\/+$/, '')
  if (base === '') return
  try {
    const notice = await fetchNotice(`${base}${OSS_NOTICE_PATH}`, deps)
    if (mine === loads) ossNoticeState.remote = notice
  } catch (error) {
    if (mine === loads) console.warn('[oss-notice] remote notice unavailable; using bundled notice', error)
  }
}
