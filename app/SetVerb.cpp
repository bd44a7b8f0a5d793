// set PATH [/machine | /user]: the setup file, written as Lagre writes it.
#include <optional>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Verbs.h"
#include "config/Letters.h"
#include "config/Norwegian.h"
#include "config/Util.h"
#include "platform/RegistryAccess.h"
#include "platform/Services.h"

namespace App {
namespace {

using Platform::RegistryRoot;
using Util::Message;
using Util::Pcs;

// What the suite will make of a path that is stored as it was typed.
Message WhereTheSuiteLooks(const std::string& path, const ConsoleOutput& console) {
  const Util::SetupPathKind kind = Util::KindOfSetupPath(path);
  if (kind == Util::SetupPathKind::Full) {
    return {};
  }
  return "\"" + Pcs(path) + "\" er lagret slik den er skrevet, " +
         (kind == Util::SetupPathKind::Bare
              ? Message("uten mappe: hvert program i Lyng-Orvel ser etter den i sin egen mappe")
              : Message("som en relativ sti: hvert program i Lyng-Orvel leter etter den fra sin egen "
                        "arbeidsmappe (som regel programmets mappe)")) +
         ", ikke her. Filen som finnes her, er " + Pcs(console.fullPath(path)) +
         ": skriv hele stien for " AA " bruke den." + Lf;
}

// The machine's key hides every user's value while it opens at all, even empty.
Message MachineHides(const std::string& path) {
  const std::optional<std::string> machineFile = Util::MachineSetupFile();
  if (!machineFile) {
    return {};
  }
  Message text = Util::Ours(KeyName(RegistryRoot::LocalMachine)) +
                 " finnes, og da leser programmene i Lyng-Orvel bare den: INI-Fil under " +
                 Util::Ours(KeyName(RegistryRoot::CurrentUser)) + " brukes ikke. ";
  if (machineFile->empty()) {
    text += "Maskinens n" OE "kkel har ingen INI-Fil, s" AA " programmene f" AA "r standardfilen " +
            Util::Ours(Util::DefaultSetupFile) + ".";
  } else if (Lower(*machineFile) == Lower(path)) {
    text += "Maskinens INI-Fil er den samme: \"" + Pcs(*machineFile) + "\".";
  } else {
    text += "Programmene f" AA "r maskinens INI-Fil, \"" + Pcs(*machineFile) + "\".";
  }
  return text + Lf;
}

}  // namespace

int SetVerb(const std::vector<std::string>& args, const ConsoleOutput& console) {
  std::optional<std::string> path;
  std::optional<RegistryRoot> only;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (const auto root = RootSwitch(args[i])) {
      if (only) {
        return WrongCommandLine(console, "set tar /machine eller /user, ikke begge.");
      }
      only = root;
    } else if (LooksLikeSwitch(args[i])) {
      return WrongCommandLine(console, "Ukjent bryter: " + Pcs(args[i]));
    } else if (path) {
      return WrongCommandLine(console,
                              "set tar bare en sti. En sti med blanke tegn skrives i anf" OE "rselstegn.");
    } else {
      path = args[i];
    }
  }
  if (!path) {
    return WrongCommandLine(console, "set mangler stien til oppsettsfilen.");
  }

  // Before its existence: such a file exists for this program, not for the suite's.
  if (path->size() >= Util::SuitePathLimit) {
    console.err("Stien har " + Util::Ours(std::to_string(path->size())) +
                " tegn: programmene i Lyng-Orvel kan ikke " AA "pne en sti p" AA
                " 260 tegn eller mer, og regner da filen som manglende. Ingenting er skrevet. Velg en "
                "kortere sti." +
                Lf);
    return ExitCode::NotAsWritten;
  }

  const Platform::Services& system = Platform::Current();
  // Only the file's existence is tested, as Lagre tests it.
  if (!system.files->FileExists(*path)) {
    Message text = "Filen \"" + Pcs(*path) + "\" eksisterer ikke" + Lf;
    // A batch file saved as UTF-8 and read in Windows-1252 gives such a
    // path: its letters are all in that code page, so none is refused.
    if (Util::Letters::IsUtf8BeyondAscii(*path)) {
      text += "Stien ser ut som UTF-8 lest som Windows-1252 (\xC3\xB8 for " OE
              "): er batch-filen lagret som UTF-8? Skriv chcp 65001 >nul " OE
              "verst i den, eller lagre den som ANSI (Windows-1252)." +
              Message(Lf);
    }
    console.err(text);
    return ExitCode::NoSuchFile;
  }

  Platform::RegistryAccess registry(*system.registry, Platform::RegistryMask::AllAccess);
  Message written;
  bool machineSkipped = false;
  bool machineWritten = false;
  // A save that wrote the machine's value but failed at the user's is said
  // to be half done, as it is; so is a key made for a value that failed and
  // left behind empty.
  const auto failed = [&](RegistryRoot root, const Message& why, bool keyLeftEmpty) {
    console.out(written);
    Message text = why;
    if (keyLeftEmpty) {
      text += "N" OE "kkelen " + Util::Ours(KeyName(root)) +
              " ble laget for verdien, men kan ikke fjernes igjen og st" AA "r tom." + Lf;
      if (root == RegistryRoot::LocalMachine) {
        text += "Den skjuler brukernes egne valg under " + Util::Ours(KeyName(RegistryRoot::CurrentUser)) +
                "." + Lf;
      }
    }
    if (machineWritten && root == RegistryRoot::CurrentUser) {
      text += "INI-Fil er skrevet under " + Util::Ours(KeyName(RegistryRoot::LocalMachine)) +
              ", men ikke under " + Util::Ours(KeyName(RegistryRoot::CurrentUser)) + "." + Lf;
    } else if (!keyLeftEmpty) {
      text += Message("Ingenting er endret.") + Lf;
    }
    console.err(text);
    return ExitCode::AccessDenied;
  };
  for (const RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
    if (only && *only != root) {
      continue;
    }
    try {
      if (WriteSetupFileValue(registry, root, *path)) {
        written += Util::Ours(KeyName(root)) + ": INI-Fil=" + Pcs(*path) + Lf;
        machineWritten = machineWritten || root == RegistryRoot::LocalMachine;
        continue;
      }
    } catch (const Platform::RegistryError& e) {
      const bool keyLeftEmpty = dynamic_cast<const EmptyKeyLeft*>(&e) != nullptr;
      return failed(root, Util::Ours(e.what()) + ": " + Util::Ours(KeyName(root)) + Lf, keyLeftEmpty);
    }
    // Without a switch the machine is written where allowed and skipped in
    // silence otherwise, as Lagre does; the user's key must be written.
    if (only || root == RegistryRoot::CurrentUser) {
      return failed(root, Refused(root), false);
    }
    machineSkipped = true;
  }
  console.out(written);

  // Written as asked, and as Lagre writes it; but the suite may use something
  // else, and the script's author is told what.
  Message notes = WhereTheSuiteLooks(*path, console);
  if (only == RegistryRoot::CurrentUser || machineSkipped) {
    notes += MachineHides(*path);
  }
  if (!notes.empty()) {
    console.err(notes);
  }
  return ExitCode::Done;
}

}  // namespace App
