#include "app/SetupFileCommands.h"

#include <algorithm>
#include <optional>

#include "app/Verbs.h"
#include "config/Norwegian.h"
#include "config/SetupCheck.h"
#include "config/Util.h"
#include "platform/Services.h"

namespace App {
namespace {

using Util::FindingSeverity;
using Util::Message;
using Util::Pcs;
using Util::SetupFileEncoding;

// One finding in the form that Windows compilers use and editors follow:
// FILE(LINE): text, or FILE: text for the file as a whole.
Message Diagnostic(const std::string& path, const Util::SetupFinding& finding) {
  const Message where =
      finding.line == 0 ? Pcs(path) : Pcs(path) + "(" + Util::Ours(std::to_string(finding.line)) + ")";
  const char* what = finding.severity == FindingSeverity::Note ? "merk" : "feil";
  return where + ": " + what + ": " + finding.text + Lf;
}

const char* EncodingName(SetupFileEncoding encoding) {
  switch (encoding) {
    case SetupFileEncoding::Utf8:
      return "UTF-8";
    case SetupFileEncoding::Utf8Mark:
      return "UTF-8 med BOM";
    case SetupFileEncoding::Utf16:
      return "Unicode (UTF-16 LE)";
    case SetupFileEncoding::Utf16BigEndian:
      return "UTF-16 BE";
    case SetupFileEncoding::OtherMark:
      return "en koding Windows ikke kjenner";
    case SetupFileEncoding::Ansi:
    case SetupFileEncoding::Unknown:
      break;
  }
  return "ANSI (Windows-1252)";
}

// The first name beside `path` that no file or folder has: the original's
// copy must overwrite nothing.
std::optional<std::string> FreeName(const std::string& path) {
  Platform::FileSystem& files = *Platform::Current().files;
  for (int n = 1; n <= 99; ++n) {
    const std::string name = path + ".utf8" + (n == 1 ? std::string() : "." + std::to_string(n));
    if (files.ReadWholeFile(name).status == Platform::FileStatus::NotFound) {
      return name;
    }
  }
  return std::nullopt;
}

}  // namespace

int CheckSetupFileVerb(const std::vector<std::string>& args, const std::string& windowProgram,
                       const ConsoleOutput& console) {
  if (args.size() > 2) {
    return WrongCommandLine(
        console, "check tar en fil, ikke flere. En sti med blanke tegn skrives i anf" OE "rselstegn.");
  }
  if (args.size() == 2 && LooksLikeSwitch(args[1])) {
    return WrongCommandLine(console, "Ukjent bryter: " + Pcs(args[1]));
  }
  const std::string path =
      args.size() == 2 ? console.fullPath(args[1]) : Util::DecideStartup(windowProgram).aktivIniFil;

  const Util::SetupCheck check = Util::CheckSetupFile(path);
  Message text;
  for (const Util::SetupFinding& finding : check.findings) {
    text += Diagnostic(path, finding);
  }
  const FindingSeverity worst = check.Worst();
  if (check.findings.empty() || worst == FindingSeverity::Note) {
    text += Pcs(path) + ": Lyng-Orvel leser hver verdi slik den st" AA "r (" + EncodingName(check.encoding) +
            ")." + Lf;
  } else if (worst == FindingSeverity::Misread) {
    text += Pcs(path) + ": Lyng-Orvel leser ikke alt slik det st" AA "r i filen. Rett linjene over." + Lf;
  }
  console.out(text);
  return Util::CheckExitCode(worst);
}

int RepairSetupFileVerb(const std::vector<std::string>& args, const ConsoleOutput& console) {
  if (args.size() != 2) {
    return WrongCommandLine(console,
                            args.size() < 2 ? "repair mangler filen." : "repair tar en fil, ikke flere.");
  }
  if (LooksLikeSwitch(args[1])) {
    return WrongCommandLine(console, "Ukjent bryter: " + Pcs(args[1]));
  }
  const std::string path = console.fullPath(args[1]);
  const Message file = Pcs(path);
  Platform::FileSystem& files = *Platform::Current().files;
  const Platform::FileContents contents = files.ReadWholeFile(path);
  switch (contents.status) {
    case Platform::FileStatus::Ok:
      break;
    case Platform::FileStatus::NotFound:
    case Platform::FileStatus::Folder:
      console.err("Filen \"" + file + "\" eksisterer ikke" + Lf);
      return ExitCode::NoSuchFile;
    case Platform::FileStatus::SharingViolation:
      console.err(file + ": et annet program holder filen " AA "pen. Ingenting er endret." + Lf);
      return ExitCode::AccessDenied;
    default:
      console.err(file + ": filen kan ikke leses. Ingenting er endret." + Lf);
      return ExitCode::AccessDenied;
  }

  const Util::SetupRepair repair = Util::RepairSetupText(contents.bytes);
  if (repair.outcome == Util::SetupRepair::Outcome::NothingToDo) {
    console.out(file + ": filen er " + EncodingName(repair.encoding) +
                ", som Windows leser riktig. Ingenting " AA " reparere." + Lf);
    return ExitCode::Done;
  }
  if (repair.outcome == Util::SetupRepair::Outcome::Refused) {
    Message text;
    for (const Util::SetupFinding& finding : repair.findings) {
      text += Diagnostic(path, finding);
    }
    console.out(text);
    const bool lost = std::any_of(repair.findings.begin(), repair.findings.end(), [](const auto& finding) {
      return finding.kind == Util::FindingKind::LostLetters;
    });
    console.err(
        file +
        (lost ? Message(": bokstavene som er tapt, kan ikke hentes tilbake. Ingenting er endret.")
              : Message(": kan ikke skrives om til ANSI uten " AA " miste tegn. Ingenting er endret.")) +
        Lf);
    return ExitCode::NotAsWritten;
  }

  // Windows refuses to change a read-only file; ask before anything is made.
  if (files.IsReadOnly(path)) {
    console.err(file + ": filen er skrivebeskyttet. Ingenting er endret." + Lf);
    return ExitCode::AccessDenied;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::optional<std::string> backup = FreeName(path);
    if (!backup) {
      console.err(file + ": det finnes ikke noe ledig navn til originalen (" + file +
                  ".utf8 ...). Ingenting er endret." + Lf);
      return ExitCode::AccessDenied;
    }
    switch (files.ReplaceWholeFile(path, repair.bytes, *backup)) {
      case Platform::FileStatus::Ok: {
        console.out(file + ": skrevet om fra " + EncodingName(repair.encoding) +
                    " til ANSI (Windows-1252). Originalen er tatt vare p" AA " som " + Pcs(*backup) + "." +
                    Lf);
        const Util::SetupCheck after = Util::CheckSetupText(repair.bytes);
        if (after.Worst() != FindingSeverity::Note) {
          console.err("Filen har fortsatt andre feil: kj" OE "r INI_Fil check \"" + file + "\"." + Lf);
        }
        return ExitCode::Done;
      }
      case Platform::FileStatus::Exists:
        continue;  // the name was taken meanwhile: the next free one
      case Platform::FileStatus::ReadOnly:
        console.err(file + ": filen er skrivebeskyttet. Ingenting er endret." + Lf);
        return ExitCode::AccessDenied;
      case Platform::FileStatus::SharingViolation:
        console.err(file + ": et annet program holder filen " AA "pen. Ingenting er endret." + Lf);
        return ExitCode::AccessDenied;
      case Platform::FileStatus::DiskFull:
        console.err(file + ": det er ikke plass p" AA " disken. Ingenting er endret." + Lf);
        return ExitCode::AccessDenied;
      case Platform::FileStatus::OnlyAsBackup:
        // Windows failed half-way through the swap, and neither finishing
        // nor undoing it worked: the user must know where the file is.
        console.err(file +
                    ": Windows klarte ikke " AA " bytte filene, og ikke " AA
                    " sette originalen tilbake. Originalen ligger n" AA " som " +
                    Pcs(*backup) + ": gi den navnet " + file + " igjen." + Lf);
        return ExitCode::AccessDenied;
      case Platform::FileStatus::AccessDenied:
        console.err(file + ": ingen tilgang til " AA " skrive filen eller mappen. Ingenting er endret." + Lf);
        return ExitCode::AccessDenied;
      default:
        console.err(file + ": Windows kunne ikke skrive filen om. Ingenting er endret." + Lf);
        return ExitCode::AccessDenied;
    }
  }
  console.err(file + ": fant ikke et ledig navn til originalen. Ingenting er endret." + Lf);
  return ExitCode::AccessDenied;
}

Message SetupFileState(const std::string& path) {
  const Util::SetupCheck check = Util::CheckSetupFile(path);
  const FindingSeverity worst = check.Worst();
  if (worst == FindingSeverity::Missing) {
    return "Filen finnes ikke: programmet f" AA "r standardverdiene.";
  }
  const Message checkIt = " Kj" OE "r INI_Fil check for detaljer.";
  if (worst == FindingSeverity::Unreadable) {
    return "Filen finnes, men programmet kan ikke lese den og f" AA "r standardverdiene: " +
           check.findings.front().text + checkIt;
  }
  for (const Util::SetupFinding& finding : check.findings) {
    if (finding.kind == Util::FindingKind::Empty) {
      return "Filen finnes, men er tom: programmet f" AA "r standardverdiene.";
    }
  }
  if (worst == FindingSeverity::Misread) {
    std::size_t count = 0;
    for (const Util::SetupFinding& finding : check.findings) {
      count += finding.severity == FindingSeverity::Misread ? 1 : 0;
    }
    const Message encoding =
        check.encoding == SetupFileEncoding::Ansi || check.encoding == SetupFileEncoding::Utf16
            ? Message()
            : " Den er lagret som " + Util::Ours(EncodingName(check.encoding)) + ".";
    return "Filen finnes, men programmet leser ikke alt slik det st" AA "r (" +
           Util::Ours(std::to_string(count)) + " feil)." + encoding + checkIt;
  }
  return "Filen finnes.";
}

}  // namespace App
