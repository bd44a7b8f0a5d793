#pragma once
// The system's Open dialog: the user picks or types the name of one file.
// Abstract so that the commands that run it can be tested without a screen.

#include <memory>
#include <string>

#include "platform/MessageBoxes.h"

namespace Platform {

class OpenDialog {
 public:
  virtual ~OpenDialog() = default;

  // The file name the next run starts from; after a confirmed run, the full
  // path the user chose or typed.
  virtual const std::string& FileName() const = 0;
  virtual void SetFileName(std::string fileName) = 0;

  // Shows the dialog, modal to the program's windows, and returns when it
  // closes. True when the user confirmed a file name: FileName() then holds
  // its full path, whole, with the default extension added when the typed
  // name had none. False when the user cancelled or closed the dialog, or
  // when it could not be shown or the path did not fit: FileName() is then
  // unchanged.
  virtual bool Execute(WindowHandle owner) = 0;
};

struct OpenDialogSettings {
  std::string fileName;       // the first run's file name
  std::string defaultExt;     // without the dot; added to a typed name that has no extension
  std::string filterName;     // the one filter's description
  std::string filterPattern;  // and its pattern, e.g. "*.INI"
};

// The Open dialog of the system the program was built for: no title, no
// initial folder, read-only box hidden, resizable, one file, no demand that
// the file or its folder exist; placed on the monitor of the active window,
// centred across, a third of the free height above it. Windows builds only.
std::unique_ptr<OpenDialog> CreateOpenDialog(OpenDialogSettings settings);

}  // namespace Platform
