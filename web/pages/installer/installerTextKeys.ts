// The keys of the installer and uninstaller pages' own translation table and
// of the installer's error texts; every locale holds every key.

export const INSTALLER_TEXT_KEYS = [
  'agreementBefore',
  'agreementBetween',
  'agreementAfter',
  'agreementNoticeBefore',
  'agreementNoticeBetween',
  'agreementNoticeAfter',
  'terms',
  'termsUrl',
  'privacy',
  'privacyUrl',
  'customInstall',
  'install',
  'browse',
  'directoryPickerTitle',
  'installationFailed',
  'previewLaunchNotice',
  'launchFailed',
  'notice',
  'existingDirectory',
  'continueInstall',
  'changeDirectory',
  'later',
  'agreeAndContinue',
  'exitConfirm',
  'cancel',
  'confirm',
  'installing',
  'retryInstallation',
  'installCompleted',
  'launch',
  'greetingTitle',
  'uninstallConfirm',
  'eraseData',
  'uninstall',
  'uninstalling',
  'farewell',
  'uninstallCompleted',
  'hopeToMeetAgain',
  'complete',
  'uninstallFailed',
  'uninstallStatusFailed',
  'uninstallStartFailed',
  'runningAppPrompt',
  'exitApp',
  'exitingApp',
  'exitAppFailed',
  'minimizeWindow',
  'closeWindow',
  'uninstallProgress',
  'folderLookingUp',
  'folderChoose',
] as const

export type InstallerTextKey = (typeof INSTALLER_TEXT_KEYS)[number]
export type InstallerTexts = Readonly<Record<InstallerTextKey, string>>

/** The installer shell's error codes that have a text of their own, and the fallback. */
export const INSTALL_ERROR_CODES = [
  'INSTALL_PATH_INVALID',
  'INSTALL_PATH_UNSUPPORTED_CHARACTERS',
  'INSTALL_PATH_NOT_ABSOLUTE',
  'INSTALL_PATH_PARENT_REFERENCE',
  'INSTALL_PATH_ROOT',
  'INSTALL_PATH_TOO_LONG',
  'INSTALL_PATH_ACCESS_DENIED',
  'INSTALL_STATUS_UNAVAILABLE',
  'INSTALL_ALREADY_RUNNING',
  'INSTALL_PAYLOAD_MISSING',
  'INSTALL_TEMP_DIR_FAILED',
  'INSTALL_PAYLOAD_EXTRACT_FAILED',
  'INSTALL_PROGRESS_CHANNEL_FAILED',
  'INSTALL_MAIN_BINARY_MISSING',
  'INSTALL_FILE_REPLACE_FAILED',
  'INSTALL_OTA_SOURCE_INVALID',
  'INSTALL_PROCESS_FAILED',
  'INSTALL_PROCESS_START_FAILED',
  'INSTALL_RESULT_UNAVAILABLE',
  'INSTALL_NOT_COMPLETED',
  'INSTALLED_APP_MISSING',
  'APP_LAUNCH_FAILED',
  'UNKNOWN_ERROR',
] as const

export type InstallErrorCode = (typeof INSTALL_ERROR_CODES)[number]
export type InstallErrorTexts = Readonly<Record<InstallErrorCode, string>>

/** One locale's texts: the page table and the error table. */
export interface InstallerLocaleTables {
  texts: InstallerTexts
  errors: InstallErrorTexts
}
