#pragma once
// Values of INI files, read and written one at a time, with the semantics of
// the Windows profile functions.

#include <cstddef>
#include <string>

namespace Platform {

class ProfileFiles {
 public:
  virtual ~ProfileFiles() = default;

  // The value of `key` in `section` of the file at `path`, or `fallback` when
  // the file, the section or the key does not exist; an existing key with an
  // empty value gives the empty text. Either is cut to `bufferSize` - 1 bytes
  // and ends at its first zero byte. Never creates or changes a file.
  virtual std::string ReadValue(const std::string& path, const std::string& section, const std::string& key,
                                const std::string& fallback, std::size_t bufferSize) = 0;

  // Stores `value` under `key` in `section` of the file at `path`, adding the
  // key, the section or the file as needed and keeping every other line.
  // An empty value is stored as an empty value. False when the write fails.
  virtual bool WriteValue(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& value) = 0;
};

}  // namespace Platform
