#include "app/CommandLine.h"

#include <optional>

#include "app/Commands.h"
#include "app/SetupFileCommands.h"
#include "config/Util.h"
#include "platform/RegistryAccess.h"
#include "platform/Services.h"

namespace App {
namespace {

using Platform::RegistryRoot;

// Norwegian letters in Windows-1252, kept apart so that no letter after them
// is read as part of the escape.
#define AA "\xE5"
#define OE "\xF8"

constexpr const char* Lf = "\r\n";

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

std::string KeyName(RegistryRoot root) {
  return std::string(root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER") + "\\" +
         Util::SuiteKey;
}

std::string Refused(RegistryRoot root) {
  return "Adgangen til " AA " oppdatere registry er sperret: " + KeyName(root) + Lf;
}

int WrongCommandLine(const ConsoleOutput& console, const std::string& why) {
  console.err(why + Lf + Lf + CommandLineUsage());
  return ExitCode::WrongCommandLine;
}

// The root a switch names; empty for anything else.
std::optional<RegistryRoot> RootSwitch(const std::string& arg) {
  const std::string word = Lower(arg);
  if (word == "/machine") {
    return RegistryRoot::LocalMachine;
  }
  if (word == "/user") {
    return RegistryRoot::CurrentUser;
  }
  return std::nullopt;
}

// "/" and letters: a path never looks like that ("/Lab/x.ini" has more).
bool LooksLikeSwitch(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '/') {
    return false;
  }
  for (std::size_t i = 1; i < arg.size(); ++i) {
    const char c = Lower(std::string(1, arg[i]))[0];
    if (c < 'a' || c > 'z') {
      return false;
    }
  }
  return true;
}

// Where AktivIniFil came from, in words.
std::string Origin(const Util::StartupDecision& d) {
  const std::string root = d.registryRoot ? KeyName(*d.registryRoot) : std::string();
  const std::string named =
      d.sourceValue.empty() ? "standardfilen" : "verdien \"" + d.sourceValue + "\" under " + root;
  switch (d.source) {
    case Util::SetupFileSource::ProgramValue:
      return "AktivIniFil kommer fra verdien \"" + d.sourceValue + "\" under " + root +
             ", som har programmets navn og g" AA "r foran \"INI-Fil\".";
    case Util::SetupFileSource::SharedValue:
      return "AktivIniFil kommer fra verdien \"INI-Fil\" under " + root + ".";
    case Util::SetupFileSource::Default:
      return "AktivIniFil er standardfilen: registry gir ingen oppsettsfil for dette programmet.";
    case Util::SetupFileSource::ProgramFolder:
      return "AktivIniFil er Orvel.ini i programmets mappe, fordi " + d.namedSetupFile + " (" + named +
             ") ikke finnes.";
  }
  return {};
}

std::string MachineKey(const Util::StartupDecision& d) {
  const std::string machine = KeyName(RegistryRoot::LocalMachine);
  if (d.registryRoot == RegistryRoot::LocalMachine) {
    if (d.sourceValue.empty()) {
      // Empty, or holding other values only: it hides the users' choices all the same.
      return machine +
             " finnes, men gir ingen oppsettsfil for dette programmet (en tom n" OE
             "kkel, eller uten \"INI-Fil\" og programmets egen verdi). Den skjuler likevel brukernes egne "
             "valg "
             "under " +
             KeyName(RegistryRoot::CurrentUser) + ".";
    }
    return machine + " finnes og skjuler brukernes egne valg under " + KeyName(RegistryRoot::CurrentUser) +
           ".";
  }
  if (d.registryRoot == RegistryRoot::CurrentUser) {
    return machine + " finnes ikke (eller kan ikke leses): brukerens eget valg under " +
           KeyName(RegistryRoot::CurrentUser) + " gjelder.";
  }
  return std::string(Util::SuiteKey) + " finnes verken under HKEY_LOCAL_MACHINE eller HKEY_CURRENT_USER. " +
         "Programmet oppretter en tom n" OE "kkel under HKEY_CURRENT_USER ved oppstart.";
}

int Show(const std::vector<std::string>& args, const std::string& windowProgram,
         const ConsoleOutput& console) {
  if (args.size() > 2) {
    return WrongCommandLine(console, "show tar ett program, ikke flere.");
  }
  const std::string program = args.size() == 2 ? console.fullPath(args[1]) : windowProgram;
  const Util::StartupDecision d = Util::DecideStartup(program);

  std::string text;
  const auto line = [&text](const std::string& name, const std::string& value) {
    text += name + "=" + value + Lf;
  };
  line("AktivIniFil", d.aktivIniFil);
  line("ToolsIniFil", d.toolsIniFil);
  line("ExeKatalog", d.exeKatalog);
  line("DataKatalog", d.dataKatalog);
  line("TestModus", d.testModus ? "1" : "0");
  line("SysExt", d.sysExt);
  line("ForInst", std::to_string(d.forInst));
  line("Firma", d.firma);

  text += Lf;
  text += "Program: " + program + Lf;
  text += Origin(d) + Lf;
  // Whether the file reads as written, from its bytes: the profile functions'
  // defaults never tell a missing key from a file they could not read.
  text += d.setupFileExists ? SetupFileState(d.aktivIniFil)
                            : "Filen finnes ikke: programmet f" AA "r standardverdiene.";
  text += Lf;
  text += MachineKey(d) + Lf;
  text += d.rewritesFirma ? "Programmet skriver firmanavnet om til \"Tindel Industri AS\" i " +
                                d.aktivIniFil + " ved oppstart."
                          : std::string("Programmet skriver ikke om firmanavnet.");
  text += Lf;
  console.out(text);
  return ExitCode::Done;
}

int Set(const std::vector<std::string>& args, const ConsoleOutput& console) {
  std::optional<std::string> path;
  std::optional<RegistryRoot> only;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (const auto root = RootSwitch(args[i])) {
      if (only) {
        return WrongCommandLine(console, "set tar /machine eller /user, ikke begge.");
      }
      only = root;
    } else if (LooksLikeSwitch(args[i])) {
      return WrongCommandLine(console, "Ukjent bryter: " + args[i]);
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

  const Platform::Services& system = Platform::Current();
  // Only the file's existence is tested, as Lagre tests it.
  if (!system.files->FileExists(*path)) {
    console.err("Filen \"" + *path + "\" eksisterer ikke" + Lf);
    return ExitCode::NoSuchFile;
  }

  Platform::RegistryAccess registry(*system.registry, Platform::RegistryMask::AllAccess);
  std::string written;
  for (const RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
    if (only && *only != root) {
      continue;
    }
    try {
      if (WriteSetupFileValue(registry, root, *path)) {
        written += KeyName(root) + ": INI-Fil=" + *path + Lf;
        continue;
      }
    } catch (const Platform::RegistryError& e) {
      console.out(written);
      console.err(std::string(e.what()) + ": " + KeyName(root) + Lf);
      return ExitCode::AccessDenied;
    }
    // Without a switch the machine is written where allowed and skipped in
    // silence otherwise, as Lagre does; the user's key must be written.
    if (only || root == RegistryRoot::CurrentUser) {
      console.out(written);
      console.err(Refused(root));
      return ExitCode::AccessDenied;
    }
  }
  console.out(written);
  return ExitCode::Done;
}

int Clear(const std::vector<std::string>& args, const ConsoleOutput& console) {
  std::optional<RegistryRoot> root;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto named = RootSwitch(args[i]);
    if (!named) {
      return WrongCommandLine(console, "Ukjent argument til clear: " + args[i]);
    }
    if (root) {
      return WrongCommandLine(console, "clear tar /machine eller /user, ikke begge.");
    }
    root = named;
  }
  if (!root) {
    return WrongCommandLine(console, "clear trenger /machine eller /user.");
  }

  const std::string key = KeyName(*root);
  Platform::RegistryAccess registry(*Platform::Current().registry, Platform::RegistryMask::AllAccess);
  registry.SetRoot(*root);
  if (!registry.OpenKey(Util::SuiteKey, false)) {
    // A key that opens for reading but not for a change is refused; one that
    // opens not at all is missing, or hidden from the start-up as well.
    if (registry.OpenKeyReadOnly(Util::SuiteKey)) {
      console.err(Refused(*root));
      return ExitCode::AccessDenied;
    }
    console.out(key + " finnes ikke: ingenting " AA " fjerne." + Lf);
    return ExitCode::Done;
  }
  if (!registry.DeleteValue(Util::SharedSetupFileValue)) {
    console.err(Refused(*root));
    return ExitCode::AccessDenied;
  }
  if (*root == RegistryRoot::CurrentUser) {
    console.out(key + ": INI-Fil er fjernet." + Lf);
    return ExitCode::Done;
  }

  // The machine key hides every user's choice while it exists, even empty:
  // it goes when nothing else is left in it.
  const auto contents = registry.Contents();
  if (contents && contents->valueNames.empty() && contents->subkeyCount == 0) {
    if (!registry.DeleteKey(Util::SuiteKey)) {
      console.err("INI-Fil er fjernet, men adgangen til " AA " fjerne den tomme n" OE "kkelen " + key +
                  " er sperret. Den skjuler fortsatt brukernes egne valg." + Lf);
      return ExitCode::AccessDenied;
    }
    console.out(key + " er fjernet: brukernes egne valg gjelder igjen." + Lf);
    return ExitCode::Done;
  }
  console.out(key + ": INI-Fil er fjernet." + Lf);
  const std::string hides =
      "Den skjuler fortsatt brukernes egne valg under " + KeyName(RegistryRoot::CurrentUser) + ".";
  if (!contents) {
    console.err("Innholdet i n" OE "kkelen kan ikke leses, s" AA " den er beholdt. " + hides + Lf);
    return ExitCode::Done;
  }
  std::string left;
  for (const std::string& name : contents->valueNames) {
    left += (left.empty() ? "" : ", ") + (name.empty() ? std::string("(standard)") : name);
  }
  if (contents->subkeyCount > 0) {
    left += (left.empty() ? "" : ", ") + std::to_string(contents->subkeyCount) + " undern" OE "kkel(er)";
  }
  console.err("N" OE "kkelen har fortsatt andre verdier (" + left + ") og er beholdt. " + hides + Lf);
  return ExitCode::Done;
}

}  // namespace

const std::string& CommandLineUsage() {
  static const std::string usage =
      "Lyng-Orvel oppsettsfil: oppsettsfilen til Lyng-Orvel fra kommandolinjen.\r\n"
      "\r\n"
      "INI_Fil                         " AA
      "pner vinduet.\r\n"
      "INI_Fil show [PROGRAM]          viser hva PROGRAM (stien til en .exe; uten: INI_Fil.exe)\r\n"
      "                                f" AA "r ved oppstart p" AA
      " denne PC-en for denne brukeren, og hvorfor.\r\n"
      "                                Endrer ingenting.\r\n"
      "INI_Fil set STI [/machine | /user]\r\n"
      "                                setter oppsettsfilen (verdien INI-Fil under Software\\Orvel).\r\n"
      "                                Uten bryter som Lagre i vinduet: maskinen der det er lov,\r\n"
      "                                deretter brukeren. Filen m" AA
      " finnes.\r\n"
      "INI_Fil clear /machine | /user  fjerner INI-Fil. /machine fjerner ogs" AA " n" OE "kkelen n" AA
      "r den er tom,\r\n"
      "                                s" AA
      " brukernes egne valg gjelder igjen.\r\n"
      "INI_Fil check [FIL]             sjekker at Lyng-Orvel leser oppsettsfilen slik den st" AA
      "r\r\n"
      "                                (uten FIL: den aktive). Hvert funn som FIL(LINJE): tekst.\r\n"
      "INI_Fil repair FIL              skriver en UTF-8-fil om til ANSI (Windows-1252) og tar vare\r\n"
      "                                p" AA
      " originalen ved siden av.\r\n"
      "INI_Fil /? | -h | --help        viser denne teksten.\r\n"
      "\r\n"
      "Avslutningskoder: 0 utf" OE
      "rt, 1 feil kommandolinje, 2 filen finnes ikke, 3 leses ikke slik\r\n"
      "den st" AA "r, 5 ingen tilgang.\r\n";
  return usage;
}

int RunCommandLine(const std::vector<std::string>& args, const std::string& windowProgram,
                   const ConsoleOutput& console) {
  if (args.empty()) {
    return WrongCommandLine(console, "Ingen kommando.");
  }
  const std::string verb = Lower(args[0]);
  if (verb == "/?" || verb == "-h" || verb == "--help") {
    if (args.size() > 1) {
      return WrongCommandLine(console, "Hjelpen tar ingen argumenter.");
    }
    console.out(CommandLineUsage());
    return ExitCode::Done;
  }
  if (verb == "show") {
    return Show(args, windowProgram, console);
  }
  if (verb == "set") {
    return Set(args, console);
  }
  if (verb == "clear") {
    return Clear(args, console);
  }
  if (verb == "check") {
    return CheckSetupFileVerb(args, windowProgram, console);
  }
  if (verb == "repair") {
    return RepairSetupFileVerb(args, console);
  }
  return WrongCommandLine(console, "Ukjent kommando: " + args[0]);
}

}  // namespace App
