// Folder rules of the installer page. This build keeps POSIX folders: "/"
// separates, "/" alone is the only root and the default folder is the local
// data folder joined with the product folder. The Windows forms (a "\" turned
// path, drive and share roots, two ignored saved forms) are kept beside them
// as pure functions for the Windows build.

export const PRODUCT_FOLDER_NAME = 'NoluMoxleGlobal'
export const INSTALL_DIRECTORY_STORAGE_KEY = 'installer-install-directory'
export const WINDOWS_DEFAULT_INSTALL_DIRECTORY = 'C:\\Program Files\\NoluMoxleGlobal'

/** How one system names install folders. */
export interface FolderRules {
  /** The folder to install into for a chosen one: the product folder itself, or the product folder inside it. */
  normalize(path: string): string
  /** Whether the folder is a root, where nothing is installed directly. */
  isRoot(path: string): boolean
  /** Whether a saved folder is to be ignored in favour of the default. */
  isIgnoredSaved(path: string): boolean
}

function stripTrailing(text: string, separator: string): string {
  let end = text.length
  while (end > 0 && text[end - 1] === separator) end--
  return text.slice(0, end)
}

function withProductFolder(folder: string, separator: string): string {
  const last = folder.slice(folder.lastIndexOf(separator) + 1)
  if (last.toLowerCase() === PRODUCT_FOLDER_NAME.toLowerCase()) return folder
  return `${folder}${separator}${PRODUCT_FOLDER_NAME}`
}

function windowsForm(path: string): string {
  return stripTrailing(path.trim().replace(/\//g, '\\'), '\\')
}

export const WINDOWS_FOLDER_RULES: FolderRules = {
  normalize: (path) => withProductFolder(windowsForm(path), '\\'),
  isRoot: (path) => {
    const folder = windowsForm(path)
    return /^[A-Za-z]:$/.test(folder) || /^\\\\[^\\]+\\[^\\]+$/.test(folder)
  },
  isIgnoredSaved: (path) => {
    const folder = path.trim().toLowerCase()
    return (
      folder === `%localappdata%\\${PRODUCT_FOLDER_NAME.toLowerCase()}` ||
      folder.endsWith(`\\appdata\\local\\${PRODUCT_FOLDER_NAME.toLowerCase()}`)
    )
  },
}

export const POSIX_FOLDER_RULES: FolderRules = {
  normalize: (path) => withProductFolder(stripTrailing(path.trim(), '/'), '/'),
  isRoot: (path) => {
    const folder = path.trim()
    return folder.startsWith('/') && stripTrailing(folder, '/') === ''
  },
  isIgnoredSaved: () => false,
}

/** The rules of this build. */
export const INSTALL_FOLDER_RULES = POSIX_FOLDER_RULES

/** The default folder below the local data folder the path facility names. */
export function defaultInstallDirectory(localDataFolder: string, rules: FolderRules = INSTALL_FOLDER_RULES): string {
  return rules.normalize(localDataFolder)
}

type FolderStorage = Pick<Storage, 'getItem'> | null

/**
 * The folder the page opens with: the saved one (a root turned into the
 * product folder inside it), or null when none counts and the default is to be used.
 */
export function loadSavedInstallDirectory(storage: FolderStorage, rules: FolderRules = INSTALL_FOLDER_RULES): string | null {
  let saved: string
  try {
    saved = (storage?.getItem(INSTALL_DIRECTORY_STORAGE_KEY) ?? '').trim()
  } catch {
    return null
  }
  if (saved === '' || rules.isIgnoredSaved(saved)) return null
  return rules.isRoot(saved) ? rules.normalize(saved) : saved
}

export function saveInstallDirectory(folder: string, storage: Pick<Storage, 'setItem'> | null): void {
  try {
    storage?.setItem(INSTALL_DIRECTORY_STORAGE_KEY, folder)
  } catch {
    // Kept for this page only.
  }
}
