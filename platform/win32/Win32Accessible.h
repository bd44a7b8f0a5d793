#pragma once
// What screen readers see of a push button that our own window procedure
// draws: an accessible object (MSAA) with the button's name, the role of a
// push button, its state and a default action that presses it.
#include <windows.h>

#include <string>

namespace Platform {
namespace win32 {

class AccessibleButton;

// The accessible side of one button window. The window answers WM_GETOBJECT
// with Answer() and calls Disconnect() when it is destroyed; the object
// itself lives on as long as a client holds it and then says that its
// window is gone.
//
// The default action posts BM_CLICK to the window, so the click runs from
// the program's own message loop, never inside the client's call.
//
// The accessibility libraries (oleacc, ole32, oleaut32) are loaded at the
// first request, so that a start-up without a screen reader never pays for
// them.
class ButtonAccessibility {
 public:
  // `name` is what the button says in words (ANSI, Windows-1252).
  explicit ButtonAccessibility(std::string name);
  ~ButtonAccessibility();
  ButtonAccessibility(const ButtonAccessibility&) = delete;
  ButtonAccessibility& operator=(const ButtonAccessibility&) = delete;

  // The answer to WM_GETOBJECT for `hwnd`: our object for OBJID_CLIENT, else
  // 0, which leaves the answer to the system (DefWindowProc).
  LRESULT Answer(HWND hwnd, WPARAM wParam, LPARAM lParam);

  // The window is being destroyed: clients still holding the object get
  // "not connected" from now on.
  void Disconnect();

 private:
  std::string name_;
  AccessibleButton* object_ = nullptr;
};

}  // namespace win32
}  // namespace Platform
