; dovrelin-setup.exe: installs the screen saver and makes it the chosen one.
; For the user who runs it by default, without administrator rights, in
; %LOCALAPPDATA%\Programs\Dovrelin; for everyone (/AllUsers, or the choice on
; its first page, which asks for administrator rights) in the system folder,
; where Screen Saver Settings lists the savers of all users. /S installs and
; uninstalls silently. The platform/win32 build runs
;   makensis -DVERSION=1.0.0 -DSAVER=dovrelin.scr -DICON=dovrelin.ico -DOUTFILE=dovrelin-setup.exe dovrelin.nsi
; The Start menu's entry "Dovrelin screen saver" makes it the screen saver
; again and opens the Screen Saver Settings (dovrelin.scr /install): they
; list the savers of the system folder and the chosen one only, so a saver
; installed for one user drops out of the list once another is chosen.
; The uninstaller first ends every copy of the saver that runs in the
; session, full screen or preview, then takes away all that the installer
; put there and the saver's settings, and gives back the screen saver chosen
; before, while Dovrelin is still the chosen one; the user's own quotation
; files stay. Given -DSIGN=COMMAND, makensis signs the uninstaller and the
; installer with it (COMMAND FILE signs FILE in place: sign.sh).
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include nsDialogs.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dovrelin"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SETTINGS_KEY "Software\Dovrelin"
!define SHORTCUT "$SMPROGRAMS\Dovrelin screen saver.lnk"
; Set, every copy of the saver in the session ends (platform/host/win32/screen.cpp).
!define END_EVENT "Local\Dovrelin.EndEveryCopy"

!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"'
  !finalize '"${SIGN}" "%1"'
!endif

Name "Dovrelin"
OutFile "${OUTFILE}"
BrandingText "Dovrelin ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Dovrelin"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Dovrelin screen saver setup"
VIAddVersionKey "CompanyName" "the Dovrelin developers"
VIAddVersionKey "LegalCopyright" "${U+00A9} 2026 the Dovrelin developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

Var AllUsers ; 1: for everyone
Var Saver    ; where the saver goes
Var JustMe   ; the choices on the first page
Var Everyone
Var Ending   ; the event that ends every copy of the saver

Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Dovrelin is your screen saver"
!define MUI_FINISHPAGE_TEXT "Windows shows it when the computer has been idle for the time the Screen Saver Settings give. Its Settings button there sets the speed and your own quotations."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_RUN_TEXT "Open the Screen Saver Settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenSaverSettings
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Where the files go, for the user or for everyone.
!macro UseMode
  ${If} $AllUsers == 1
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\Dovrelin"
    StrCpy $Saver "$SYSDIR\dovrelin.scr"
  ${Else}
    SetShellVarContext current
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Dovrelin"
    StrCpy $Saver "$INSTDIR\dovrelin.scr"
  ${EndIf}
!macroend

; Everyone's install writes to the system folder: an elevated administrator's
; alone. Said in one line, exit code 2.
!macro NeedAdministrator
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    IfSilent +2
      MessageBox MB_ICONSTOP "Installing Dovrelin for everyone needs administrator rights."
    SetErrorLevel 2
    Quit
  ${EndIf}
!macroend

; Windows reads the screen saver's setting again.
!macro SettingsChanged
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:${DESKTOP_KEY}" /TIMEOUT=1000
!macroend

; Ends every copy of the saver that runs in the session and waits for the
; file to be free: $Ending is left holding the event that keeps new copies
; from starting until it is closed (CloseEnding). A copy that does not end (one of
; another user's, of a saver for everyone) is asked about, or, when silent,
; its file goes at the next restart.
!macro EndEveryCopy un
  Function ${un}EndEveryCopy
    System::Call 'kernel32::CreateEventW(p 0, i 1, i 0, w "${END_EVENT}") p .s'
    Pop $Ending
    System::Call 'kernel32::SetEvent(p $Ending)'
    StrCpy $1 0
    ${Do}
      ${IfNot} ${FileExists} $Saver
        ${Break}
      ${EndIf}
      ClearErrors
      Delete $Saver
      ${IfNot} ${Errors}
        ${Break}
      ${EndIf}
      IntOp $1 $1 + 1
      ${If} $1 >= 50
        StrCpy $1 0
        ${If} ${Silent}
        ${OrIfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Dovrelin is still running and its file cannot be removed.$\r$\nClose the Screen Saver Settings, then choose Retry; Cancel removes it when Windows restarts." IDRETRY`
          Delete /REBOOTOK $Saver
          ${Break}
        ${EndIf}
      ${EndIf}
      Sleep 200
    ${Loop}
  FunctionEnd
!macroend
!insertmacro EndEveryCopy ""
!insertmacro EndEveryCopy "un."

!macro CloseEnding
  System::Call 'kernel32::CloseHandle(p $Ending)'
!macroend

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    !insertmacro NeedAdministrator
  ${EndIf}
  !insertmacro UseMode
FunctionEnd

Function ModePage
  ; An installer started for everyone has been asked already.
  ${If} $AllUsers == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Install Dovrelin" "For you alone, or for everyone who uses this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 10u 100% 12u "&Just for me (no administrator rights needed)"
  Pop $JustMe
  ${NSD_CreateRadioButton} 0 30u 100% 12u "For &everyone on this computer (needs administrator rights)"
  Pop $Everyone
  ${NSD_Check} $JustMe
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $Everyone $0
  ${If} $0 == ${BST_CHECKED}
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
      ; This copy runs without the rights; an elevated one installs.
      ExecShellWait "runas" "$EXEPATH" "/AllUsers"
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
  ${EndIf}
  !insertmacro UseMode
FunctionEnd

Function OpenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

Section
  ${If} $AllUsers == 1
    SetOutPath "$SYSDIR"
  ${Else}
    SetOutPath "$INSTDIR"
  ${EndIf}
  ; A copy installed before may be running.
  Call EndEveryCopy
  File "/oname=dovrelin.scr" "${SAVER}"
  !insertmacro CloseEnding
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$Saver" "/install" "$Saver" 0 SW_SHOWNORMAL "" \
    "Makes Dovrelin your screen saver again and opens the Screen Saver Settings"

  ; The screen saver chosen before, kept to give back; unless it is this one,
  ; installed again.
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} ${Errors}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "HadScreenSaver" 0
  ${ElseIf} $0 != $Saver
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "HadScreenSaver" 1
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "ScreenSaverBefore" $0
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $Saver
  !insertmacro SettingsChanged

  ; The entry of Apps and Features.
  StrCpy $1 ""
  ${If} $AllUsers == 1
    StrCpy $1 " /AllUsers"
  ${EndIf}
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Dovrelin screen saver"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$Saver,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "the Dovrelin developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"$1'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe"$1 /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
  ${If} $AllUsers == 1
    ${GetSize} "$SYSDIR" "/M=dovrelin.scr /S=0K /G=0" $3 $4 $5
    IntOp $2 $2 + $3
  ${EndIf}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $2
SectionEnd

Function un.onInit
  ; Installed for everyone when the machine's entry names this folder.
  ClearErrors
  ${GetParameters} $R0
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers == 1
    !insertmacro NeedAdministrator
    SetShellVarContext all
    StrCpy $Saver "$SYSDIR\dovrelin.scr"
  ${Else}
    SetShellVarContext current
    StrCpy $Saver "$INSTDIR\dovrelin.scr"
  ${EndIf}
FunctionEnd

Section Uninstall
  Call un.EndEveryCopy
  ; The screen saver chosen before, while Dovrelin is still the chosen one.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == $Saver
    ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "HadScreenSaver"
    ${If} $1 == 1
      ReadRegStr $2 SHCTX "${UNINSTALL_KEY}" "ScreenSaverBefore"
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $2
    ${Else}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
    !insertmacro SettingsChanged
  ${EndIf}

  Delete "${SHORTCUT}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} $AllUsers != 1
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"

  ; The saver's settings and the font files that copies ended from outside
  ; left; the quotation files in %APPDATA%\Dovrelin are the user's.
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  SetShellVarContext current
  RMDir /r "$LOCALAPPDATA\Dovrelin"
  !insertmacro CloseEnding

  ; Windows runs this uninstaller from a copy of it in %TEMP%, which cannot
  ; take itself away: a hidden command does, once the copy has ended.
  ${GetFileName} $EXEDIR $0
  StrCpy $0 $0 4
  ${If} $0 == "~nsu"
    SetOutPath "$TEMP" ; where the command runs, out of the folder it takes away
    ExecShell "" "$SYSDIR\cmd.exe" '/c for /l %i in (1,1,30) do @(ping -n 2 127.0.0.1 >nul & rd /s /q "$EXEDIR" 2>nul & if not exist "$EXEDIR" exit)' SW_HIDE
  ${EndIf}
SectionEnd
