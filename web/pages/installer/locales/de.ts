import { agreementUrl } from '../agreementLinks'
import type { InstallerLocaleTables } from '../installerTextKeys'

export const de: InstallerLocaleTables = {
  texts: {
    agreementBefore: 'Ich habe die ',
    agreementBetween: ' und die ',
    agreementAfter: ' gelesen und akzeptiere sie.',
    agreementNoticeBefore: 'Bitte lies vor der Installation die ',
    agreementNoticeBetween: ' und die ',
    agreementNoticeAfter: ' sorgfältig durch und akzeptiere sie.',
    terms: 'Nutzungsbedingungen',
    termsUrl: agreementUrl('de', 'terms_of_service'),
    privacy: 'Datenschutzrichtlinie',
    privacyUrl: agreementUrl('de', 'privacy_policy'),
    customInstall: 'Benutzerdefinierte Installation',
    install: 'Installieren',
    browse: 'Durchsuchen',
    directoryPickerTitle: 'Installationsordner auswählen',
    installationFailed: 'Installation fehlgeschlagen: {message}',
    previewLaunchNotice: 'Demo abgeschlossen: In der Release-Version wird hier die installierte Anwendung gestartet.',
    launchFailed: 'Start fehlgeschlagen: {message}',
    notice: 'Hinweis',
    existingDirectory:
      'Nolu Moxle ist im ausgewählten Verzeichnis bereits installiert. Wenn du die Installation fortsetzt, wird das ursprüngliche Verzeichnis überschrieben.',
    continueInstall: 'Fortfahren',
    changeDirectory: 'Verzeichnis ändern',
    later: 'Später',
    agreeAndContinue: 'Akzeptieren und fortfahren',
    exitConfirm: 'Möchtest du die Installation beenden?',
    cancel: 'Abbrechen',
    confirm: 'Bestätigen',
    installing: 'Wird installiert ... (X %)',
    retryInstallation: 'Installation erneut versuchen',
    installCompleted: 'Installation abgeschlossen',
    launch: 'Starten',
    greetingTitle: 'Hallo, Wanderer!',
    uninstallConfirm: 'Möchtest du Nolu Moxle wirklich deinstallieren?',
    eraseData: 'Daten löschen',
    uninstall: 'Deinstallieren',
    uninstalling: 'Wird deinstalliert ...',
    farewell: 'Bis zum nächsten Wiedersehen ...',
    uninstallCompleted: 'Deinstallation abgeschlossen',
    hopeToMeetAgain: 'Hoffentlich sehen wir uns in Zukunft wieder ...',
    complete: 'Fertig',
    uninstallFailed: 'Die Deinstallation konnte nicht abgeschlossen werden. Bitte versuche es erneut.',
    uninstallStatusFailed: 'Der Deinstallationsfortschritt konnte nicht gelesen werden. Bitte versuche es erneut.',
    uninstallStartFailed: 'Das Deinstallationsprogramm konnte nicht gestartet werden. Bitte versuche es erneut.',
    runningAppPrompt: 'Bitte beende die Anwendung vor der Deinstallation.',
    exitApp: 'Beenden',
    exitingApp: 'Die App wird beendet. Bitte warten…',
    exitAppFailed: 'Die Anwendung konnte nicht beendet werden. Bitte beende sie manuell und versuche es erneut.',
    minimizeWindow: 'Minimieren',
    closeWindow: 'Schließen',
    uninstallProgress: 'Deinstallationsfortschritt',
    folderLookingUp: 'Installationsordner wird ermittelt…',
    folderChoose: 'Wählen Sie einen Installationsordner',
  },
  errors: {
    INSTALL_PATH_INVALID: 'Der Installationsordner muss ein gültiger absoluter Pfad sein.',
    INSTALL_PATH_UNSUPPORTED_CHARACTERS: 'Der Installationspfad enthält nicht unterstützte Zeichen.',
    INSTALL_PATH_NOT_ABSOLUTE: 'Der Installationspfad muss absolut sein.',
    INSTALL_PATH_PARENT_REFERENCE:
      'Der Installationspfad darf keine Verweise auf übergeordnete Verzeichnisse (..) enthalten.',
    INSTALL_PATH_ROOT:
      'Eine Installation direkt im Stammverzeichnis eines Laufwerks oder einer Netzwerkfreigabe ist nicht möglich. Bitte wähle einen Unterordner aus.',
    INSTALL_PATH_TOO_LONG: 'Der Installationspfad ist zu lang. Bitte wähle einen kürzeren Pfad aus.',
    INSTALL_PATH_ACCESS_DENIED:
      'Du hast keine Berechtigung, im ausgewählten Ordner zu installieren. Bitte wähle einen anderen Ordner aus.',
    INSTALL_STATUS_UNAVAILABLE: 'Der Installationsstatus konnte nicht gelesen werden. Bitte versuche es erneut.',
    INSTALL_ALREADY_RUNNING: 'Es läuft bereits eine Installation. Bitte warte, bis sie abgeschlossen ist.',
    INSTALL_PAYLOAD_MISSING: 'Das Installationsprogramm ist unvollständig. Bitte lade es erneut herunter.',
    INSTALL_TEMP_DIR_FAILED:
      'Der temporäre Installationsordner konnte nicht erstellt werden. Prüfe den freien Speicherplatz und die Zugriffsrechte des Ordners und versuche es dann erneut.',
    INSTALL_PAYLOAD_EXTRACT_FAILED:
      'Die Installationsdateien konnten nicht entpackt werden. Prüfe den freien Speicherplatz und die Zugriffsrechte des Ordners und versuche es dann erneut.',
    INSTALL_PROGRESS_CHANNEL_FAILED:
      'Die Fortschrittsdatei der Installation konnte nicht erstellt werden. Prüfe die Zugriffsrechte des temporären Ordners und versuche es dann erneut.',
    INSTALL_MAIN_BINARY_MISSING: 'Die Anwendung wurde im Installationsordner nicht gefunden. Bitte installiere sie erneut.',
    INSTALL_FILE_REPLACE_FAILED:
      'Die Anwendungsdatei konnte nicht ersetzt werden. Sie wird möglicherweise noch von einem anderen Programm verwendet.\n' +
      'Bitte schließe Nolu Moxle und klicke auf „Installation erneut versuchen“. Wenn die Anwendung bereits geschlossen ist oder der erneute Versuch wieder fehlschlägt, starte deinen Computer neu und versuche es noch einmal.',
    INSTALL_OTA_SOURCE_INVALID:
      'Das Ziel des Updates konnte nicht ermittelt werden. Lade das Installationsprogramm erneut herunter und installiere es.',
    INSTALL_PROCESS_FAILED: 'Das Installationsprogramm wurde nicht erfolgreich abgeschlossen. Bitte versuche es erneut.',
    INSTALL_PROCESS_START_FAILED:
      'Das Installationsprogramm konnte nicht gestartet oder fortgesetzt werden. Bitte versuche es erneut.',
    INSTALL_RESULT_UNAVAILABLE: 'Das Ergebnis der Installation konnte nicht gelesen werden. Bitte versuche es erneut.',
    INSTALL_NOT_COMPLETED:
      'Die Installation ist noch nicht abgeschlossen. Bitte schließe sie ab, bevor du die Anwendung startest.',
    INSTALLED_APP_MISSING:
      'Die installierte Anwendung wurde nicht gefunden. Bitte installiere sie erneut und versuche es noch einmal.',
    APP_LAUNCH_FAILED: 'Das System konnte die Anwendung nicht starten. Bitte versuche es erneut.',
    UNKNOWN_ERROR: 'Ein unerwarteter Fehler ist aufgetreten. Bitte versuche es erneut.',
  },
}
