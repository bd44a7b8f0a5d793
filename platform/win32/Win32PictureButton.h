#pragma once
// The picture button's window, as the form creates it.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Win32WindowSupport.h"

namespace Platform {
namespace win32 {

// One picture at every size the program has it: each a strip of square
// images side by side, the first of which is the normal look. Only the
// 96-DPI strip is loaded at once; a larger one when a density first asks
// for it.
class PictureStrips {
 public:
  // The bitmap resource `name` of `module`, drawn for 96 pixels per inch,
  // and those drawn for higher densities, `name` followed by their size in
  // pixels ("24", "32"). Missing ones are left out.
  PictureStrips(HMODULE module, const std::string& name, int imageCount);

  // The strip to draw at `dpi`: the largest whose images are no larger than
  // the 96-DPI one scaled to that density. Pictures are never stretched.
  // Null when there is no 96-DPI picture.
  HBITMAP For(int dpi) const;

  int ImageCount() const { return imageCount_; }

 private:
  struct LargerStrip {
    int size;  // height of the images, in pixels
    mutable GdiObject<HBITMAP> bitmap;
    mutable bool loaded = false;  // tried; the bitmap stays null when it is missing
  };
  HMODULE module_;
  std::string name_;
  int imageCount_;
  GdiObject<HBITMAP> base_;  // the 96-DPI strip
  int baseSize_ = 0;
  std::vector<LargerStrip> larger_;  // smallest first
};

// The colours the pictures are drawn in. In a high-contrast scheme, the
// black of the pictures (their outlines, the folder's arrow) is drawn in the
// scheme's button-text colour, which the scheme makes stand out against the
// button face; otherwise the pictures keep their own colours.
struct PictureScheme {
  bool highContrast = false;
  COLORREF text = RGB(0, 0, 0);

  // The system's scheme now.
  static PictureScheme Current();
};

// Draws a picture button in `rect` of `dc`: a raised face, sunken when
// `down`, and the first image of the strip for `dpi`, centred, its
// bottom-left pixel's colour letting the face show through.
void DrawPictureButton(HDC dc, const RECT& rect, const PictureStrips& pictures, int dpi, bool down,
                       const PictureScheme& scheme);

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
