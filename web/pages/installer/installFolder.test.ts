import { describe, expect, it } from 'vitest'
import {
  INSTALL_DIRECTORY_STORAGE_KEY,
  POSIX_FOLDER_RULES,
  WINDOWS_FOLDER_RULES,
  defaultInstallDirectory,
  loadSavedInstallDirectory,
  type FolderRules,
} from './installFolder'

function storageWith(value: string | null): Pick<Storage, 'getItem'> {
  return { getItem: (key) => (key === INSTALL_DIRECTORY_STORAGE_KEY ? value : null) }
}

const load = (value: string | null, rules: FolderRules) => loadSavedInstallDirectory(storageWith(value), rules)

describe('POSIX folder rules (this build)', () => {
  it.each([
    ['/home/u/Apps', '/home/u/Apps/NoluMoxleGlobal'],
    ['/home/u/Apps/', '/home/u/Apps/NoluMoxleGlobal'],
    ['  /opt//  ', '/opt/NoluMoxleGlobal'],
    ['/home/u/apps/nolumoxleglobal/', '/home/u/apps/nolumoxleglobal'],
    ['/', '/NoluMoxleGlobal'],
    ['C:\\Apps', 'C:\\Apps/NoluMoxleGlobal'],
  ])('picking %j gives %j', (picked, folder) => {
    expect(POSIX_FOLDER_RULES.normalize(picked)).toBe(folder)
  })

  it.each([
    ['/', true],
    ['///', true],
    [' / ', true],
    ['/home', false],
    ['C:\\', false],
    ['\\\\server\\share', false],
    ['', false],
  ])('%j is a root: %s', (path, root) => {
    expect(POSIX_FOLDER_RULES.isRoot(path)).toBe(root)
  })

  it('the default folder is the local data folder with the product folder', () => {
    expect(defaultInstallDirectory('/home/u/.local/share')).toBe('/home/u/.local/share/NoluMoxleGlobal')
  })

  it.each([
    [null, null],
    ['', null],
    ['   ', null],
    ['/', '/NoluMoxleGlobal'],
    ['/srv/Pet', '/srv/Pet'],
    [' /srv/Pet ', '/srv/Pet'],
    // No Windows form is ignored here: it is a folder text like any other.
    ['%LOCALAPPDATA%\\NoluMoxleGlobal', '%LOCALAPPDATA%\\NoluMoxleGlobal'],
  ])('saved %j opens with %j (null: the default)', (saved, folder) => {
    expect(load(saved, POSIX_FOLDER_RULES)).toBe(folder)
  })
})

describe('Windows folder rules (kept for the Windows build)', () => {
  it.each([
    ['E:\\Apps\\nolumoxleglobal\\', 'E:\\Apps\\nolumoxleglobal'],
    ['E:/Apps', 'E:\\Apps\\NoluMoxleGlobal'],
    ['C:\\', 'C:\\NoluMoxleGlobal'],
    ['D:', 'D:\\NoluMoxleGlobal'],
    ['\\\\server\\share\\', '\\\\server\\share\\NoluMoxleGlobal'],
  ])('picking %j gives %j', (picked, folder) => {
    expect(WINDOWS_FOLDER_RULES.normalize(picked)).toBe(folder)
  })

  it.each([
    ['C:\\', true],
    ['d:', true],
    ['C:/', true],
    ['\\\\server\\share', true],
    ['\\\\server\\share\\', true],
    ['//server/share', true],
    ['\\\\server\\share\\x', false],
    ['C:\\x', false],
    ['CC:', false],
  ])('%j is a root: %s', (path, root) => {
    expect(WINDOWS_FOLDER_RULES.isRoot(path)).toBe(root)
  })

  it.each([
    ['D:\\', 'D:\\NoluMoxleGlobal'],
    ['E:/Apps/Pet', 'E:/Apps/Pet'],
    ['%LOCALAPPDATA%\\NoluMoxleGlobal', null],
    ['%localappdata%\\nolumoxleglobal', null],
    ['C:\\Users\\user\\AppData\\Local\\NoluMoxleGlobal', null],
    ['c:\\users\\USER\\appdata\\local\\NOLUMOXLEGLOBAL', null],
    ['C:\\Users\\user\\AppData\\Local\\Other', 'C:\\Users\\user\\AppData\\Local\\Other'],
  ])('saved %j opens with %j (null: the default)', (saved, folder) => {
    expect(load(saved, WINDOWS_FOLDER_RULES)).toBe(folder)
  })
})

it('unreadable storage gives the default', () => {
  const broken = {
    getItem: () => {
      throw new Error('denied')
    },
  }
  expect(loadSavedInstallDirectory(broken, POSIX_FOLDER_RULES)).toBeNull()
  expect(loadSavedInstallDirectory(null, POSIX_FOLDER_RULES)).toBeNull()
})
