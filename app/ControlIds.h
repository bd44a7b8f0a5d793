#pragma once
// How the system identifies the main window and its controls. Tools that
// drive the window from outside (the end-to-end tests) rely on these values.
//
// Windows:
//   top level  class "TINIForm", owned by the program's hidden application
//              window (class "TApplication", text = the program title), which
//              is the program's task-bar entry
//   Lagre, Avslutt  class "Button", children of Panel1
//   INI        class "Edit", child of the form
//   Label1     class "Static", child of the form
//   Panel1     class "TPanel", child of the form
//   SpeedButton1, SpeedButton2  class "TSpeedButton", children of the form
//
// Control identifiers (GetDlgCtrlID):

namespace App::ControlId {
inline constexpr int SpeedButton1 = 101;
inline constexpr int Label1 = 102;
inline constexpr int SpeedButton2 = 103;
inline constexpr int Panel1 = 104;
inline constexpr int Lagre = 105;
inline constexpr int Avslutt = 106;
inline constexpr int INI = 107;
}  // namespace App::ControlId
