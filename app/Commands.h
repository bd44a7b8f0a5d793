#pragma once
// The commands of the main window, apart from the window: browse for a setup
// file, save the choice to the registry, show the information text. They work
// through the platform services in force, so tests run them against fakes.

#include <functional>
#include <string>

#include "platform/MessageBoxes.h"
#include "platform/OpenDialog.h"
#include "platform/RegistryAccess.h"

namespace App {

// The settings of the window's Open dialog `Dialog`.
Platform::OpenDialogSettings SetupFileDialogSettings();

// Runs `dialog`. When the user confirms a file, hands its full path to
// `setPath` (the edit box's text setter) and returns true: the caller then
// saves, as if Lagre had been clicked. On cancel nothing changes and the
// result is false.
bool BrowseForSetupFile(Platform::OpenDialog& dialog, Platform::WindowHandle owner,
                        const std::function<void(const std::string&)>& setPath);

// Records `path`, exactly as given, as "INI-Fil" under HKEY_LOCAL_MACHINE
// (skipped in silence where the user may not) and then HKEY_CURRENT_USER (a
// box owned by `owner` where the user may not). A path that names no existing
// file gets the "Lagre" box and nothing is written. A value write that fails
// throws Platform::RegistryError after the key is closed; nothing more is
// written then.
void SaveSetupFileChoice(const std::string& path, Platform::WindowHandle owner);

// A value write failed in a key made for it, and the key could not be removed
// again: it is left empty.
class EmptyKeyLeft : public Platform::RegistryError {
 public:
  using Platform::RegistryError::RegistryError;
};

// Opens or creates "Software\Orvel" under `root` (32-bit view, full access)
// and writes `path` as "INI-Fil", REG_SZ. False when the key can be neither
// opened nor made; a value write that fails throws Platform::RegistryError,
// after removing the key again when this call made it (EmptyKeyLeft where
// that removal fails too).
// Lagre's step for each root, and the console's set.
bool WriteSetupFileValue(Platform::RegistryAccess& registry, Platform::RegistryRoot root,
                         const std::string& path);

// The information box's text: five lines joined by a carriage return alone.
const std::string& InformationText();

// Shows the information box, owned by `owner`.
void ShowInformation(Platform::WindowHandle owner);

}  // namespace App
