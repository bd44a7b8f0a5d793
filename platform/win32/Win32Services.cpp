// The platform services over the Windows API. Status codes become results
// here, once; no Windows type leaves this file.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/win32/Win32Calls.h"

namespace Platform {

using Win32::Calls;

namespace {

HKEY RootKey(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Our interfaces carry handles as integers, so that no Windows type leaves this file.
HKEY ToHandle(RegistryKey key) {
  return reinterpret_cast<HKEY>(key);
}

RegistryKey FromHandle(HKEY key) {
  return reinterpret_cast<RegistryKey>(key);
}

class Win32Registry final : public RegistryService {
 public:
  explicit Win32Registry(const Calls& calls) : calls_(calls) {}

  std::optional<RegistryKey> OpenKey(RegistryRoot root, const std::string& path,
                                     std::uint32_t access) override {
    HKEY key = nullptr;
    if (calls_.RegOpenKeyExA(RootKey(root), path.c_str(), 0, access, &key) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return FromHandle(key);
  }

  std::optional<RegistryKey> CreateKey(RegistryRoot root, const std::string& path, std::uint32_t access,
                                       bool& created) override {
    HKEY key = nullptr;
    DWORD disposition = 0;
    created = false;
    if (calls_.RegCreateKeyExA(RootKey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                               nullptr, &key, &disposition) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    created = disposition == REG_CREATED_NEW_KEY;
    return FromHandle(key);
  }

  std::string ReadText(RegistryKey key, const std::string& name) override {
    // The size can change between the two calls, so ask again until it fits.
    std::vector<BYTE> data;
    for (int attempt = 0; attempt < 8; ++attempt) {
      DWORD type = 0;
      DWORD size = 0;
      LONG status = calls_.RegQueryValueExA(ToHandle(key), name.c_str(), nullptr, &type, nullptr, &size);
      if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) {
        return {};
      }
      data.resize(size);
      status = calls_.RegQueryValueExA(ToHandle(key), name.c_str(), nullptr, &type, data.data(), &size);
      if (status == ERROR_MORE_DATA) {
        continue;
      }
      if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return {};
      }
      // The data need not end in a zero byte; the text ends at the first one.
      std::string text(reinterpret_cast<const char*>(data.data()), size);
      return text.substr(0, text.find('\0'));
    }
    return {};
  }

  bool WriteText(RegistryKey key, const std::string& name, const std::string& value) override {
    if (value.size() >= MAXDWORD) {
      return false;  // its size, with the terminating zero, does not fit the call
    }
    const auto size = static_cast<DWORD>(value.size() + 1);  // with the terminating zero
    return calls_.RegSetValueExA(ToHandle(key), name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value.c_str()), size) == ERROR_SUCCESS;
  }

  bool DeleteValue(RegistryKey key, const std::string& name) override {
    const LONG status = calls_.RegDeleteValueA(ToHandle(key), name.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }

  std::optional<KeyContents> Contents(RegistryKey key) override {
    DWORD subkeys = 0;
    DWORD values = 0;
    DWORD longestName = 0;
    if (calls_.RegQueryInfoKeyA(ToHandle(key), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                &longestName, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    KeyContents contents;
    contents.subkeyCount = subkeys;
    std::string name(longestName + 1, '\0');
    for (DWORD i = 0;; ++i) {
      auto length = static_cast<DWORD>(name.size());
      const LONG status =
          calls_.RegEnumValueA(ToHandle(key), i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) {
        return contents;
      }
      if (status == ERROR_MORE_DATA) {  // a value was added meanwhile: a bigger buffer, same index
        name.resize(name.size() * 2);
        --i;
        continue;
      }
      if (status != ERROR_SUCCESS) {
        return std::nullopt;
      }
      contents.valueNames.push_back(name.substr(0, length));
    }
  }

  bool DeleteKey(RegistryRoot root, const std::string& path, std::uint32_t view) override {
    // RegDeleteKeyExA removes a key of either view; RegDeleteKeyA only the caller's own.
    const LONG status =
        calls_.RegDeleteKeyExA(RootKey(root), path.c_str(), view & (KEY_WOW64_32KEY | KEY_WOW64_64KEY), 0);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }

  void CloseKey(RegistryKey key) override { RegCloseKey(ToHandle(key)); }

 private:
  const Calls& calls_;
};

class Win32Profiles final : public ProfileFiles {
 public:
  explicit Win32Profiles(const Calls& calls) : calls_(calls) {}

  std::string ReadValue(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& fallback, std::size_t bufferSize) override {
    if (bufferSize == 0) {
      return {};
    }
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bufferSize, MAXDWORD));
    std::string buffer(size, '\0');
    calls_.GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(), size,
                                    path.c_str());
    buffer.resize(buffer.find('\0'));
    return buffer;
  }

  bool WriteValue(const std::string& path, const std::string& section, const std::string& key,
                  const std::string& value) override {
    // Windows refuses to write a read-only file, but Wine run by root does
    // not: the attribute is checked first, so such a file stays as it is.
    const DWORD attributes = calls_.GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return false;
    }
    return calls_.WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()) != 0;
  }

 private:
  const Calls& calls_;
};

// UTF-16 texts for the W functions. Not std::wstring: libstdc++ holds its
// wstring compiled whole in one object, and a single call of it links all of
// it (some 40 KB in OrvelUtil.dll). A string of other traits is compiled
// here, of the members used alone.
struct WideTraits : std::char_traits<wchar_t> {};
using WideString = std::basic_string<wchar_t, WideTraits>;

WideString Wide(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  WideString wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// A path in the form that reaches a file whatever its length: the check and
// the repair must read a file that the suite's programs cannot (they say so),
// and the names the repair makes beside a file may pass MAX_PATH where the
// file's own does not. A path that stays under MAX_PATH in full is kept as
// given; a longer one becomes \\?\ and its full path.
WideString LongForm(const WideString& wide) {
  if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0) {
    return wide;
  }
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) {
    return wide;
  }
  WideString full(length, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
  if (full.size() < MAX_PATH) {
    return wide;
  }
  if (full.rfind(L"\\\\", 0) == 0) {
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return L"\\\\?\\" + full;
}

WideString LongPath(const std::string& path) {
  return LongForm(Wide(path));
}

FileStatus StatusOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return FileStatus::NotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileStatus::SharingViolation;
    case ERROR_ACCESS_DENIED:
      return FileStatus::AccessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileStatus::Exists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileStatus::DiskFull;
    default:
      return FileStatus::Failed;
  }
}

// The status of a call that failed on a file known to be there.
FileStatus FailureOf(DWORD error) {
  const FileStatus status = StatusOf(error);
  return status == FileStatus::NotFound ? FileStatus::Failed : status;
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) {
      CloseHandle(handle_);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  void Close() {
    if (valid()) {
      CloseHandle(handle_);
    }
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// A number in decimal digits. Not std::to_wstring: libstdc++ makes that with
// swprintf, which brings mingw's whole printf (floating point included) into
// each program and DLL; the narrow to_string has digits of its own.
WideString Decimal(unsigned long number) {
  const std::string digits = std::to_string(number);
  return WideString(digits.begin(), digits.end());
}

class Win32FileSystem final : public FileSystem {
 public:
  explicit Win32FileSystem(const Calls& calls) : calls_(calls) {}

  bool FileExists(const std::string& path) override {
    // The attributes of exactly this path: a wildcard never matches other
    // files. The long-path prefix \\?\ has a "?" of its own, and Windows
    // takes it in every path.
    const std::size_t prefix = path.rfind("\\\\?\\", 0) == 0 ? 4 : 0;
    if (path.size() == prefix || path.find_first_of("*?", prefix) != std::string::npos) {
      return false;
    }
    const DWORD attributes = calls_.GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  std::string ProgramPath() override {
    // A Windows path has at most 32767 characters; a bigger buffer never helps.
    constexpr std::size_t Largest = 65536;
    std::string path(MAX_PATH, '\0');
    for (;;) {
      const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) {
        return {};
      }
      if (length < path.size()) {  // not cut: the result is whole
        path.resize(length);
        return path;
      }
      if (path.size() >= Largest) {
        return {};
      }
      path.resize(path.size() * 2);
    }
  }

  FileContents ReadWholeFile(const std::string& path) override {
    if (path.empty()) {
      return {FileStatus::NotFound, {}};
    }
    const WideString name = LongPath(path);
    const DWORD attributes = calls_.GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return {FileStatus::Folder, {}};
    }
    // The profile functions let others read and write the file meanwhile; a
    // process that lets no one in stops them as it stops this.
    const Handle file(calls_.CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      return {StatusOf(GetLastError()), {}};
    }
    FileContents contents{FileStatus::Ok, {}};
    char buffer[65536];
    for (;;) {
      DWORD read = 0;
      if (!calls_.ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
        return {FailureOf(GetLastError()), {}};
      }
      if (read == 0) {
        return contents;
      }
      contents.bytes.append(buffer, read);
    }
  }

  bool IsReadOnly(const std::string& path) override {
    const DWORD attributes = calls_.GetFileAttributesW(LongPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  }

  FileStatus ReplaceWholeFile(const std::string& path, const std::string& bytes,
                              const std::string& backupPath) override {
    const WideString target = LongPath(path);
    const DWORD attributes = calls_.GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return StatusOf(GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return FileStatus::Folder;
    }
    // Windows refuses to replace a read-only file, while Wine run by root
    // would not: the attribute is checked first, so both refuse alike.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return FileStatus::ReadOnly;
    }
    // The old file must be written by us as well, or the swap fails at the
    // end: ask first, so that nothing is made for a file we may not change.
    {
      const Handle probe(calls_.CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!probe.valid()) {
        return FailureOf(GetLastError());
      }
    }
    // The copy takes the name, so that no file of anyone else's is
    // overwritten; the swap then puts the old file itself there.
    const WideString backup = LongPath(backupPath);
    if (!calls_.CopyFileW(target.c_str(), backup.c_str(), TRUE)) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? FileStatus::Exists
                                                                         : FailureOf(error);
    }

    // The temporary file beside the old one, so that the swap stays on one
    // volume; its name is longer than the file's, so it may need the long form
    // where the file's does not.
    const WideString stem = Wide(path) + L"." + Decimal(GetCurrentProcessId()) + L"-";
    WideString temporary;
    HANDLE made = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && made == INVALID_HANDLE_VALUE; ++attempt) {
      temporary = LongForm(stem + Decimal(attempt) + L".tmp");
      made = calls_.CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (made == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
        const FileStatus status = FailureOf(GetLastError());
        RemoveBackup(backup);
        return status;
      }
    }
    Handle file(made);
    if (!file.valid()) {
      RemoveBackup(backup);
      return FileStatus::Failed;
    }
    DWORD error = ERROR_SUCCESS;
    if (!WriteAll(file.get(), bytes) || !calls_.FlushFileBuffers(file.get())) {
      error = GetLastError();
    }
    file.Close();
    if (error != ERROR_SUCCESS) {
      calls_.DeleteFileW(temporary.c_str());
      RemoveBackup(backup);
      return FailureOf(error);
    }
    // ReplaceFileW gives the new file the old one's attributes and
    // permissions, and swaps them in one step; the old file goes to the
    // backup's name, in place of the copy.
    if (calls_.ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(),
                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      KeepAttributes(target, attributes);
      return FileStatus::Ok;
    }
    return AfterFailedSwap(target, temporary, backup, attributes, GetLastError());
  }

 private:
  bool WriteAll(HANDLE file, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      DWORD written = 0;
      const auto part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1U << 20));
      if (!calls_.WriteFile(file, bytes.data() + at, part, &written, nullptr)) {
        return false;
      }
      if (written == 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
      }
      at += written;
    }
    return true;
  }

  // The copy made to reserve the backup's name, where the old file still
  // stands under its own.
  void RemoveBackup(const WideString& backup) {
    calls_.SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
    calls_.DeleteFileW(backup.c_str());
  }

  // Windows gives the new file the old one's attributes; Wine's ReplaceFileW
  // keeps the new file's own, so they are set again (a no-op on Windows).
  void KeepAttributes(const WideString& target, DWORD attributes) {
    const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (calls_.GetFileAttributesW(target.c_str()) != kept) {
      calls_.SetFileAttributesW(target.c_str(), kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept);
    }
  }

  // ReplaceFileW failed. With a backup name, Windows documents what it leaves:
  // 1175 (ERROR_UNABLE_TO_REMOVE_REPLACED) and 1176
  // (ERROR_UNABLE_TO_MOVE_REPLACEMENT), both files under their own names;
  // 1177 (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), the old file under the backup's
  // name and the new text still under the temporary one. What is on disk
  // decides, not the code: while the old file stands under its name, nothing
  // has changed; when it does not, the swap is finished, or else undone.
  // Where Windows cannot say (the check itself refused), the backup may be
  // the only old file: it is kept, and the moves below find out, since
  // neither replaces a file that is there.
  FileStatus AfterFailedSwap(const WideString& target, const WideString& temporary, const WideString& backup,
                             DWORD attributes, DWORD error) {
    if (calls_.GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
      calls_.DeleteFileW(temporary.c_str());
      RemoveBackup(backup);
      return FailureOf(error);
    }
    // The new text has the old file's attributes and permissions already.
    if (calls_.MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      KeepAttributes(target, attributes);
      return FileStatus::Ok;
    }
    const DWORD moveError = GetLastError();
    if (calls_.MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      calls_.DeleteFileW(temporary.c_str());
      return FailureOf(moveError);
    }
    calls_.DeleteFileW(temporary.c_str());
    return FileStatus::OnlyAsBackup;
  }

  const Calls& calls_;
};

class Win32Text final : public AnsiText {
 public:
  std::string ToWindows1252(std::string text) override {
    constexpr UINT Windows1252 = 1252;
    if (text.empty() || GetACP() == Windows1252 || text.size() > 0x7FFFFFFF) {
      return text;
    }
    const auto size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
      return text;
    }
    WideString wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    const int bytes =
        WideCharToMultiByte(Windows1252, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, "?", nullptr);
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(Windows1252, WC_NO_BEST_FIT_CHARS, wide.data(), length, converted.data(), bytes, "?",
                        nullptr);
    return converted;
  }

  std::string Upper(std::string text) override {
    // The call takes a 32-bit length, so a longer text goes in parts.
    for (std::size_t at = 0; at < text.size();) {
      const DWORD part = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, MAXDWORD));
      CharUpperBuffA(text.data() + at, part);
      at += part;
    }
    return text;
  }
};

class Win32MessageBoxes final : public MessageBoxes {
 public:
  int Show(WindowHandle owner, const std::string& text, const std::string& caption,
           std::uint32_t style) override {
    const auto window = reinterpret_cast<HWND>(owner);
    return MessageBoxA(window, text.c_str(), caption.c_str(), style);
  }

  void ShowPlain(const std::string& text) override {
    MessageBoxA(nullptr, text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_TASKMODAL);
  }
};

}  // namespace

namespace Win32 {

const Calls& SystemCalls() {
  static const Calls calls{
      &::GetFileAttributesA,
      &::GetFileAttributesW,
      &::SetFileAttributesW,
      &::CreateFileW,
      &::ReadFile,
      &::WriteFile,
      &::FlushFileBuffers,
      &::CopyFileW,
      &::ReplaceFileW,
      &::MoveFileExW,
      &::DeleteFileW,
      &::RegOpenKeyExA,
      &::RegCreateKeyExA,
      &::RegQueryValueExA,
      &::RegSetValueExA,
      &::RegDeleteValueA,
      &::RegQueryInfoKeyA,
      &::RegEnumValueA,
      &::RegDeleteKeyExA,
      &::GetPrivateProfileStringA,
      &::WritePrivateProfileStringA,
  };
  return calls;
}

struct ServicesOver::Parts {
  explicit Parts(const Calls& calls) : registry(calls), profiles(calls), files(calls) {}
  Win32Registry registry;
  Win32Profiles profiles;
  Win32FileSystem files;
  Win32Text text;
  Win32MessageBoxes boxes;
};

ServicesOver::ServicesOver(const Calls& calls) : parts_(std::make_unique<Parts>(calls)) {}

ServicesOver::~ServicesOver() = default;

Services ServicesOver::services() const {
  return {&parts_->registry, &parts_->profiles, &parts_->files, &parts_->text, &parts_->boxes};
}

}  // namespace Win32

Services SystemServices() {
  static const Win32::ServicesOver system(Win32::SystemCalls());
  return system.services();
}

}  // namespace Platform
