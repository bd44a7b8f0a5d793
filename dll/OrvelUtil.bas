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
#End If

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
