#include "app/Commands.h"

#include "config/Util.h"
#include "platform/RegistryAccess.h"
#include "platform/Services.h"

namespace App {
namespace {

namespace Style = Platform::MessageBoxStyle;

}  // namespace

bool WriteSetupFileValue(Platform::RegistryAccess& registry, Platform::RegistryRoot root,
                         const std::string& path) {
  registry.SetRoot(root);
  if (!registry.OpenKey(Util::SuiteKey, true)) {
    return false;
  }
  try {
    registry.WriteString(Util::SharedSetupFileValue, path);
  } catch (const Platform::RegistryError& e) {
    // A key made for this value and left empty would be a change of its own:
    // under HKEY_LOCAL_MACHINE it hides every user's choice.
    if (registry.CreatedKey() && !registry.DeleteKey(Util::SuiteKey)) {
      throw EmptyKeyLeft(e.what());
    }
    throw;
  }
  registry.CloseKey();
  return true;
}

Platform::OpenDialogSettings SetupFileDialogSettings() {
  return {"Orvel.INI", "INI", "Oppsetsfiler (*.INI)", "*.INI"};
}

bool BrowseForSetupFile(Platform::OpenDialog& dialog, Platform::WindowHandle owner,
                        const std::function<void(const std::string&)>& setPath) {
  if (!dialog.Execute(owner)) {
    return false;
  }
  // Must precede the return: the form's save reads the path back from the edit box filled here.
  setPath(dialog.FileName());
  return true;
}

void SaveSetupFileChoice(const std::string& path, Platform::WindowHandle owner) {
  const Platform::Services& system = Platform::Current();
  // Only the file's existence is tested: it is neither opened nor read.
  if (!system.files->FileExists(path)) {
    system.boxes->Show(owner, "Filen \"" + path + "\" eksisterer ikke", "Lagre", Style::IconError);
    return;
  }

  Platform::RegistryAccess registry(*system.registry, Platform::RegistryMask::AllAccess);
  // A user who may not change machine-wide settings is not told so: the
  // current user's value is what counts for that user.
  WriteSetupFileValue(registry, Platform::RegistryRoot::LocalMachine, path);
  if (!WriteSetupFileValue(registry, Platform::RegistryRoot::CurrentUser, path)) {
    system.boxes->Show(owner, "Adgangen til \xE5 oppdatere registry er sperret", "Oppdatere registry",
                       Style::Ok);
  }
}

const std::string& InformationText() {
  // A hex escape swallows any hex digits after it, so \xE5 and \xF8 need a space or a letter
  // beyond f next, as here.
  static const std::string text =
      "Hvordan Lyng-Orvel (kommuinkasjon, editor, utforsker, simulering mm) er satt opp\r"
      "bestemmes normalt av filen C:\\Orvel\\Orvel.ini. Hvis du \xF8nsker \xE5 benytte en annen\r"
      "oppsettsfil (eksempelvis i et klasserom), oppgi navnet p\xE5 denne oppsettsfilen her.\r"
      "Informasjonen lagres i registry under HKEY_CURRENT_USER\\Software\\Orvel\r"
      "i strengvariabelen INI-Fil.";
  return text;
}

void ShowInformation(Platform::WindowHandle owner) {
  Platform::Current().boxes->Show(owner, InformationText(), "Informasjon", Style::IconInformation);
}

}  // namespace App
