import { describe, expect, it } from 'vitest'
import {
  calcDownloadPercent,
  compareSemver,
  parseVersionParts,
  resolveDownloadPageUrl,
  resolveInstallerUrl,
  resolveNotesForLocale,
  resolveRequiresManualDownload,
} from './rules'

describe('version order', () => {
  it.each([
    ['1.0.10', '1.0.9', 1],
    ['V1.0.4.0', '1.0.4', 0],
    ['1.0.4-2', '1.0.4', 1],
    ['1.0.4-beta', '1.0.4', 0],
    ['0.1.11', '0.1.12', -1],
    [' v2 ', '1.9.9', 1],
  ])('%s against %s is %i', (a, b, expected) => {
    expect(compareSemver(a, b)).toBe(expected)
  })

  it('reads each piece from its leading digits', () => {
    expect(parseVersionParts('v1.x2.3+7')).toEqual([1, 0, 3, 7])
  })
})

describe('notes per locale', () => {
  const empty = '(empty)'
  it.each([
    ['text trimmed', '  Better pets \n', 'en', 'Better pets'],
    ['blank text', '   ', 'fr', empty],
    ['pt prefers pt_br', { pt_br: 'A', en: 'B' }, 'pt', 'A'],
    ['locale then en', { de: ' ', en: 'E', zh: 'Z' }, 'de', 'E'],
    ['then zh', { fr: '', zh: 'Z' }, 'de', 'Z'],
    ['then the first non-blank', { fr: ' ', ko: 'K' }, 'de', 'K'],
    ['only blanks', { fr: ' ' }, 'fr', empty],
    ['a list', ['x'], 'en', empty],
    ['upper-case locale', { jp: 'J' }, 'JP', 'J'],
  ])('%s', (_name, notes, locale, expected) => {
    expect(resolveNotesForLocale(notes, locale as string, empty)).toBe(expected)
  })
})

describe('manual download and installer address', () => {
  it.each([
    ['0.1.11', null, true],
    ['0.1.12', null, false],
    ['1.0.4', { min_ota_client_version: '1.1.0' }, true],
    ['1.1.0', { min_ota_client_version: '1.1.0' }, false],
    ['1.0.4', { force_manual_download: 'yes' }, true],
    ['1.0.4', { force_manual_download: 0 }, false],
    ['1.0.4', { force_manual_download: '' }, false],
  ])('running %s with %j: %s', (version, manifest, expected) => {
    expect(resolveRequiresManualDownload(version, manifest)).toBe(expected)
  })

  it('takes the installer address of windows-x86_64, trimmed', () => {
    expect(resolveInstallerUrl({ platforms: { 'windows-x86_64': { url: ' https://x/s.exe ' } } })).toBe('https://x/s.exe')
    expect(resolveInstallerUrl({ platforms: {} })).toBe('')
    expect(resolveInstallerUrl(null)).toBe('')
  })
})

describe('download percent', () => {
  it.each([
    [0, 100, 0],
    [29, 100, 29],
    [1, 200, 1],
    [150, 100, 100],
    [5, 0, null],
    [5, null, null],
  ])('%i of %s', (received, total, expected) => {
    expect(calcDownloadPercent(received, total)).toBe(expected)
  })
})

describe('download page', () => {
  const hosts = { test: 'dl-test.example', inlandProd: 'dl.example.cn', foreignProd: 'dl.example.com' }
  const configured = 'https://dl.example.com/download/'
  it.each([
    ['tw', 'https://dl.example.com/download/zh-tw/'],
    ['zh', 'https://dl.example.com/download/en/'],
    ['jp', 'https://dl.example.com/download/jp/'],
    ['xx', 'https://dl.example.com/download/en/'],
  ])('global production host in locale %s', (locale, expected) => {
    expect(resolveDownloadPageUrl(locale, configured, hosts, '')).toBe(expected)
  })

  it('keeps an unknown configured address and falls back on the assets host without one', () => {
    expect(resolveDownloadPageUrl('en', 'https://elsewhere.example/x', hosts, '')).toBe('https://elsewhere.example/x')
    expect(resolveDownloadPageUrl('fr', '', hosts, '')).toBe('https://dl-test.example/fr/index.html')
    expect(resolveDownloadPageUrl('de', '', hosts, 'https://cdn.example.org/a')).toBe('https://cdn.example.org/download/de/')
    expect(resolveDownloadPageUrl('de', '', hosts, 'https://dl.example.cn')).toBe('https://dl.example.cn/download/')
  })
})
