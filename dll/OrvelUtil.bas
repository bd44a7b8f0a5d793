Attribute VB_Name = "OrvelUtil"
' OrvelUtil.bas: OrvelUtil.dll for VB6 and VBA (Office 2010 and later, 32- and
' 64-bit Office: #If VBA7 below). Import the module into the project.
' VB.NET: use OrvelUtil.cs, built as a class library, or take its declarations.
'
' Two layers:
'   the Declares: every function of OrvelUtil.h under its C name, in the
'     header's argument order (OrvelUtil.h documents each), Long for int;
'   the helpers below them: Strings through the length rule, Boolean.
'
' The DLL must be of Office's architecture (32-bit Office: the win32 kit,
' 64-bit Office: the win64 kit) and must be found: VBA runs in EXCEL.EXE, so
' load it from the workbook's folder first (OrvelUtilLoad below), and name the
' program with OrvelUtil_SetProgramPath before any other call, or the suite
' takes Excel for the program (its name and folder).
Option Explicit

Public Const ORVELUTIL_VERSION_STRING As String = "1.4.1" ' the header's ORVELUTIL_VERSION
Public Const ORVELUTIL_VERSION_NUMBER As Long = 1004001
Public Const ORVELUTIL_ERROR_ARGUMENT As Long = -1
Public Const ORVELUTIL_ERROR_FAILED As Long = -2
Public Const ORVELUTIL_VALUE_SIZE As Long = 4096

' What OrvelUtil_CheckSetupFile found, as the exit codes of "INI_Fil check".
Public Const ORVELUTIL_CHECK_OK As Long = 0 ' every value is read as written (notes allowed)
Public Const ORVELUTIL_CHECK_MISSING As Long = 2 ' there is no such file
Public Const ORVELUTIL_CHECK_MISREAD As Long = 3 ' something is read otherwise than the file says
Public Const ORVELUTIL_CHECK_UNREADABLE As Long = 5 ' the suite's programs cannot read the file at all
' How much a finding matters, from least to most.
Public Const ORVELUTIL_FINDING_NOTE As Long = 0
Public Const ORVELUTIL_FINDING_MISREAD As Long = 1
Public Const ORVELUTIL_FINDING_UNREADABLE As Long = 2
Public Const ORVELUTIL_FINDING_MISSING As Long = 3
' What a finding is about (OrvelUtil.h says each); a later version may add others.
Public Const ORVELUTIL_KIND_MISSING As Long = 0
Public Const ORVELUTIL_KIND_FOLDER As Long = 1
Public Const ORVELUTIL_KIND_HELD_OPEN As Long = 2
Public Const ORVELUTIL_KIND_ACCESS_DENIED As Long = 3
Public Const ORVELUTIL_KIND_PATH_TOO_LONG As Long = 4
Public Const ORVELUTIL_KIND_READ_FAILED As Long = 5
Public Const ORVELUTIL_KIND_EMPTY As Long = 6
Public Const ORVELUTIL_KIND_UTF16_BIG_ENDIAN As Long = 7
Public Const ORVELUTIL_KIND_OTHER_BYTE_ORDER_MARK As Long = 8
Public Const ORVELUTIL_KIND_UTF8_LETTERS As Long = 9
Public Const ORVELUTIL_KIND_UTF8_MARK_SECTION As Long = 10
Public Const ORVELUTIL_KIND_LOST_LETTERS As Long = 11
Public Const ORVELUTIL_KIND_NOT_IN_WINDOWS1252 As Long = 12
Public Const ORVELUTIL_KIND_REPEATED_KEY As Long = 13
Public Const ORVELUTIL_KIND_REPEATED_SECTION As Long = 14
Public Const ORVELUTIL_KIND_KEY_OUTSIDE_SECTION As Long = 15
Public Const ORVELUTIL_KIND_VALUE_CUT As Long = 16
Public Const ORVELUTIL_KIND_FORINST_NOT_INTEGER As Long = 17
Public Const ORVELUTIL_KIND_TESTMODUS_NOT_BOOLEAN As Long = 18

#If VBA7 Then
Private Declare PtrSafe Function LoadLibraryA Lib "kernel32" (ByVal FileName As String) As LongPtr

Public Declare PtrSafe Function OrvelUtil_Version Lib "OrvelUtil.dll" () As Long
Public Declare PtrSafe Function OrvelUtil_LoadSuiteSettings Lib "OrvelUtil.dll" () As Long
Public Declare PtrSafe Function OrvelUtil_SetProgramPath Lib "OrvelUtil.dll" (ByVal Path As String) As Long
Public Declare PtrSafe Function OrvelUtil_AktivIniFil Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare PtrSafe Function OrvelUtil_ToolsIniFil Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare PtrSafe Function OrvelUtil_ExeKatalog Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare PtrSafe Function OrvelUtil_DataKatalog Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare PtrSafe Function OrvelUtil_SysExt Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare PtrSafe Function OrvelUtil_Firma Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare PtrSafe Function OrvelUtil_TestModus Lib "OrvelUtil.dll" () As Long
Public Declare PtrSafe Function OrvelUtil_ForInst Lib "OrvelUtil.dll" () As Long
Public Declare PtrSafe Function OrvelUtil_ReadProfileString Lib "OrvelUtil.dll" (ByVal Path As String, _
    ByVal Section As String, ByVal Key As String, ByVal Fallback As String, ByVal Buffer As String, _
    ByVal Size As Long) As Long
Public Declare PtrSafe Function OrvelUtil_ReadSetupString Lib "OrvelUtil.dll" (ByVal Section As String, _
    ByVal Key As String, ByVal Fallback As String, ByVal Visual As Long, ByVal Buffer As String, _
    ByVal Size As Long) As Long
Public Declare PtrSafe Function OrvelUtil_ReadSetupUpper Lib "OrvelUtil.dll" (ByVal Section As String, _
    ByVal Key As String, ByVal Fallback As String, ByVal Visual As Long, ByVal Buffer As String, _
    ByVal Size As Long) As Long
Public Declare PtrSafe Function OrvelUtil_ReadSetupBool Lib "OrvelUtil.dll" (ByVal Section As String, _
    ByVal Key As String, ByVal Fallback As Long) As Long
Public Declare PtrSafe Function OrvelUtil_ReadSetupInt Lib "OrvelUtil.dll" (ByVal Section As String, _
    ByVal Key As String, ByVal Fallback As Long) As Long
Public Declare PtrSafe Function OrvelUtil_WriteSetupString Lib "OrvelUtil.dll" (ByVal Section As String, _
    ByVal Key As String, ByVal Value As String) As Long
Public Declare PtrSafe Function OrvelUtil_TextToInt Lib "OrvelUtil.dll" (ByVal Text As String, Value As Long) As Long
Public Declare PtrSafe Function OrvelUtil_CharToVisual Lib "OrvelUtil.dll" (ByVal B As Long, ByVal Buffer As String, _
    ByVal Size As Long) As Long
Public Declare PtrSafe Function OrvelUtil_ParseVisualToken Lib "OrvelUtil.dll" (ByVal Token As String, B As Byte) As Long
Public Declare PtrSafe Function OrvelUtil_DecodeVisual Lib "OrvelUtil.dll" (ByVal Text As String, ByVal Length As Long, _
    ByVal Buffer As String, ByVal Size As Long) As Long
' Callback: AddressOf a Public Sub of a standard module,
'   Sub OnNotice(ByVal Context As LongPtr, ByVal Caption As LongPtr, ByVal Text As LongPtr)
' (the texts are pointers to zero-terminated ANSI texts).
Public Declare PtrSafe Sub OrvelUtil_SetNoticeCallback Lib "OrvelUtil.dll" (ByVal Callback As LongPtr, _
    ByVal Context As LongPtr)
' Callback: AddressOf a Public Sub of a standard module (0: the result alone),
'   Sub OnFinding(ByVal Context As LongPtr, ByVal LineNumber As Long, ByVal Severity As Long, ByVal Kind As Long, _
'                 ByVal Text As LongPtr, ByVal Written As LongPtr, ByVal ReadAs As LongPtr)
' (TextAt below gives each text as a String).
Public Declare PtrSafe Function OrvelUtil_CheckSetupFile Lib "OrvelUtil.dll" (ByVal Path As String, _
    ByVal Callback As LongPtr, ByVal Context As LongPtr) As Long
Private Declare PtrSafe Function lstrlenA Lib "kernel32" (ByVal Text As LongPtr) As Long
Private Declare PtrSafe Sub CopyText Lib "kernel32" Alias "RtlMoveMemory" (ByVal Destination As String, _
    ByVal Source As LongPtr, ByVal Length As LongPtr)
#Else
Private Declare Function LoadLibraryA Lib "kernel32" (ByVal FileName As String) As Long

Public Declare Function OrvelUtil_Version Lib "OrvelUtil.dll" () As Long
Public Declare Function OrvelUtil_LoadSuiteSettings Lib "OrvelUtil.dll" () As Long
Public Declare Function OrvelUtil_SetProgramPath Lib "OrvelUtil.dll" (ByVal Path As String) As Long
Public Declare Function OrvelUtil_AktivIniFil Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare Function OrvelUtil_ToolsIniFil Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare Function OrvelUtil_ExeKatalog Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare Function OrvelUtil_DataKatalog Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare Function OrvelUtil_SysExt Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare Function OrvelUtil_Firma Lib "OrvelUtil.dll" (ByVal Buffer As String, ByVal Size As Long) As Long
Public Declare Function OrvelUtil_TestModus Lib "OrvelUtil.dll" () As Long
Public Declare Function OrvelUtil_ForInst Lib "OrvelUtil.dll" () As Long
Public Declare Function OrvelUtil_ReadProfileString Lib "OrvelUtil.dll" (ByVal Path As String, _
    ByVal Section As String, ByVal Key As String, ByVal Fallback As String, ByVal Buffer As String, _
    ByVal Size As Long) As Long
Public Declare Function OrvelUtil_ReadSetupString Lib "OrvelUtil.dll" (ByVal Section As String, _
    ByVal Key As String, ByVal Fallback As String, ByVal Visual As Long, ByVal Buffer As String, _
    ByVal Size As Long) As Long
Public Declare Function OrvelUtil_ReadSetupUpper Lib "OrvelUtil.dll" (ByVal Section As String, _
    ByVal Key As String, ByVal Fallback As String, ByVal Visual As Long, ByVal Buffer As String, _
    ByVal Size As Long) As Long
Public Declare Function OrvelUtil_ReadSetupBool Lib "OrvelUtil.dll" (ByVal Section As String, _
    ByVal Key As String, ByVal Fallback As Long) As Long
Public Declare Function OrvelUtil_ReadSetupInt Lib "OrvelUtil.dll" (ByVal Section As String, _
    ByVal Key As String, ByVal Fallback As Long) As Long
Public Declare Function OrvelUtil_WriteSetupString Lib "OrvelUtil.dll" (ByVal Section As String, _
    ByVal Key As String, ByVal Value As String) As Long
Public Declare Function OrvelUtil_TextToInt Lib "OrvelUtil.dll" (ByVal Text As String, Value As Long) As Long
Public Declare Function OrvelUtil_CharToVisual Lib "OrvelUtil.dll" (ByVal B As Long, ByVal Buffer As String, _
    ByVal Size As Long) As Long
Public Declare Function OrvelUtil_ParseVisualToken Lib "OrvelUtil.dll" (ByVal Token As String, B As Byte) As Long
Public Declare Function OrvelUtil_DecodeVisual Lib "OrvelUtil.dll" (ByVal Text As String, ByVal Length As Long, _
    ByVal Buffer As String, ByVal Size As Long) As Long
' Callback: AddressOf a Public Sub of a standard module,
'   Sub OnNotice(ByVal Context As Long, ByVal Caption As Long, ByVal Text As Long)
Public Declare Sub OrvelUtil_SetNoticeCallback Lib "OrvelUtil.dll" (ByVal Callback As Long, ByVal Context As Long)
' Callback: AddressOf a Public Sub of a standard module (0: the result alone),
'   Sub OnFinding(ByVal Context As Long, ByVal LineNumber As Long, ByVal Severity As Long, ByVal Kind As Long, _
'                 ByVal Text As Long, ByVal Written As Long, ByVal ReadAs As Long)
Public Declare Function OrvelUtil_CheckSetupFile Lib "OrvelUtil.dll" (ByVal Path As String, _
    ByVal Callback As Long, ByVal Context As Long) As Long
Private Declare Function lstrlenA Lib "kernel32" (ByVal Text As Long) As Long
Private Declare Sub CopyText Lib "kernel32" Alias "RtlMoveMemory" (ByVal Destination As String, _
    ByVal Source As Long, ByVal Length As Long)
#End If

' The zero-terminated ANSI text at Pointer (a callback's Text, Written,
' ReadAs, Caption), as a String.
#If VBA7 Then
Public Function TextAt(ByVal Pointer As LongPtr) As String
#Else
Public Function TextAt(ByVal Pointer As Long) As String
#End If
    Dim Length As Long, Buffer As String
    If Pointer = 0 Then Exit Function
    Length = lstrlenA(Pointer)
    If Length = 0 Then Exit Function
    Buffer = String$(Length, vbNullChar)
    CopyText Buffer, Pointer, Length
    TextAt = Buffer
End Function

' Loads OrvelUtil.dll from Folder (ThisWorkbook.Path in VBA, App.Path in VB6)
' so that the Declares find it; True when loaded.
Public Function OrvelUtilLoad(ByVal Folder As String) As Boolean
    OrvelUtilLoad = LoadLibraryA(Folder & "\OrvelUtil.dll") <> 0
End Function

Private Sub CheckResult(ByVal Result As Long, ByVal Name As String)
    If Result = ORVELUTIL_ERROR_ARGUMENT Then Err.Raise vbObjectError + 1, Name, Name & ": an argument was refused"
    If Result = ORVELUTIL_ERROR_FAILED Then Err.Raise vbObjectError + 2, Name, Name & ": OrvelUtil.dll could not do the work"
End Sub

' The text that the DLL gave: its result N is the text's length in bytes.
Private Function Whole(ByVal Buffer As String, ByVal N As Long) As String
    Whole = Left$(Buffer, N)
End Function

Public Function DllVersionMatches() As Boolean
    DllVersionMatches = (OrvelUtil_Version() = ORVELUTIL_VERSION_NUMBER)
End Function

' True when taken, False when the start-up had already run.
Public Function SetProgramPath(ByVal Path As String) As Boolean
    Dim N As Long
    N = OrvelUtil_SetProgramPath(Path)
    CheckResult N, "OrvelUtil_SetProgramPath"
    SetProgramPath = (N = 1)
End Function

' The result of the check of the setup file at Path ("": the active setup
' file), an ORVELUTIL_CHECK_ number; Callback as OrvelUtil_CheckSetupFile
' takes it (AddressOf OnFinding, or 0 for the result alone).
#If VBA7 Then
Public Function CheckSetupFile(ByVal Path As String, Optional ByVal Callback As LongPtr = 0, _
                               Optional ByVal Context As LongPtr = 0) As Long
#Else
Public Function CheckSetupFile(ByVal Path As String, Optional ByVal Callback As Long = 0, _
                               Optional ByVal Context As Long = 0) As Long
#End If
    Dim N As Long
    N = OrvelUtil_CheckSetupFile(Path, Callback, Context)
    CheckResult N, "OrvelUtil_CheckSetupFile"
    CheckSetupFile = N
End Function

' The settings: one call of the DLL's function for the setting Name.
Private Function CallSetting(ByVal Name As String, ByRef Buffer As String) As Long
    Select Case Name
        Case "AktivIniFil": CallSetting = OrvelUtil_AktivIniFil(Buffer, Len(Buffer))
        Case "ToolsIniFil": CallSetting = OrvelUtil_ToolsIniFil(Buffer, Len(Buffer))
        Case "ExeKatalog": CallSetting = OrvelUtil_ExeKatalog(Buffer, Len(Buffer))
        Case "DataKatalog": CallSetting = OrvelUtil_DataKatalog(Buffer, Len(Buffer))
        Case "SysExt": CallSetting = OrvelUtil_SysExt(Buffer, Len(Buffer))
        Case "Firma": CallSetting = OrvelUtil_Firma(Buffer, Len(Buffer))
    End Select
End Function

' A setting as a String: a text cut at Size - 1 bytes is read again, whole.
Private Function Setting(ByVal Name As String) As String
    Dim Buffer As String, N As Long
    Buffer = String$(260, vbNullChar)
    N = CallSetting(Name, Buffer)
    CheckResult N, "OrvelUtil_" & Name
    If N >= Len(Buffer) Then Buffer = String$(N + 1, vbNullChar): N = CallSetting(Name, Buffer)
    Setting = Whole(Buffer, N)
End Function

Public Function AktivIniFil() As String
    AktivIniFil = Setting("AktivIniFil")
End Function

Public Function ToolsIniFil() As String
    ToolsIniFil = Setting("ToolsIniFil")
End Function

Public Function ExeKatalog() As String
    ExeKatalog = Setting("ExeKatalog")
End Function

Public Function DataKatalog() As String
    DataKatalog = Setting("DataKatalog")
End Function

Public Function SysExt() As String
    SysExt = Setting("SysExt")
End Function

Public Function Firma() As String
    Firma = Setting("Firma")
End Function

' A value of the setup file: ORVELUTIL_VALUE_SIZE bytes hold any, so one call
' (a second read of a visual value would show its notice twice). Only a
' default of more than 4095 bytes, given back unread, is read again.
' With Visual the decoded value may hold vbNullChar: it stays.
Public Function ReadSetupString(ByVal Section As String, ByVal Key As String, ByVal Fallback As String, _
                                Optional ByVal Visual As Boolean = False) As String
    Dim Buffer As String, N As Long
    Buffer = String$(ORVELUTIL_VALUE_SIZE, vbNullChar)
    N = OrvelUtil_ReadSetupString(Section, Key, Fallback, IIf(Visual, 1, 0), Buffer, Len(Buffer))
    CheckResult N, "OrvelUtil_ReadSetupString"
    If N >= Len(Buffer) Then
        Buffer = String$(N + 1, vbNullChar)
        N = OrvelUtil_ReadSetupString(Section, Key, Fallback, IIf(Visual, 1, 0), Buffer, Len(Buffer))
    End If
    ReadSetupString = Whole(Buffer, N)
End Function

' As ReadSetupString, then upper-cased in the ANSI code page.
Public Function ReadSetupUpper(ByVal Section As String, ByVal Key As String, ByVal Fallback As String, _
                               Optional ByVal Visual As Boolean = False) As String
    Dim Buffer As String, N As Long
    Buffer = String$(ORVELUTIL_VALUE_SIZE, vbNullChar)
    N = OrvelUtil_ReadSetupUpper(Section, Key, Fallback, IIf(Visual, 1, 0), Buffer, Len(Buffer))
    CheckResult N, "OrvelUtil_ReadSetupUpper"
    If N >= Len(Buffer) Then
        Buffer = String$(N + 1, vbNullChar)
        N = OrvelUtil_ReadSetupUpper(Section, Key, Fallback, IIf(Visual, 1, 0), Buffer, Len(Buffer))
    End If
    ReadSetupUpper = Whole(Buffer, N)
End Function

Public Function ReadProfileString(ByVal Path As String, ByVal Section As String, ByVal Key As String, _
                                  ByVal Fallback As String) As String
    Dim Buffer As String, N As Long
    Buffer = String$(ORVELUTIL_VALUE_SIZE, vbNullChar)
    N = OrvelUtil_ReadProfileString(Path, Section, Key, Fallback, Buffer, Len(Buffer))
    CheckResult N, "OrvelUtil_ReadProfileString"
    If N >= Len(Buffer) Then
        Buffer = String$(N + 1, vbNullChar)
        N = OrvelUtil_ReadProfileString(Path, Section, Key, Fallback, Buffer, Len(Buffer))
    End If
    ReadProfileString = Whole(Buffer, N)
End Function

' True and Value set when Text is a number of the setup files' syntax
' ($FF, -17, X1F); False with Value unchanged otherwise.
Public Function TextToInt(ByVal Text As String, ByRef Value As Long) As Boolean
    TextToInt = (OrvelUtil_TextToInt(Text, Value) = 1)
End Function

' Long, not Boolean: VB's True is -1, the DLL gives 1. Test it with <> 0.
Public Function ReadSetupBool(ByVal Section As String, ByVal Key As String, ByVal Fallback As Boolean) As Long
    ReadSetupBool = OrvelUtil_ReadSetupBool(Section, Key, IIf(Fallback, 1, 0))
End Function

Public Function WriteSetupString(ByVal Section As String, ByVal Key As String, ByVal Value As String) As Boolean
    WriteSetupString = (OrvelUtil_WriteSetupString(Section, Key, Value) = 1)
End Function

' The visual text decoded whole; vbNullChar in it (Text and result) stays.
Public Function DecodeVisual(ByVal Text As String) As String
    Dim Buffer As String, N As Long
    Buffer = String$(Len(Text) + 1, vbNullChar)
    N = OrvelUtil_DecodeVisual(Text, Len(Text), Buffer, Len(Buffer))
    CheckResult N, "OrvelUtil_DecodeVisual"
    DecodeVisual = Whole(Buffer, N)
End Function
