// The picture button's drawing with the program's own pictures: at each
// density the strip drawn for it, never stretched, the pictures unchanged in
// the normal scheme, and in high-contrast schemes outlines and arrow that
// stand out against the button face.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/win32/Win32PictureButton.h"

namespace {

std::string g_exePath;  // the program whose pictures are drawn, from the command line

using Platform::win32::DrawPictureButton;
using Platform::win32::PictureScheme;
using Platform::win32::PictureStrips;

// WCAG 2 relative luminance and contrast ratio.
double Luminance(COLORREF colour) {
  auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(colour)) + 0.7152 * channel(GetGValue(colour)) +
         0.0722 * channel(GetBValue(colour));
}

double Contrast(COLORREF a, COLORREF b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A 32-bit bitmap to draw on, in a memory device context.
class Canvas {
 public:
  Canvas(int width, int height) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC Dc() const { return dc_; }
  COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// The first image of a picture strip as stored in the program, pixel by pixel.
struct Source {
  int size = 0;
  std::vector<COLORREF> pixels;  // row by row, top first
  COLORREF transparent = 0;      // the bottom-left pixel's colour
  COLORREF At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)];
  }
};

Source LoadSource(HMODULE module, const std::string& name) {
  Source source;
  const auto bitmap =
      static_cast<HBITMAP>(LoadImageA(module, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (bitmap == nullptr) {
    return source;
  }
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  source.size = info.bmHeight;
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < source.size; ++y) {
    for (int x = 0; x < source.size; ++x) {
      source.pixels.push_back(GetPixel(dc, x, y));
    }
  }
  source.transparent = GetPixel(dc, 0, source.size - 1);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return source;
}

class PictureDrawing : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA(g_exePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << "cannot load " << g_exePath;
  }
  void TearDown() override {
    if (module_ != nullptr) {
      FreeLibrary(module_);
    }
  }
  HMODULE module_ = nullptr;
};

struct Picture {
  const char* name;
  int imageCount;
};
constexpr Picture kPictures[] = {{"FOLDERBITMAP", 1}, {"BULBBITMAP", 2}};

// Densities and the picture size drawn at each: the largest that is no larger
// than the 16-pixel picture scaled, else the 16-pixel one.
constexpr struct {
  int dpi;
  int size;
} kDensities[] = {{72, 16}, {96, 16}, {120, 16}, {144, 24}, {168, 24}, {192, 32}, {288, 32}};

// A button of the window's size (23 x 22 at 96 DPI) at `dpi`.
RECT ButtonAt(int dpi) {
  return RECT{0, 0, MulDiv(23, dpi, 96), MulDiv(22, dpi, 96)};
}

std::string StripName(const Picture& picture, int size) {
  return std::string(picture.name) + (size == 16 ? "" : std::to_string(size));
}

TEST_F(PictureDrawing, EachDensityGetsItsOwnSizeUnstretchedAndUnchanged) {
  for (const Picture& picture : kPictures) {
    const PictureStrips strips(module_, picture.name, picture.imageCount);
    for (const auto& density : kDensities) {
      SCOPED_TRACE(std::string(picture.name) + " at " + std::to_string(density.dpi) + " DPI");
      const Source source = LoadSource(module_, StripName(picture, density.size));
      ASSERT_EQ(source.size, density.size);
      const RECT button = ButtonAt(density.dpi);
      Canvas canvas(button.right, button.bottom);
      DrawPictureButton(canvas.Dc(), button, strips, density.dpi, false, PictureScheme{});
      const int left = (button.right - source.size) / 2;
      const int top = (button.bottom - source.size) / 2;
      int wrong = 0;
      int drawn = 0;
      for (int y = 0; y < source.size; ++y) {
        for (int x = 0; x < source.size; ++x) {
          const COLORREF expected = source.At(x, y);
          if (expected == source.transparent) {
            continue;
          }
          ++drawn;
          if (canvas.Pixel(left + x, top + y) != expected) {
            ++wrong;
          }
        }
      }
      EXPECT_GT(drawn, source.size * 2);
      EXPECT_EQ(wrong, 0) << "pixels that differ from the " << source.size << "-pixel picture";
    }
  }
}

TEST_F(PictureDrawing, HighContrastOutlinesStandOutAgainstTheFace) {
  // Schemes as Windows ships them, and one whose text colour is the bulb's
  // transparent olive, which must still not let the face through the outline.
  const struct {
    const char* name;
    COLORREF face;
    COLORREF text;
  } schemes[] = {
      {"black", RGB(0, 0, 0), RGB(255, 255, 255)},
      {"white", RGB(255, 255, 255), RGB(0, 0, 0)},
      {"#1", RGB(0, 0, 0), RGB(255, 255, 0)},
      {"#2", RGB(0, 0, 0), RGB(0, 255, 0)},
      {"olive text", RGB(0, 0, 0), RGB(0x80, 0x80, 0x00)},
  };
  for (const Picture& picture : kPictures) {
    const PictureStrips strips(module_, picture.name, picture.imageCount);
    for (const auto& density : kDensities) {
      if (density.dpi < 96) {
        continue;  // the button is smaller than the picture there: the frame shows through its edge
      }
      const Source source = LoadSource(module_, StripName(picture, density.size));
      ASSERT_EQ(source.size, density.size);
      const RECT button = ButtonAt(density.dpi);
      const int left = (button.right - source.size) / 2;
      const int top = (button.bottom - source.size) / 2;
      for (const auto& scheme : schemes) {
        SCOPED_TRACE(std::string(picture.name) + " at " + std::to_string(density.dpi) + " DPI, scheme " +
                     scheme.name);
        // The frame is drawn with the system's own face: where the picture is
        // transparent, the drawing is the same as in the normal scheme.
        Canvas normal(button.right, button.bottom);
        DrawPictureButton(normal.Dc(), button, strips, density.dpi, false, PictureScheme{});
        Canvas bare(button.right, button.bottom);
        DrawPictureButton(bare.Dc(), button, PictureStrips(module_, "NOSUCHBITMAP", 1), density.dpi, false,
                          PictureScheme{});
        Canvas canvas(button.right, button.bottom);
        DrawPictureButton(canvas.Dc(), button, strips, density.dpi, false, PictureScheme{true, scheme.text});
        int outline = 0;
        int faint = 0;
        int seeThrough = 0;  // outline pixels that let the face show
        int opaque = 0;
        for (int y = 0; y < source.size; ++y) {
          for (int x = 0; x < source.size; ++x) {
            const COLORREF drawn = canvas.Pixel(left + x, top + y);
            if (source.At(x, y) == source.transparent) {
              opaque += drawn != normal.Pixel(left + x, top + y) ? 1 : 0;
            } else if (source.At(x, y) == RGB(0, 0, 0)) {
              ++outline;
              faint += Contrast(drawn, scheme.face) < 4.5 ? 1 : 0;
              seeThrough += drawn == bare.Pixel(left + x, top + y) ? 1 : 0;
            }
          }
        }
        EXPECT_GT(outline, source.size);
        EXPECT_EQ(faint, 0) << "outline pixels under 4.5:1 against the face";
        EXPECT_EQ(seeThrough, 0) << "outline pixels where the face shows through";
        EXPECT_EQ(opaque, 0) << "background pixels that hide the face";
      }
    }
  }
}

}  // namespace

// usage: win32_window_tests PATH-TO-INI_Fil.exe (a Unix path is taken on drive Z:)
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s INI_Fil.exe\n", argv[0]);
    return 2;
  }
  g_exePath = argv[1];
  if (!g_exePath.empty() && g_exePath[0] == '/') {
    g_exePath = "Z:" + g_exePath;
  }
  return RUN_ALL_TESTS();
}
