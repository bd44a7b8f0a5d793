#pragma once
// The window unit: the program's one window, with the path of the active
// setup file and the commands browse, save, information and exit.

#include <memory>

#include "platform/OpenDialog.h"
#include "platform/Window.h"

class TINIForm : public Platform::Form {
 public:
  // Creates the window, hidden, with every control of its layout, then runs
  // FormCreate.
  TINIForm();

  Platform::Panel Panel1;
  Platform::EditBox INI;
  Platform::PictureButton SpeedButton1;
  Platform::PushButton Lagre;
  Platform::PushButton Avslutt;
  Platform::Label Label1;
  std::unique_ptr<Platform::OpenDialog> Dialog;  // the Open dialog of the browse command
  Platform::PictureButton SpeedButton2;

  void SpeedButton1Click(Platform::Control* Sender);
  void AvsluttClick(Platform::Control* Sender);
  void FormCreate(Platform::Control* Sender);
  void LagreClick(Platform::Control* Sender);
  void SpeedButton2Click(Platform::Control* Sender);
};

// The program's main window; set while it exists.
extern TINIForm* INIForm;
