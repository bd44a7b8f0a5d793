#pragma once
// What the suite asks of the file system and of its own process.

#include <string>

namespace Platform {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True only when a file, not a folder, exists at `path`; false for "".
  virtual bool FileExists(const std::string& path) = 0;

  // The full path of the running program's file, however long.
  virtual std::string ProgramPath() = 0;
};

}  // namespace Platform
