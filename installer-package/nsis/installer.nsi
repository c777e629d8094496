; The Windows form of the silent installer package (NSIS 3, Unicode, solid
; LZMA). Built with:
;   makensis -DPAYLOAD_DIR=<folder with NoluMoxle.exe and uninstall.exe>
;            -DVERSION=1.0.4 -DEDITION=global|cn -DOUTFILE=<file> installer.nsi
; The texts of its own pages are in languages/, one file per language; its art
; (wizard bitmap, icon) beside this script, made by tools/art/render_installer_art.sh.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "x64.nsh"
!include "nsDialogs.nsh"

!ifndef VERSION
  !define VERSION "1.0.4"
!endif
!ifndef PAYLOAD_DIR
  !define PAYLOAD_DIR "."
!endif
!ifndef OUTFILE
  !define OUTFILE "NoluMoxleSetup.exe"
!endif
!ifndef EDITION
  !define EDITION "global"
!endif
; The edition's names; the shells look for exactly these.
!if "${EDITION}" == "cn"
  !define PRODUCT_KEY "NoluMoxle"
  !define IDENTIFIER "com.fendral.nolumoxle.cn"
!else if "${EDITION}" == "global"
  !define PRODUCT_KEY "NoluMoxleGlobal"
  !define IDENTIFIER "com.fendral.nolumoxle.global"
  ; The language dialog offers the global edition's nine languages.
  !define MULTI_LANGUAGE
!else
  !error "EDITION must be global or cn, not ${EDITION}"
!endif
!define PRODUCT_NAME "Nolu Moxle"
!define PUBLISHER "fendral"
!define MAIN_BINARY "NoluMoxle.exe"
!define FOLDER_KEY "Software\fendral\${PRODUCT_KEY}"
!define UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_ROOT}\${PRODUCT_KEY}"
!define SCHEME_KEY "Software\Classes\nolu-buddy"
!define WEBVIEW_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define ESTIMATED_REST_KIB 76300
!define TERMS_HOST "https://www.fendral.com"
; How long the existing-installation page waits for a removal to take the program away.
!define REMOVAL_WAIT_STEPS 120
!define REMOVAL_WAIT_STEP_MS 500

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "FileDescription" "${PRODUCT_NAME}"
VIAddVersionKey "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

Var ProgressFile
Var DesktopOption
Var StartMenuOption
Var Passive
Var UpdateRun
Var NoShortcuts
Var RunAfter
Var ArgsValue
Var PreviousMain
Var StartMenuFolder
Var TermsBox
Var TermsAccepted
Var ExistingKind        ; "" none, "nsis" this package's entry, "msi" an MSI-based installation
Var ExistingVersion
Var ExistingUninstaller ; the entry's uninstall command, or the MSI product code
Var ExistingProgram     ; the installed program file; its absence proves a removal
Var ExistingRemove      ; 1 when the installed one is removed before installing
Var ExistingRemoveRadio
Var ExistingKeepRadio

!define MUI_ICON "${__FILEDIR__}\installer.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}\modern-wizard.bmp"
!define MUI_STARTMENUPAGE_REGISTRY_ROOT "HKCU"
!define MUI_STARTMENUPAGE_REGISTRY_KEY "${FOLDER_KEY}"
!define MUI_STARTMENUPAGE_REGISTRY_VALUENAME "Start Menu Folder"
!define MUI_STARTMENUPAGE_DEFAULTFOLDER "${PRODUCT_KEY}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunInstalledProgram
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(DesktopShortcut)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION DesktopShortcutStep

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!define MUI_PAGE_CUSTOMFUNCTION_SHOW EnableNextButton
!insertmacro MUI_PAGE_WELCOME
Page custom TermsPage TermsPageLeave
Page custom ExistingPage ExistingPageLeave
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_STARTMENU Application $StartMenuFolder
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_FINISH

!ifdef MULTI_LANGUAGE
  !insertmacro MUI_LANGUAGE "English"
  !insertmacro MUI_LANGUAGE "TradChinese"
  !insertmacro MUI_LANGUAGE "Japanese"
  !insertmacro MUI_LANGUAGE "Korean"
  !insertmacro MUI_LANGUAGE "French"
  !insertmacro MUI_LANGUAGE "German"
  !insertmacro MUI_LANGUAGE "Spanish"
  !insertmacro MUI_LANGUAGE "PortugueseBR"
  !insertmacro MUI_LANGUAGE "Thai"
  !include /CHARSET=UTF8 "${__FILEDIR__}\languages\English.nsh"
  !include /CHARSET=UTF8 "${__FILEDIR__}\languages\TradChinese.nsh"
  !include /CHARSET=UTF8 "${__FILEDIR__}\languages\Japanese.nsh"
  !include /CHARSET=UTF8 "${__FILEDIR__}\languages\Korean.nsh"
  !include /CHARSET=UTF8 "${__FILEDIR__}\languages\French.nsh"
  !include /CHARSET=UTF8 "${__FILEDIR__}\languages\German.nsh"
  !include /CHARSET=UTF8 "${__FILEDIR__}\languages\Spanish.nsh"
  !include /CHARSET=UTF8 "${__FILEDIR__}\languages\PortugueseBR.nsh"
  !include /CHARSET=UTF8 "${__FILEDIR__}\languages\Thai.nsh"
!else
  !insertmacro MUI_LANGUAGE "SimpChinese"
  !include /CHARSET=UTF8 "${__FILEDIR__}\languages\SimpChinese.nsh"
!endif

; Replaces the progress file with one line ("45|resources" and CR LF).
!macro Progress LINE
  ${If} $ProgressFile != ""
    ClearErrors
    FileOpen $9 "$ProgressFile" w
    ${IfNot} ${Errors}
      FileWrite $9 "${LINE}$\r$\n"
      FileClose $9
    ${EndIf}
  ${EndIf}
!macroend

; Stops the install with exit code 73: nothing of the registry or shortcuts is written.
!macro ReplaceFailed
  SetErrorLevel 73
  Abort
!macroend

; Stops the install with exit code 2 when a registry value of the group just
; written was not: without them the program is not installed.
!macro StopUnlessRegistryWritten
  ${If} ${Errors}
    SetErrorLevel 2
    Abort
  ${EndIf}
!macroend

Function .onInit
  ${GetParameters} $R0
  StrCpy $Passive 0
  StrCpy $UpdateRun 0
  StrCpy $NoShortcuts 0
  StrCpy $RunAfter 0
  StrCpy $TermsAccepted 0
  ClearErrors
  ${GetOptions} $R0 "/P" $R1
  ${IfNot} ${Errors}
    StrCpy $Passive 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NS" $R1
  ${IfNot} ${Errors}
    StrCpy $NoShortcuts 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/UPDATE" $R1
  ${IfNot} ${Errors}
    StrCpy $UpdateRun 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/R" $R1
  ${IfNot} ${Errors}
    StrCpy $RunAfter 1
  ${EndIf}
  ${GetOptions} $R0 "/ARGS" $ArgsValue
  StrCpy $DesktopOption 1
  ClearErrors
  ${GetOptions} $R0 "/DESKTOPSHORTCUT=" $R1
  ${IfNot} ${Errors}
    StrCpy $DesktopOption $R1
  ${EndIf}
  StrCpy $StartMenuOption 1
  ClearErrors
  ${GetOptions} $R0 "/STARTMENUSHORTCUT=" $R1
  ${IfNot} ${Errors}
    StrCpy $StartMenuOption $R1
  ${EndIf}
  ${GetOptions} $R0 "/PROGRESSFILE=" $ProgressFile
  !insertmacro Progress "10|preparing"

!ifdef MULTI_LANGUAGE
  ${If} $Passive == 0
  ${AndIf} $UpdateRun == 0
  ${AndIfNot} ${Silent}
    ReadRegStr $R2 HKCU "${FOLDER_KEY}" "Installer Language"
    ${If} $R2 != ""
      StrCpy $LANGUAGE $R2
    ${Else}
      !insertmacro MUI_LANGDLL_DISPLAY
    ${EndIf}
  ${EndIf}
!endif

  SetShellVarContext current
  ${If} ${IsWow64}
    SetRegView 64
  ${EndIf}
  ${If} $INSTDIR == ""
    ReadRegStr $R3 HKCU "${FOLDER_KEY}" ""
    ${If} $R3 != ""
      StrCpy $INSTDIR $R3
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\${PRODUCT_KEY}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function SkipWhenPassive
  ${If} $Passive == 1
  ${OrIf} $UpdateRun == 1
    Abort
  ${EndIf}
FunctionEnd

; Back from the terms page leaves Next as that page had it.
Function EnableNextButton
  GetDlgItem $0 $HWNDPARENT 1
  EnableWindow $0 1
FunctionEnd

; ---- terms page: Next only while the box is ticked ---------------------------

Function TermsPage
  ${If} $Passive == 1
  ${OrIf} $UpdateRun == 1
  ${OrIf} ${Silent}
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(TermsTitle)" "$(TermsSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 24u "$(TermsAgree)"
  Pop $TermsBox
  ${If} $TermsAccepted == 1
    ${NSD_Check} $TermsBox
  ${EndIf}
  ${NSD_OnClick} $TermsBox TermsBoxClicked
  ${NSD_CreateLink} 0 32u 45% 12u "$(TermsLink)"
  Pop $1
  ${NSD_OnClick} $1 OpenTerms
  ${NSD_CreateLink} 50% 32u 45% 12u "$(PrivacyLink)"
  Pop $1
  ${NSD_OnClick} $1 OpenPrivacy
  Call UpdateTermsNext
  nsDialogs::Show
FunctionEnd

Function TermsBoxClicked
  Pop $0 ; the box
  Call UpdateTermsNext
FunctionEnd

Function UpdateTermsNext
  ${NSD_GetState} $TermsBox $TermsAccepted
  GetDlgItem $0 $HWNDPARENT 1
  EnableWindow $0 $TermsAccepted
FunctionEnd

Function TermsPageLeave
  ${NSD_GetState} $TermsBox $0
  ${If} $0 != ${BST_CHECKED}
    MessageBox MB_ICONEXCLAMATION "$(TermsRequired)"
    Abort
  ${EndIf}
FunctionEnd

Function OpenTerms
  Pop $0
  ExecShell "open" "${TERMS_HOST}/p/language_$(TermsLanguage)/terms_of_service.html"
FunctionEnd

Function OpenPrivacy
  Pop $0
  ExecShell "open" "${TERMS_HOST}/p/language_$(TermsLanguage)/privacy_policy.html"
FunctionEnd

; ---- existing-installation page ------------------------------------------------

; "$0" without its surrounding double quotes, into $0.
Function Unquote
  StrCpy $1 $0 1
  ${If} $1 == '"'
    StrCpy $0 $0 "" 1
    StrCpy $1 $0 1 -1
    ${If} $1 == '"'
      StrCpy $0 $0 -1
    ${EndIf}
  ${EndIf}
FunctionEnd

; A name inside the install folder, never a path, a drive or a pattern: the
; old program name read from the registry (Delete would expand * and ?).
; Takes the name on the stack, leaves 1 or 0 there.
Function IsPlainFileName
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $4 1
  ${If} $0 == ""
  ${OrIf} $0 == "."
  ${OrIf} $0 == ".."
    StrCpy $4 0
  ${EndIf}
  StrCpy $1 0
  ${Do}
    StrCpy $2 $0 1 $1
    ${IfThen} $2 == "" ${|} ${Break} ${|}
    StrCpy $3 0
    ${Do}
      StrCpy $5 '\/:*?"<>|' 1 $3
      ${IfThen} $5 == "" ${|} ${Break} ${|}
      ${If} $2 == $5
        StrCpy $4 0
      ${EndIf}
      IntOp $3 $3 + 1
    ${Loop}
    IntOp $1 $1 + 1
  ${Loop}
  StrCpy $0 $4
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Whether a name in the install folder is a file this install puts there: by
; its letters in any case, or by the file Windows opens for it (a name with
; trailing dots or blanks, a short 8.3 name). Takes the name on the stack,
; leaves 1 or 0 there.
Function IsInstalledFile
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $1 0
  ${If} $0 == "${MAIN_BINARY}"
  ${OrIf} $0 == "uninstall.exe"
    StrCpy $1 1
  ${EndIf}
  ClearErrors
  GetFullPathName /SHORT $2 "$INSTDIR\$0"
  ${IfNot} ${Errors}
    GetFullPathName /SHORT $3 "$INSTDIR\${MAIN_BINARY}"
    ${If} $2 == $3
      StrCpy $1 1
    ${EndIf}
    GetFullPathName /SHORT $3 "$INSTDIR\uninstall.exe"
    ${If} $2 == $3
      StrCpy $1 1
    ${EndIf}
  ${EndIf}
  StrCpy $0 $1
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; An MSI-based installation of the same product under ROOT's uninstall entries.
!macro FindMsiInstallation ROOT
  ${If} $ExistingKind == ""
    StrCpy $5 0
    ${Do}
      EnumRegKey $6 ${ROOT} "${UNINSTALL_ROOT}" $5
      ${IfThen} $6 == "" ${|} ${Break} ${|}
      ReadRegDWORD $7 ${ROOT} "${UNINSTALL_ROOT}\$6" "WindowsInstaller"
      ReadRegStr $8 ${ROOT} "${UNINSTALL_ROOT}\$6" "DisplayName"
      ReadRegStr $9 ${ROOT} "${UNINSTALL_ROOT}\$6" "Publisher"
      ${If} $7 = 1
      ${AndIf} $8 == "${PRODUCT_NAME}"
      ${AndIf} $9 == "${PUBLISHER}"
        StrCpy $ExistingKind "msi"
        StrCpy $ExistingUninstaller $6
        ReadRegStr $ExistingVersion ${ROOT} "${UNINSTALL_ROOT}\$6" "DisplayVersion"
        ReadRegStr $0 ${ROOT} "${UNINSTALL_ROOT}\$6" "InstallLocation"
        Call Unquote
        ${If} $0 != ""
          StrCpy $ExistingProgram "$0\${MAIN_BINARY}"
        ${EndIf}
        ${Break}
      ${EndIf}
      IntOp $5 $5 + 1
    ${Loop}
  ${EndIf}
!macroend

Function FindExistingInstallation
  StrCpy $ExistingKind ""
  StrCpy $ExistingProgram ""
  ReadRegStr $ExistingUninstaller HKCU "${UNINSTALL_KEY}" "UninstallString"
  ${If} $ExistingUninstaller != ""
    StrCpy $ExistingKind "nsis"
    ReadRegStr $ExistingVersion HKCU "${UNINSTALL_KEY}" "DisplayVersion"
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    Call Unquote
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "MainBinaryName"
    Push $1
    Call IsPlainFileName
    Pop $2
    ${If} $2 != 1
      StrCpy $1 "${MAIN_BINARY}"
    ${EndIf}
    ${If} $0 != ""
      StrCpy $ExistingProgram "$0\$1"
    ${EndIf}
  ${EndIf}
  !insertmacro FindMsiInstallation HKCU
  !insertmacro FindMsiInstallation HKLM
FunctionEnd

; Removes the installed version and waits until its program is gone: the
; registered uninstaller restarts itself from the temporary folder and returns
; at once. Leaves "ok" or "failed" on the stack.
Function RemoveExistingInstallation
  ${If} $ExistingKind == "msi"
    ExecWait '"$SYSDIR\msiexec.exe" /x $ExistingUninstaller /passive /norestart' $0
    ${If} $0 <> 0
    ${AndIf} $0 <> 3010
      Push "failed"
      Return
    ${EndIf}
  ${Else}
    ExecWait '$ExistingUninstaller /S' $0
  ${EndIf}
  ${If} $ExistingProgram != ""
    StrCpy $1 0
    ${DoWhile} ${FileExists} "$ExistingProgram"
      ${IfThen} $1 >= ${REMOVAL_WAIT_STEPS} ${|} ${Break} ${|}
      Sleep ${REMOVAL_WAIT_STEP_MS}
      IntOp $1 $1 + 1
    ${Loop}
    ${If} ${FileExists} "$ExistingProgram"
      Push "failed"
      Return
    ${EndIf}
  ${EndIf}
  Push "ok"
FunctionEnd

Function ExistingPage
  ${If} $UpdateRun == 1
  ${OrIf} ${Silent}
    Abort
  ${EndIf}
  Call FindExistingInstallation
  ${If} $ExistingKind == ""
    Abort
  ${EndIf}
  ; Passive runs decide without asking: this package installs over its own
  ; installation in place; an MSI-based one, which nothing here replaces, is
  ; removed first.
  ${If} $Passive == 1
    ${If} $ExistingKind == "msi"
      Call RemoveExistingInstallation
      Pop $0
      ${If} $0 != "ok"
        MessageBox MB_ICONSTOP "$(UnableToUninstall)" /SD IDOK
        SetErrorLevel 2
        Quit
      ${EndIf}
    ${EndIf}
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(ExistingTitle)" "$(ExistingSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${VersionCompare} "$ExistingVersion" "${VERSION}" $R0
  ${If} $R0 == 0
    StrCpy $1 "$(ExistingSame)"
  ${ElseIf} $R0 == 1
    StrCpy $1 "$(ExistingNewer)"
  ${Else}
    StrCpy $1 "$(ExistingOlder)"
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 36u $1
  Pop $0
  ${NSD_CreateRadioButton} 10u 44u 90% 12u "$(ExistingUninstall)"
  Pop $ExistingRemoveRadio
  ${NSD_CreateRadioButton} 10u 60u 90% 12u "$(ExistingKeep)"
  Pop $ExistingKeepRadio
  ; The first visit proposes removing another version and keeping this one.
  ${If} $ExistingRemove == ""
    StrCpy $ExistingRemove 1
    ${If} $R0 == 0
      StrCpy $ExistingRemove 0
    ${EndIf}
  ${EndIf}
  ${If} $ExistingRemove == 1
    ${NSD_Check} $ExistingRemoveRadio
  ${Else}
    ${NSD_Check} $ExistingKeepRadio
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ExistingPageLeave
  ${NSD_GetState} $ExistingRemoveRadio $ExistingRemove
  ${If} $ExistingRemove == ${BST_CHECKED}
    Call RemoveExistingInstallation
    Pop $0
    ${If} $0 != "ok"
      MessageBox MB_ICONSTOP "$(UnableToUninstall)"
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

; ---- shortcuts -------------------------------------------------------------------

; Sets the shortcut's AppUserModel ID through its property store.
Function SetAppUserModelId
  Pop $0 ; the shortcut's path
  System::Call "ole32::CoCreateInstance(g '{00021401-0000-0000-C000-000000000046}', p 0, i 1, g '{000214F9-0000-0000-C000-000000000046}', *p .r1) i .r2"
  ${If} $2 = 0
    System::Call "$1->0(g '{0000010B-0000-0000-C000-000000000046}', *p .r3)"
    System::Call "$3->5(w r0, i 2)"
    System::Call "$1->0(g '{886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}', *p .r4)"
    System::Call "*(&g16 '{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}', i 5) p .r5"
    System::Call "oleaut32::SysAllocString(w '${IDENTIFIER}') p .r6"
    System::Call "*(&i2 8, &i2 0, &i4 0, p r6, p 0) p .r7"
    System::Call "$4->6(p r5, p r7)"
    System::Call "$4->7()"
    System::Call "$3->6(p 0, i 1)"
    System::Call "oleaut32::SysFreeString(p r6)"
    System::Free $5
    System::Free $7
    System::Call "$4->2()"
    System::Call "$3->2()"
    System::Call "$1->2()"
  ${EndIf}
FunctionEnd

; The raw target path of the shortcut in $0, into $R8 (empty when unreadable).
Function ShortcutTarget
  StrCpy $R8 ""
  System::Call "ole32::CoCreateInstance(g '{00021401-0000-0000-C000-000000000046}', p 0, i 1, g '{000214F9-0000-0000-C000-000000000046}', *p .r1) i .r2"
  ${If} $2 = 0
    System::Call "$1->0(g '{0000010B-0000-0000-C000-000000000046}', *p .r3)"
    System::Call "$3->5(w r0, i 0)"
    System::Call "$1->3(w .R8, i ${NSIS_MAX_STRLEN}, p 0, i 4)"
    System::Call "$3->2()"
    System::Call "$1->2()"
  ${EndIf}
FunctionEnd

; Points the shortcut in $0 at the installed program and saves it in place, so
; that everything else it holds (its AppUserModel ID among it) stays; $R9
; becomes 1 when it was saved.
Function RepointShortcutTarget
  System::Call "ole32::CoCreateInstance(g '{00021401-0000-0000-C000-000000000046}', p 0, i 1, g '{000214F9-0000-0000-C000-000000000046}', *p .r1) i .r2"
  ${If} $2 = 0
    System::Call "$1->0(g '{0000010B-0000-0000-C000-000000000046}', *p .r3)"
    System::Call "$3->5(w r0, i 2) i .r4"
    ${If} $4 = 0
      System::Call "$1->20(w '$INSTDIR\${MAIN_BINARY}') i .r4"
      ${If} $4 = 0
        System::Call "$3->6(p 0, i 1) i .r4"
        ${If} $4 = 0
          StrCpy $R9 1
        ${EndIf}
      ${EndIf}
    ${EndIf}
    System::Call "$3->2()"
    System::Call "$1->2()"
  ${EndIf}
FunctionEnd

; Re-points an existing shortcut of the previous program; $R9 becomes 1 when it was.
!macro RepointShortcut LINK
  ${If} ${FileExists} "${LINK}"
    StrCpy $0 "${LINK}"
    Call ShortcutTarget
    ${If} $R8 == "$INSTDIR\$PreviousMain"
      StrCpy $0 "${LINK}"
      Call RepointShortcutTarget
    ${EndIf}
  ${EndIf}
!macroend

Function StartMenuShortcutStep
  ${If} $StartMenuOption != 1
    Return
  ${EndIf}
  StrCpy $R9 0
  !insertmacro RepointShortcut "$SMPROGRAMS\$StartMenuFolder\${PRODUCT_NAME}.lnk"
  !insertmacro RepointShortcut "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
  ${If} $R9 == 1
  ${OrIf} $NoShortcuts == 1
    Return
  ${EndIf}
  CreateDirectory "$SMPROGRAMS\$StartMenuFolder"
  CreateShortCut "$SMPROGRAMS\$StartMenuFolder\${PRODUCT_NAME}.lnk" "$INSTDIR\${MAIN_BINARY}"
  Push "$SMPROGRAMS\$StartMenuFolder\${PRODUCT_NAME}.lnk"
  Call SetAppUserModelId
FunctionEnd

Function DesktopShortcutStep
  ${If} $DesktopOption != 1
    Return
  ${EndIf}
  StrCpy $R9 0
  !insertmacro RepointShortcut "$DESKTOP\${PRODUCT_NAME}.lnk"
  ${If} $R9 == 1
  ${OrIf} $NoShortcuts == 1
    Return
  ${EndIf}
  CreateShortCut "$DESKTOP\${PRODUCT_NAME}.lnk" "$INSTDIR\${MAIN_BINARY}"
  Push "$DESKTOP\${PRODUCT_NAME}.lnk"
  Call SetAppUserModelId
FunctionEnd

Function RunInstalledProgram
  ExecShell "runas" "$INSTDIR\${MAIN_BINARY}"
FunctionEnd

; ---- install -----------------------------------------------------------------------

Section "Install"
  !insertmacro Progress "15|preparing"

  !insertmacro Progress "20|runtime"
  ${If} ${RunningX64}
    ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\${WEBVIEW_CLIENT}" "pv"
  ${Else}
    ReadRegStr $0 HKLM "SOFTWARE\Microsoft\EdgeUpdate\Clients\${WEBVIEW_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
    ReadRegStr $0 HKCU "SOFTWARE\Microsoft\EdgeUpdate\Clients\${WEBVIEW_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${AndIf} $UpdateRun == 0
    Delete "$TEMP\MicrosoftEdgeWebview2Setup.exe"
    NSISdl::download "https://go.microsoft.com/fwlink/p/?LinkId=2124703" "$TEMP\MicrosoftEdgeWebview2Setup.exe"
    Pop $1
    StrCpy $2 1
    ${If} $1 == "success"
      ExecWait '"$TEMP\MicrosoftEdgeWebview2Setup.exe" /silent /install' $2
    ${EndIf}
    ${If} $2 != 0
      MessageBox MB_ICONSTOP "$(WebViewFailed)" /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${EndIf}

  !insertmacro Progress "30|main-binary"
  CreateDirectory "$INSTDIR"
  SetOutPath "$INSTDIR"
  ; The new program is written aside, the old one moved aside, the new one
  ; renamed in; the old one comes back when that fails.
  ClearErrors
  GetTempFileName $3 "$INSTDIR"
  ${If} ${Errors}
    !insertmacro ReplaceFailed
  ${EndIf}
  File "/oname=$3" "${PAYLOAD_DIR}\${MAIN_BINARY}"
  ${If} ${Errors}
    Delete $3
    !insertmacro ReplaceFailed
  ${EndIf}
  StrCpy $4 ""
  ${If} ${FileExists} "$INSTDIR\${MAIN_BINARY}"
    GetTempFileName $4 "$INSTDIR"
    Delete $4
    Rename "$INSTDIR\${MAIN_BINARY}" $4
    ${If} ${Errors}
      Delete $3
      !insertmacro ReplaceFailed
    ${EndIf}
  ${EndIf}
  Rename $3 "$INSTDIR\${MAIN_BINARY}"
  ${If} ${Errors}
    ${If} $4 != ""
      Rename $4 "$INSTDIR\${MAIN_BINARY}"
    ${EndIf}
    Delete $3
    !insertmacro ReplaceFailed
  ${EndIf}
  ${If} $4 != ""
    Delete $4
  ${EndIf}
  ClearErrors
  SetOverwrite try
  File "${PAYLOAD_DIR}\uninstall.exe"
  SetOverwrite on
  ${If} ${Errors}
    !insertmacro ReplaceFailed
  ${EndIf}
  !insertmacro Progress "45|resources"
  !insertmacro Progress "70|registering"

  ClearErrors
  WriteRegStr HKCU "${SCHEME_KEY}" "URL Protocol" ""
  WriteRegStr HKCU "${SCHEME_KEY}" "" "URL:${IDENTIFIER} protocol"
  WriteRegStr HKCU "${SCHEME_KEY}\DefaultIcon" "" '"$INSTDIR\${MAIN_BINARY}",0'
  WriteRegStr HKCU "${SCHEME_KEY}\shell\open\command" "" '"$INSTDIR\${MAIN_BINARY}" "%1"'
  !insertmacro StopUnlessRegistryWritten
  !insertmacro Progress "84|finishing"

  ClearErrors
  WriteRegStr HKCU "${FOLDER_KEY}" "" "$INSTDIR"
  !insertmacro StopUnlessRegistryWritten
  ; The previous program name is deleted only when it names a file of the
  ; folder that this install did not just put there; any other value leaves
  ; the folder and the shortcuts alone.
  ReadRegStr $PreviousMain HKCU "${UNINSTALL_KEY}" "MainBinaryName"
  StrCpy $5 0
  ${If} $PreviousMain != ""
    Push $PreviousMain
    Call IsPlainFileName
    Pop $5
  ${EndIf}
  ${If} $5 == 1
    Push $PreviousMain
    Call IsInstalledFile
    Pop $6
    ${If} $6 == 1
      StrCpy $5 0
    ${EndIf}
  ${EndIf}
  ${If} $5 == 1
    Delete "$INSTDIR\$PreviousMain"
  ${Else}
    StrCpy $PreviousMain "${MAIN_BINARY}"
  ${EndIf}
  ${GetSize} "$INSTDIR" "/M=uninstall.exe /S=0K /G=0" $5 $6 $7
  IntOp $5 $5 + ${ESTIMATED_REST_KIB}
  ClearErrors
  WriteRegStr HKCU "${UNINSTALL_KEY}" "MainBinaryName" "${MAIN_BINARY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${MAIN_BINARY}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" '"$INSTDIR"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $5
  !insertmacro StopUnlessRegistryWritten

  ${If} $StartMenuFolder == ""
    StrCpy $StartMenuFolder "${PRODUCT_KEY}"
  ${EndIf}
  ${If} $UpdateRun == 0
    StrCpy $8 $StartMenuFolder 1
    ${If} $8 != ">"
      Call StartMenuShortcutStep
    ${EndIf}
    ${If} $Passive == 1
    ${OrIf} ${Silent}
      Call DesktopShortcutStep
    ${EndIf}
  ${EndIf}
  !insertmacro Progress "95|shortcuts"
  ${If} $Passive == 1
    SetAutoClose true
  ${EndIf}
SectionEnd

Function .onInstSuccess
  ${If} $UpdateRun == 1
    StrCpy $StartMenuFolder "${PRODUCT_KEY}"
    Call StartMenuShortcutStep
    Call DesktopShortcutStep
  ${EndIf}
  ${If} $RunAfter == 1
    ${If} $Passive == 1
    ${OrIf} ${Silent}
      ExecShell "runas" "$INSTDIR\${MAIN_BINARY}" "$ArgsValue" SW_SHOWNORMAL
    ${EndIf}
  ${EndIf}
!ifdef MULTI_LANGUAGE
  ${IfNot} ${Silent}
  ${AndIf} $Passive == 0
    WriteRegStr HKCU "${FOLDER_KEY}" "Installer Language" $LANGUAGE
  ${EndIf}
!endif
FunctionEnd
