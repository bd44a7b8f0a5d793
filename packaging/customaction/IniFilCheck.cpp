// IniFilCheck.dll: the custom action that checks an INIFIL given to the
// installer, in native code, so that the package needs no script engine (a
// school's security policy or antivirus may block JScript and VBScript).
//
// It runs without a C runtime and imports msi.dll and kernel32.dll alone:
// Windows Installer loads it from the package's Binary table into its custom
// action server, where nothing of ours is installed.

#include "IniFilCheck.h"

#include <windows.h>

#include <msiquery.h>

namespace {

// Both private (not all upper case), so no command line sets them: what the
// run was given (the wxs sets it before AppSearch reads the stored value),
// and what the error actions after this one read.
constexpr wchar_t GivenProperty[] = L"IniFilGiven";
constexpr wchar_t FaultProperty[] = L"IniFilFault";

// A buffer from the process heap, freed on every way out.
class HeapText {
 public:
  explicit HeapText(SIZE_T units)
      : text_(static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, units * sizeof(wchar_t)))) {}
  ~HeapText() {
    if (text_ != nullptr) {
      HeapFree(GetProcessHeap(), 0, text_);
    }
  }
  HeapText(const HeapText&) = delete;
  HeapText& operator=(const HeapText&) = delete;
  wchar_t* get() const { return text_; }

 private:
  wchar_t* text_;
};

// The given value's fault, or false where it cannot be read.
bool ReadFault(MSIHANDLE install, IniFilProperty::Fault& fault) {
  // The size first: the value may be far longer than any fixed buffer.
  wchar_t none[1] = L"";
  DWORD length = 0;
  UINT status = MsiGetPropertyW(install, GivenProperty, none, &length);
  if (status == ERROR_SUCCESS) {  // empty: not given
    fault = IniFilProperty::Fault::None;
    return true;
  }
  if (status != ERROR_MORE_DATA || length == MAXDWORD) {
    return false;
  }
  DWORD size = length + 1;
  HeapText value(size);
  if (value.get() == nullptr ||
      MsiGetPropertyW(install, GivenProperty, value.get(), &size) != ERROR_SUCCESS) {
    return false;
  }
  fault = IniFilProperty::FaultOf(std::wstring_view(value.get(), size));
  return true;
}

}  // namespace

// The entry that the CustomAction table names; exported undecorated (x64 has
// one calling convention). A value it cannot read or a property it cannot
// set fails the run with 1603: an unchecked value must never be written.
extern "C" __declspec(dllexport) UINT __stdcall IniFilCheck(MSIHANDLE install) {
  IniFilProperty::Fault fault;
  if (!ReadFault(install, fault)) {
    return ERROR_INSTALL_FAILURE;
  }
  wchar_t text[8] = {};
  const char* ascii = IniFilProperty::FaultText(fault);
  for (int i = 0; i < 7 && ascii[i] != '\0'; ++i) {
    text[i] = static_cast<wchar_t>(ascii[i]);
  }
  return MsiSetPropertyW(install, FaultProperty, text) == ERROR_SUCCESS ? ERROR_SUCCESS
                                                                        : ERROR_INSTALL_FAILURE;
}

// No C runtime to start or end.
extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
