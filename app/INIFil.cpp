#include "app/INIFil.h"

#include "Version.h"
#include "app/Commands.h"
#include "app/ControlIds.h"
#include "config/Util.h"

TINIForm* INIForm = nullptr;

namespace {

// The layout, in pixels at 96 pixels per inch.
constexpr int kClientWidth = 310;
constexpr int kClientHeight = 117;
constexpr int kFontHeight = 11;  // "MS Sans Serif" 8 points
constexpr const char* kLayoutCaption = "Lyng-Orvel oppsettsfil";
constexpr const char* kVersion = PROGRAM_VERSION;

}  // namespace

TINIForm::TINIForm()
    : Platform::Form("TINIForm", kLayoutCaption, kClientWidth, kClientHeight, "MS Sans Serif", kFontHeight),
      Dialog(Platform::CreateOpenDialog(App::SetupFileDialogSettings())) {
  namespace Id = App::ControlId;
  // Created, and stacked, in the layout's order; the focus order follows it.
  AddPictureButton(SpeedButton1, Id::SpeedButton1, {280, 40, 23, 22}, "FOLDERBITMAP", 1, "Velg fil",
                   [this](Platform::Control* sender) { SpeedButton1Click(sender); });
  AddLabel(Label1, Id::Label1, 16, 16, "Velg hvilken oppsettsfil Lyng-Orvel skal bruke:");
  AddPictureButton(SpeedButton2, Id::SpeedButton2, {280, 8, 23, 22}, "BULBBITMAP", 2, "Informasjon",
                   [this](Platform::Control* sender) { SpeedButton2Click(sender); });
  AddPanel(Panel1, Id::Panel1, 41);
  AddPushButton(Lagre, Panel1, Id::Lagre, {16, 8, 75, 25}, "Lagre",
                [this](Platform::Control* sender) { LagreClick(sender); });
  AddPushButton(Avslutt, Panel1, Id::Avslutt, {216, 8, 75, 25}, "Avslutt",
                [this](Platform::Control* sender) { AvsluttClick(sender); });
  AddEditBox(INI, *this, Id::INI, {16, 40, 257, 21}, "INI");
  FormCreate(this);
}

void TINIForm::FormCreate(Platform::Control* /*Sender*/) {
  SetCaption(Caption() + ", versjon " + kVersion);
  INI.SetText(Util::AktivIniFil);
}

// Browse; a confirmed file is saved at once, as if Lagre had been clicked.
void TINIForm::SpeedButton1Click(Platform::Control* Sender) {
  if (App::BrowseForSetupFile(*Dialog, Handle(), [this](const std::string& path) { INI.SetText(path); })) {
    LagreClick(Sender);
  }
}

// Save the path exactly as the edit box holds it. A failed registry write
// leaves here for the general error report.
void TINIForm::LagreClick(Platform::Control* /*Sender*/) {
  App::SaveSetupFileChoice(INI.Text(), Handle());
}

void TINIForm::SpeedButton2Click(Platform::Control* /*Sender*/) {
  App::ShowInformation(Handle());
}

void TINIForm::AvsluttClick(Platform::Control* /*Sender*/) {
  Close();
}
