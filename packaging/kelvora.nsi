; Kelvora's installer. makensis -DVERSION=1.2.3 -DVERSION_QUAD=1.2.3.0 -DSTAGE=<folder with the
; program's files> -DICON=<kelvora.ico> -DWIZARD=<164x314 bmp> -DHEADER=<150x57 bmp>
; -DLICENCE_PAGE=<text of the licence page> -DOUTFILE=<setup.exe> kelvora.nsi
; It speaks German on a German Windows and English elsewhere, chosen from the system's language
; without asking.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvora"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define PUBLISHER "The Kelvora developers"

Name "Kelvora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Kelvora"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Kelvora ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "Kelvora"
VIAddVersionKey /LANG=0 "FileDescription" "Kelvora ${VERSION} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER}"

; Each page names itself in the title bar with a blank after the program's caption; every page
; sets the caption alone again when it shows.
!define MUI_PAGE_CUSTOMFUNCTION_SHOW SetCaption
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_SHOW SetCaption
!insertmacro MUI_PAGE_LICENSE "${LICENCE_PAGE}"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW SetCaption
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_SHOW SetCaption
!insertmacro MUI_PAGE_INSTFILES
; The finish page says where Kelvora shows itself, and starts it (checked) through the shell.
!define MUI_FINISHPAGE_TEXT "$(KelvoraFinishText)"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(KelvoraStart)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartKelvora
!define MUI_PAGE_CUSTOMFUNCTION_SHOW SetCaption
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.SetCaption
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.SetCaption
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one for systems that speak neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

LangString KelvoraCaption ${LANG_ENGLISH} "Kelvora ${VERSION} Setup"
LangString KelvoraCaption ${LANG_GERMAN} "Kelvora ${VERSION} Installation"
LangString KelvoraUninstallCaption ${LANG_ENGLISH} "Kelvora ${VERSION} Uninstall"
LangString KelvoraUninstallCaption ${LANG_GERMAN} "Kelvora ${VERSION} Deinstallation"
LangString KelvoraStart ${LANG_ENGLISH} "Start Kelvora"
LangString KelvoraStart ${LANG_GERMAN} "Kelvora starten"
LangString KelvoraFinishText ${LANG_ENGLISH} "Kelvora has been installed.$\r$\n$\r$\nIt has no window of its own: it lives as an icon in the notification area of the taskbar, beside the clock. A right-click on the icon opens its menu; Print copies the whole screen."
LangString KelvoraFinishText ${LANG_GERMAN} "Kelvora wurde installiert.$\r$\n$\r$\nEs hat kein eigenes Fenster: Es wohnt als Symbol im Infobereich der Taskleiste, neben der Uhr. Ein Rechtsklick auf das Symbol öffnet sein Menü, die Druck-Taste kopiert den ganzen Bildschirm."
Caption "$(KelvoraCaption)"
UninstallCaption "$(KelvoraUninstallCaption)"

LangString KelvoraRunning ${LANG_ENGLISH} "Kelvora is running.$\r$\n$\r$\nPlease end it first (right-click its icon in the notification area, then $\"Beenden$\"), then click Retry."
LangString KelvoraRunning ${LANG_GERMAN} "Kelvora läuft gerade.$\r$\n$\r$\nBitte beenden Sie es zuerst (Rechtsklick auf sein Symbol im Infobereich, dann $\"Beenden$\") und klicken Sie dann auf Wiederholen."

; Kelvora holds this mutex while it runs; only opened, never created, so that the check cannot
; keep Kelvora itself from starting. A silent run answers Cancel and ends with exit code 2.
!macro RefuseWhileKelvoraRuns
    retry:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "KLVSingleInstanceChecker") p .r0'
    ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(KelvoraRunning)" /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        Quit
    ${EndIf}
!macroend

Function .onInit
    !insertmacro RefuseWhileKelvoraRuns
FunctionEnd

Function un.onInit
    !insertmacro RefuseWhileKelvoraRuns
FunctionEnd

; The installer runs elevated, and a program it starts itself would too (with other rights than the
; user's own, out of reach of a second start of normal rights); the shell starts it as the user.
Function StartKelvora
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\kelvora.exe"'
FunctionEnd

Function SetCaption
    SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(KelvoraCaption)"
FunctionEnd

Function un.SetCaption
    SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(KelvoraUninstallCaption)"
FunctionEnd

Section "Kelvora"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}/kelvora.exe"
    File "${STAGE}/FreeImage.dll"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/license-freeimage.txt"
    File "${STAGE}/readme.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Kelvora.lnk" "$INSTDIR\kelvora.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kelvora"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvora.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: klv.ini and klv_portable (the user's) keep the folder.
Section "Uninstall"
    SetShellVarContext all
    Delete "$INSTDIR\kelvora.exe"
    Delete "$INSTDIR\FreeImage.dll"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\license-freeimage.txt"
    Delete "$INSTDIR\readme.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Kelvora.lnk"
    ; The autostart value goes only when it starts this copy; one naming another program stays.
    ReadRegStr $0 HKCU "${RUN_KEY}" "Kelvora"
    ${If} $0 == '"$INSTDIR\kelvora.exe"'
    ${OrIf} $0 == "$INSTDIR\kelvora.exe"
        DeleteRegValue HKCU "${RUN_KEY}" "Kelvora"
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
