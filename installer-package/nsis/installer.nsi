; The Windows form of the silent installer package (NSIS 3, Unicode, solid
; LZMA). Built with:
;   makensis -DPAYLOAD_DIR=<folder with NoluMoxle.exe and uninstall.exe>
;            -DVERSION=1.0.4 -DOUTFILE=<file> installer.nsi
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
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
!ifndef PRODUCT_KEY
  !define PRODUCT_KEY "NoluMoxleGlobal"
!endif
!ifndef IDENTIFIER
  !define IDENTIFIER "com.fendral.nolumoxle.global"
!endif
!define PRODUCT_NAME "Nolu Moxle"
!define MAIN_BINARY "NoluMoxle.exe"
!define FOLDER_KEY "Software\fendral\${PRODUCT_KEY}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_KEY}"
!define SCHEME_KEY "Software\Classes\nolu-buddy"
!define WEBVIEW_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define ESTIMATED_REST_KIB 76300
!define TERMS_HOST "https://www.fendral.com"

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

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${NSISDIR}\Contrib\Graphics\Wizard\win.bmp"
!define MUI_STARTMENUPAGE_REGISTRY_ROOT "HKCU"
!define MUI_STARTMENUPAGE_REGISTRY_KEY "${FOLDER_KEY}"
!define MUI_STARTMENUPAGE_REGISTRY_VALUENAME "Start Menu Folder"
!define MUI_STARTMENUPAGE_DEFAULTFOLDER "${PRODUCT_KEY}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunInstalledProgram
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Create desktop shortcut"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION DesktopShortcutStep

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_WELCOME
Page custom TermsPage TermsPageLeave
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_STARTMENU Application $StartMenuFolder
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "Korean"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "PortugueseBR"
!insertmacro MUI_LANGUAGE "Thai"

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

Function .onInit
  ${GetParameters} $R0
  StrCpy $Passive 0
  StrCpy $UpdateRun 0
  StrCpy $NoShortcuts 0
  StrCpy $RunAfter 0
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

Function TermsPage
  ${If} $Passive == 1
  ${OrIf} $UpdateRun == 1
  ${OrIf} ${Silent}
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Terms of Service" "Please agree to the terms to continue."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 12u "I have read and agree to the Terms of Service and Privacy Policy"
  Pop $TermsBox
  ${NSD_CreateLink} 0 20u 45% 12u "Terms of Service"
  Pop $1
  ${NSD_OnClick} $1 OpenTerms
  ${NSD_CreateLink} 50% 20u 45% 12u "Privacy Policy"
  Pop $1
  ${NSD_OnClick} $1 OpenPrivacy
  nsDialogs::Show
FunctionEnd

Function TermsPageLeave
  ${NSD_GetState} $TermsBox $0
  ${If} $0 != ${BST_CHECKED}
    MessageBox MB_ICONEXCLAMATION "Please agree to the Terms of Service and Privacy Policy to continue."
    Abort
  ${EndIf}
FunctionEnd

Function LanguageCode
  StrCpy $0 "en"
  ${Select} $LANGUAGE
    ${Case} 1028
      StrCpy $0 "zh-Hant"
    ${Case} 1041
      StrCpy $0 "ja"
    ${Case} 1042
      StrCpy $0 "ko"
    ${Case} 1036
      StrCpy $0 "fr"
    ${Case} 1031
      StrCpy $0 "de"
    ${Case} 1034
      StrCpy $0 "es"
    ${Case} 1046
      StrCpy $0 "pt-BR"
    ${Case} 1054
      StrCpy $0 "th"
  ${EndSelect}
FunctionEnd

Function OpenTerms
  Call LanguageCode
  ExecShell "open" "${TERMS_HOST}/p/language_$0/terms_of_service.html"
FunctionEnd

Function OpenPrivacy
  Call LanguageCode
  ExecShell "open" "${TERMS_HOST}/p/language_$0/privacy_policy.html"
FunctionEnd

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

; Re-points an existing shortcut of the previous program; $R9 becomes 1 when it was.
!macro RepointShortcut LINK
  ${If} ${FileExists} "${LINK}"
    StrCpy $0 "${LINK}"
    Call ShortcutTarget
    ${If} $R8 == "$INSTDIR\$PreviousMain"
      CreateShortCut "${LINK}" "$INSTDIR\${MAIN_BINARY}"
      StrCpy $R9 1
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
      MessageBox MB_ICONSTOP "Failed to install WebView2! The app can't run without it. Try restarting the installer." /SD IDOK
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

  WriteRegStr HKCU "${SCHEME_KEY}" "URL Protocol" ""
  WriteRegStr HKCU "${SCHEME_KEY}" "" "URL:${IDENTIFIER} protocol"
  WriteRegStr HKCU "${SCHEME_KEY}\DefaultIcon" "" '"$INSTDIR\${MAIN_BINARY}",0'
  WriteRegStr HKCU "${SCHEME_KEY}\shell\open\command" "" '"$INSTDIR\${MAIN_BINARY}" "%1"'
  !insertmacro Progress "84|finishing"

  WriteRegStr HKCU "${FOLDER_KEY}" "" "$INSTDIR"
  ReadRegStr $PreviousMain HKCU "${UNINSTALL_KEY}" "MainBinaryName"
  ${If} $PreviousMain == ""
    StrCpy $PreviousMain "${MAIN_BINARY}"
  ${ElseIf} $PreviousMain != "${MAIN_BINARY}"
    Delete "$INSTDIR\$PreviousMain"
  ${EndIf}
  WriteRegStr HKCU "${UNINSTALL_KEY}" "MainBinaryName" "${MAIN_BINARY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${MAIN_BINARY}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "fendral"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" '"$INSTDIR"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/M=uninstall.exe /S=0K /G=0" $5 $6 $7
  IntOp $5 $5 + ${ESTIMATED_REST_KIB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $5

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
  ${IfNot} ${Silent}
  ${AndIf} $Passive == 0
    WriteRegStr HKCU "${FOLDER_KEY}" "Installer Language" $LANGUAGE
  ${EndIf}
FunctionEnd
