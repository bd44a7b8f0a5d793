// OrvelUtil.cs: OrvelUtil.dll for C# (7.3 and later) on .NET Framework 4.x
// and .NET 6 and later. Add this file to the project; VB.NET uses it as an
// assembly of its own (a class library holding this file) or takes its
// declarations over.
//
// Two layers:
//   OrvelUtilNative  every function of OrvelUtil.h under its C name, in the
//                    header's argument order (OrvelUtil.h documents each);
//   OrvelUtil        strings (Windows-1252, as the suite's), bool, TryParse-
//                    style TextToInt, and OrvelUtilException where the DLL
//                    gives ORVELUTIL_ERROR_ARGUMENT or ORVELUTIL_ERROR_FAILED.
//
// A text argument goes to the DLL in the ANSI code page (Windows-1252 for the
// suite's users): a character that it has not is refused with an
// ArgumentException, never turned into another. OrvelUtil.dll goes beside the
// program, of the program's architecture: build it for x86 or x64, not AnyCPU.
using System;
using System.Runtime.ExceptionServices;
using System.Runtime.InteropServices;

namespace Orvel
{
    /// <summary>The C functions of OrvelUtil.dll, as OrvelUtil.h declares them.</summary>
    public static class OrvelUtilNative
    {
        public const string Dll = "OrvelUtil.dll";

        /// <summary>The version this file was written for; OrvelUtil_Version() gives the DLL's.</summary>
        public const string ORVELUTIL_VERSION = "1.4.1";
        public const int ORVELUTIL_VERSION_NUMBER = 1004001; // major * 1000000 + minor * 1000 + patch
        public const int ORVELUTIL_ERROR_ARGUMENT = -1;
        public const int ORVELUTIL_ERROR_FAILED = -2;
        /// <summary>A buffer of this size holds any value read from a setup file, with its zero byte.</summary>
        public const int ORVELUTIL_VALUE_SIZE = 4096;

        // What OrvelUtil_CheckSetupFile() found, as the exit codes of "INI_Fil check".
        public const int ORVELUTIL_CHECK_OK = 0;         // every value is read as written (notes allowed)
        public const int ORVELUTIL_CHECK_MISSING = 2;    // there is no such file
        public const int ORVELUTIL_CHECK_MISREAD = 3;    // something is read otherwise than the file says
        public const int ORVELUTIL_CHECK_UNREADABLE = 5; // the suite's programs cannot read the file at all

        // How much a finding matters, from least to most.
        public const int ORVELUTIL_FINDING_NOTE = 0;
        public const int ORVELUTIL_FINDING_MISREAD = 1;
        public const int ORVELUTIL_FINDING_UNREADABLE = 2;
        public const int ORVELUTIL_FINDING_MISSING = 3;

        // What a finding is about (OrvelUtil.h says each); a later version may add others.
        public const int ORVELUTIL_KIND_MISSING = 0;
        public const int ORVELUTIL_KIND_FOLDER = 1;
        public const int ORVELUTIL_KIND_HELD_OPEN = 2;
        public const int ORVELUTIL_KIND_ACCESS_DENIED = 3;
        public const int ORVELUTIL_KIND_PATH_TOO_LONG = 4;
        public const int ORVELUTIL_KIND_READ_FAILED = 5;
        public const int ORVELUTIL_KIND_EMPTY = 6;
        public const int ORVELUTIL_KIND_UTF16_BIG_ENDIAN = 7;
        public const int ORVELUTIL_KIND_OTHER_BYTE_ORDER_MARK = 8;
        public const int ORVELUTIL_KIND_UTF8_LETTERS = 9;
        public const int ORVELUTIL_KIND_UTF8_MARK_SECTION = 10;
        public const int ORVELUTIL_KIND_LOST_LETTERS = 11;
        public const int ORVELUTIL_KIND_NOT_IN_WINDOWS1252 = 12;
        public const int ORVELUTIL_KIND_REPEATED_KEY = 13;
        public const int ORVELUTIL_KIND_REPEATED_SECTION = 14;
        public const int ORVELUTIL_KIND_KEY_OUTSIDE_SECTION = 15;
        public const int ORVELUTIL_KIND_VALUE_CUT = 16;
        public const int ORVELUTIL_KIND_FORINST_NOT_INTEGER = 17;
        public const int ORVELUTIL_KIND_TESTMODUS_NOT_BOOLEAN = 18;

        /// <summary>Caption and text point to zero-terminated Windows-1252 texts.
        /// Keep the delegate alive (in a field) for as long as the DLL holds it.</summary>
        [UnmanagedFunctionPointer(CallingConvention.StdCall)]
        public delegate void OrvelUtil_NoticeCallback(IntPtr context, IntPtr caption, IntPtr text);

        /// <summary>One finding; text, written and read point to zero-terminated Windows-1252
        /// texts, valid during the call. Keep the delegate alive until the call returns.</summary>
        [UnmanagedFunctionPointer(CallingConvention.StdCall)]
        public delegate void OrvelUtil_FindingCallback(IntPtr context, int line, int severity, int kind,
                                                       IntPtr text, IntPtr written, IntPtr read);

        const CallingConvention Call = CallingConvention.StdCall;

        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_Version();
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_LoadSuiteSettings();
        [DllImport(Dll, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OrvelUtil_SetProgramPath(string path);
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_AktivIniFil(byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_ToolsIniFil(byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_ExeKatalog(byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_DataKatalog(byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_SysExt(byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_Firma(byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_TestModus();
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_ForInst();
        [DllImport(Dll, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OrvelUtil_ReadProfileString(string path, string section, string key, string fallback,
                                                             byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OrvelUtil_ReadSetupString(string section, string key, string fallback, int visual,
                                                           byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OrvelUtil_ReadSetupUpper(string section, string key, string fallback, int visual,
                                                          byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OrvelUtil_ReadSetupBool(string section, string key, int fallback);
        [DllImport(Dll, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OrvelUtil_ReadSetupInt(string section, string key, int fallback);
        [DllImport(Dll, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OrvelUtil_WriteSetupString(string section, string key, string value);
        [DllImport(Dll, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OrvelUtil_TextToInt(string text, out int value);
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_CharToVisual(int b, byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OrvelUtil_ParseVisualToken(string token, out byte b);
        /// <summary>text: the bytes to decode, zero bytes included; buffer may be text itself.</summary>
        [DllImport(Dll, CallingConvention = Call)]
        public static extern int OrvelUtil_DecodeVisual(byte[] text, int length, byte[] buffer, int size);
        [DllImport(Dll, CallingConvention = Call)]
        public static extern void OrvelUtil_SetNoticeCallback(OrvelUtil_NoticeCallback callback, IntPtr context);
        [DllImport(Dll, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OrvelUtil_CheckSetupFile(string path, OrvelUtil_FindingCallback callback, IntPtr context);
    }

    /// <summary>One finding of OrvelUtil.CheckSetupFile().</summary>
    public sealed class SetupFinding
    {
        /// <summary>From 1; 0 for the file as a whole.</summary>
        public int Line { get; internal set; }
        /// <summary>An ORVELUTIL_FINDING_ number.</summary>
        public int Severity { get; internal set; }
        /// <summary>An ORVELUTIL_KIND_ number.</summary>
        public int Kind { get; internal set; }
        /// <summary>One line in Norwegian for the user: what the suite reads, and what to do.</summary>
        public string Text { get; internal set; }
        /// <summary>What the file says there.</summary>
        public string Written { get; internal set; }
        /// <summary>What the suite's programs read there instead.</summary>
        public string Read { get; internal set; }
    }

    /// <summary>ORVELUTIL_ERROR_ARGUMENT or ORVELUTIL_ERROR_FAILED from the DLL (Code), or another DLL version.</summary>
    public class OrvelUtilException : Exception
    {
        public OrvelUtilException(string message, int code) : base(message) { Code = code; }
        public int Code { get; private set; }
    }

    /// <summary>Util for C#: every text in Windows-1252, whole, however long.</summary>
    public static class OrvelUtil
    {
        /// <summary>Whether the DLL that is loaded is the version this file was written for.</summary>
        public static bool DllVersionMatches()
        {
            return OrvelUtilNative.OrvelUtil_Version() == OrvelUtilNative.ORVELUTIL_VERSION_NUMBER;
        }

        /// <summary>OrvelUtilException naming both versions unless DllVersionMatches().</summary>
        public static void CheckDllVersion()
        {
            int found = OrvelUtilNative.OrvelUtil_Version();
            if (found != OrvelUtilNative.ORVELUTIL_VERSION_NUMBER)
                throw new OrvelUtilException(string.Format("OrvelUtil.dll is version {0}.{1}.{2}; this program was built for {3}",
                    found / 1000000, found / 1000 % 1000, found % 1000, OrvelUtilNative.ORVELUTIL_VERSION), 0);
        }

        public static void LoadSuiteSettings() { Check(OrvelUtilNative.OrvelUtil_LoadSuiteSettings(), "OrvelUtil_LoadSuiteSettings"); }

        /// <summary>For a program hosted by another ("dotnet app.dll"), before any other call:
        /// SetProgramPath(typeof(Program).Assembly.Location). True when taken, false when the
        /// start-up had already run.</summary>
        public static bool SetProgramPath(string path)
        {
            return Check(OrvelUtilNative.OrvelUtil_SetProgramPath(path), "OrvelUtil_SetProgramPath") == 1;
        }

        public static string AktivIniFil() { return Text(OrvelUtilNative.OrvelUtil_AktivIniFil, "OrvelUtil_AktivIniFil"); }
        public static string ToolsIniFil() { return Text(OrvelUtilNative.OrvelUtil_ToolsIniFil, "OrvelUtil_ToolsIniFil"); }
        public static string ExeKatalog() { return Text(OrvelUtilNative.OrvelUtil_ExeKatalog, "OrvelUtil_ExeKatalog"); }
        public static string DataKatalog() { return Text(OrvelUtilNative.OrvelUtil_DataKatalog, "OrvelUtil_DataKatalog"); }
        public static string SysExt() { return Text(OrvelUtilNative.OrvelUtil_SysExt, "OrvelUtil_SysExt"); }
        public static string Firma() { return Text(OrvelUtilNative.OrvelUtil_Firma, "OrvelUtil_Firma"); }
        public static bool TestModus() { return OrvelUtilNative.OrvelUtil_TestModus() != 0; }
        public static int ForInst() { return OrvelUtilNative.OrvelUtil_ForInst(); }

        public static string ReadProfileString(string path, string section, string key, string fallback)
        {
            return Text((b, n) => OrvelUtilNative.OrvelUtil_ReadProfileString(path, section, key, fallback, b, n),
                        "OrvelUtil_ReadProfileString");
        }

        /// <summary>With visual the value is decoded and may hold '\0' characters: they stay.</summary>
        public static string ReadSetupString(string section, string key, string fallback, bool visual = false)
        {
            return Text((b, n) => OrvelUtilNative.OrvelUtil_ReadSetupString(section, key, fallback, visual ? 1 : 0, b, n),
                        "OrvelUtil_ReadSetupString");
        }

        public static string ReadSetupUpper(string section, string key, string fallback, bool visual = false)
        {
            return Text((b, n) => OrvelUtilNative.OrvelUtil_ReadSetupUpper(section, key, fallback, visual ? 1 : 0, b, n),
                        "OrvelUtil_ReadSetupUpper");
        }

        public static bool ReadSetupBool(string section, string key, bool fallback)
        {
            return OrvelUtilNative.OrvelUtil_ReadSetupBool(section, key, fallback ? 1 : 0) != 0;
        }

        public static int ReadSetupInt(string section, string key, int fallback)
        {
            return OrvelUtilNative.OrvelUtil_ReadSetupInt(section, key, fallback);
        }

        /// <summary>True when stored; false when the write failed (a read-only file, a missing folder).</summary>
        public static bool WriteSetupString(string section, string key, string value)
        {
            return OrvelUtilNative.OrvelUtil_WriteSetupString(section, key, value) == 1;
        }

        /// <summary>As int.TryParse, in the setup files' number syntax; value is 0 when false.</summary>
        public static bool TextToInt(string text, out int value)
        {
            int number;
            bool ok = OrvelUtilNative.OrvelUtil_TextToInt(text, out number) == 1;
            value = ok ? number : 0;
            return ok;
        }

        public static string CharToVisual(int b)
        {
            return Text((buffer, n) => OrvelUtilNative.OrvelUtil_CharToVisual(b, buffer, n), "OrvelUtil_CharToVisual");
        }

        public static bool ParseVisualToken(string token, out byte b)
        {
            byte parsed;
            bool ok = OrvelUtilNative.OrvelUtil_ParseVisualToken(token, out parsed) == 1;
            b = ok ? parsed : (byte)0;
            return ok;
        }

        /// <summary>Decodes the whole text ('\0' included) into a text that keeps its '\0' characters.</summary>
        public static string DecodeVisual(string text)
        {
            byte[] bytes = Windows1252.GetBytes(text ?? "");
            // Never longer than the text, plus the zero byte.
            byte[] buffer = new byte[bytes.Length + 1];
            int whole = Check(OrvelUtilNative.OrvelUtil_DecodeVisual(bytes, bytes.Length, buffer, buffer.Length),
                              "OrvelUtil_DecodeVisual");
            ThrowPending();
            return Windows1252.GetString(buffer, whole);
        }

        /// <summary>From now on the notices go to handler(caption, text) instead of a box, on
        /// the thread that raised them; null brings the box back. An exception of the handler
        /// is thrown again by the call that gave the notice, once the DLL has returned.</summary>
        public static void SetNoticeHandler(Action<string, string> handler)
        {
            lock (noticeLock)
            {
                // Kept in a static field: the DLL holds only a pointer to it.
                OrvelUtilNative.OrvelUtil_NoticeCallback callback = null;
                if (handler != null)
                {
                    callback = (context, caption, text) =>
                    {
                        try
                        {
                            handler(Windows1252.GetString(caption), Windows1252.GetString(text));
                        }
                        catch (Exception e)
                        {
                            // It must not unwind through the DLL.
                            if (pending == null)
                                pending = ExceptionDispatchInfo.Capture(e);
                        }
                    };
                    handlers = new NoticeHandlers(callback, handlers);
                }
                OrvelUtilNative.OrvelUtil_SetNoticeCallback(callback, IntPtr.Zero);
            }
        }

        /// <summary>Checks the setup file at path (null or "": the active setup file) and gives each
        /// finding, in the order of their lines, to handler (which may be null). Gives an
        /// ORVELUTIL_CHECK_ number. An exception of the handler ends the findings and is thrown
        /// again once the DLL has returned.</summary>
        public static int CheckSetupFile(string path, Action<SetupFinding> handler = null)
        {
            ExceptionDispatchInfo thrown = null;
            // A local delegate: the DLL calls it during this call only.
            OrvelUtilNative.OrvelUtil_FindingCallback callback = null;
            if (handler != null)
            {
                callback = (context, line, severity, kind, text, written, read) =>
                {
                    if (thrown != null)
                        return;
                    try
                    {
                        handler(new SetupFinding
                        {
                            Line = line, Severity = severity, Kind = kind, Text = Windows1252.GetString(text),
                            Written = Windows1252.GetString(written), Read = Windows1252.GetString(read)
                        });
                    }
                    catch (Exception e)
                    {
                        // It must not unwind through the DLL.
                        thrown = ExceptionDispatchInfo.Capture(e);
                    }
                };
            }
            int result = OrvelUtilNative.OrvelUtil_CheckSetupFile(path, callback, IntPtr.Zero);
            GC.KeepAlive(callback);
            if (thrown != null)
                thrown.Throw();
            return Check(result, "OrvelUtil_CheckSetupFile");
        }

        // Every callback ever set stays alive: a notice under way on another
        // thread may still reach an earlier one.
        sealed class NoticeHandlers
        {
            public NoticeHandlers(OrvelUtilNative.OrvelUtil_NoticeCallback callback, NoticeHandlers next)
            {
                Callback = callback;
                Next = next;
            }
            public readonly OrvelUtilNative.OrvelUtil_NoticeCallback Callback;
            public readonly NoticeHandlers Next;
        }

        static readonly object noticeLock = new object();
        static NoticeHandlers handlers;
        [ThreadStatic] static ExceptionDispatchInfo pending;

        static void ThrowPending()
        {
            ExceptionDispatchInfo e = pending;
            if (e != null)
            {
                pending = null;
                e.Throw();
            }
        }

        static int Check(int result, string name)
        {
            if (result == OrvelUtilNative.ORVELUTIL_ERROR_ARGUMENT)
                throw new OrvelUtilException(name + ": an argument was refused (ORVELUTIL_ERROR_ARGUMENT)", result);
            if (result == OrvelUtilNative.ORVELUTIL_ERROR_FAILED)
                throw new OrvelUtilException(name + ": OrvelUtil.dll could not do the work (ORVELUTIL_ERROR_FAILED)", result);
            return result;
        }

        // The length rule: read again, larger, while the text was cut. The first
        // buffer holds any value of a setup file, so that a reader runs once: a
        // second read of a visual value would show its notice twice.
        static string Text(Func<byte[], int, int> call, string name)
        {
            byte[] buffer = new byte[OrvelUtilNative.ORVELUTIL_VALUE_SIZE];
            while (true)
            {
                int whole = Check(call(buffer, buffer.Length), name);
                ThrowPending();
                if (whole < buffer.Length)
                    return Windows1252.GetString(buffer, whole);
                buffer = new byte[whole + 1];
            }
        }
    }

    /// <summary>Windows-1252 without code-page providers (which .NET 6 needs registered):
    /// Latin-1 but for 0x80 to 0x9F.</summary>
    static class Windows1252
    {
        static readonly string High =
            "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F" +
            "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";

        public static string GetString(byte[] bytes, int count)
        {
            char[] chars = new char[count];
            for (int i = 0; i < count; i++)
            {
                byte b = bytes[i];
                chars[i] = b >= 0x80 && b < 0xA0 ? High[b - 0x80] : (char)b;
            }
            return new string(chars);
        }

        public static string GetString(IntPtr text)
        {
            if (text == IntPtr.Zero)
                return "";
            int count = 0;
            while (Marshal.ReadByte(text, count) != 0)
                count++;
            byte[] bytes = new byte[count];
            Marshal.Copy(text, bytes, 0, count);
            return GetString(bytes, count);
        }

        /// <summary>ArgumentException for a character that Windows-1252 has not.</summary>
        public static byte[] GetBytes(string text)
        {
            byte[] bytes = new byte[text.Length];
            for (int i = 0; i < text.Length; i++)
            {
                char c = text[i];
                int at = High.IndexOf(c);
                if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
                    bytes[i] = (byte)c;
                else if (at >= 0)
                    bytes[i] = (byte)(0x80 + at);
                else
                    throw new ArgumentException(string.Format("U+{0:X4} is not in Windows-1252", (int)c), "text");
            }
            return bytes;
        }
    }
}
