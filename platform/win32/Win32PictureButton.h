#pragma once
// The picture button's window, as the form creates it.
#include <windows.h>

#include <memory>
#include <string>

namespace Platform {
namespace win32 {

// What one picture button's window draws and remembers. The form makes one per
// button, creates the window with class RegisteredClassName() and
// CreationParameter() as its creation parameter, and keeps this object until
// the window is gone.
class PictureButtonWindow {
 public:
  // `bitmapName` names a bitmap resource holding a strip of `imageCount`
  // square images, the first of which is the normal look. A missing bitmap
  // leaves the button face empty. `name` says in words what the button does,
  // for screen readers (its tool tip).
  PictureButtonWindow(const std::string& bitmapName, int imageCount, std::string name);
  ~PictureButtonWindow();
  PictureButtonWindow(const PictureButtonWindow&) = delete;
  PictureButtonWindow& operator=(const PictureButtonWindow&) = delete;

  // The window class, registered on first use. Throws std::runtime_error when
  // the system refuses to register it.
  static const char* RegisteredClassName();

  void* CreationParameter();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace win32
}  // namespace Platform
