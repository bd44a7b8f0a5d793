// Visual strings on the real system: the notice is a real message box, and a
// value written to a real setup file comes back decoded.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "config/Util.h"

namespace {

const char* const Caption = "Feil med visuell string";

// What the watcher saw of one message box.
struct SeenBox {
  std::vector<std::string> texts;  // the text controls
  int iconsShown = 0;              // visible icon controls that hold an icon
};

BOOL CALLBACK InspectChild(HWND child, LPARAM param) {
  auto& seen = *reinterpret_cast<SeenBox*>(param);
  char className[32] = {};
  GetClassNameA(child, className, sizeof className);
  if (lstrcmpiA(className, "Static") != 0) {
    return TRUE;
  }
  const auto style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE));
  if ((style & SS_TYPEMASK) == SS_ICON) {
    if (IsWindowVisible(child) && SendMessageA(child, STM_GETICON, 0, 0) != 0) {
      ++seen.iconsShown;
    }
    return TRUE;
  }
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(child)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(child, text.data(), static_cast<int>(text.size()))));
  if (!text.empty()) {
    seen.texts.push_back(text);
  }
  return TRUE;
}

// A dialog of this process with our caption, or none.
HWND FindNotice() {
  HWND box = FindWindowA("#32770", Caption);
  DWORD process = 0;
  if (box != nullptr && GetWindowThreadProcessId(box, &process) != 0 && process == GetCurrentProcessId()) {
    return box;
  }
  return nullptr;
}

// Closes every box with our caption that appears until `done` is set, and
// records what each one showed. Gives up on a box it cannot close, so that
// a failing test does not hang.
class NoticeWatcher {
 public:
  NoticeWatcher() : thread_([this] { Watch(); }) {}
  ~NoticeWatcher() { Stop(); }
  NoticeWatcher(const NoticeWatcher&) = delete;
  NoticeWatcher& operator=(const NoticeWatcher&) = delete;

  // Stops watching; returns the boxes seen.
  const std::vector<SeenBox>& Stop() {
    done_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
    return seen_;
  }

 private:
  void Watch() {
    using Clock = std::chrono::steady_clock;
    HWND last = nullptr;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!done_ && Clock::now() < deadline) {
      HWND box = FindNotice();
      if (box == nullptr || box == last) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      // Give the box a moment to finish its set-up (text, icon, buttons).
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      SeenBox seen;
      EnumChildWindows(box, InspectChild, reinterpret_cast<LPARAM>(&seen));
      seen_.push_back(seen);
      last = box;
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      for (int i = 0; i < 100 && IsWindow(box); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (IsWindow(box)) {
        PostMessageA(box, WM_CLOSE, 0, 0);
      }
    }
  }

  std::atomic<bool> done_{false};
  std::vector<SeenBox> seen_;
  std::thread thread_;
};

TEST(VisualNotice, AFailedDecodingShowsOneBoxWithTheTextAsItWas) {
  const std::string before = "AT[CR][FOO]x[256]y[CR";
  std::string text = before;
  NoticeWatcher watcher;
  Util::DecodeVisual(text);  // returns once the box is closed
  const std::vector<SeenBox>& boxes = watcher.Stop();

  EXPECT_EQ(text, "AT\rxyCR");
  ASSERT_EQ(boxes.size(), 1U) << "one notice however many tokens failed";
  EXPECT_EQ(boxes[0].texts, std::vector<std::string>{before});
  EXPECT_EQ(boxes[0].iconsShown, 0) << "the notice has no icon";
}

// A fresh folder under the temporary folder, removed with its files.
class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    path_ = std::string(base) + "OrvelVisual" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    for (const std::string& file : files_) {
      DeleteFileA(file.c_str());
    }
    RemoveDirectoryA(path_.c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string File(const std::string& name) {
    files_.push_back(path_ + name);
    return files_.back();
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

TEST(VisualSetupFile, ValuesInVisualFormComeBackDecoded) {
  TempFolder folder;
  const std::string previous = Util::AktivIniFil;
  Util::AktivIniFil = folder.File("Visual.ini");
  {
    std::ofstream ini(Util::AktivIniFil, std::ios::binary);
    ini << "[Modem]\r\nInit=AT[CR][LF]\r\nAe=[229]x\r\n";
  }
  EXPECT_EQ(Util::ReadSetupString("Modem", "Init", "", true), "AT\r\n");
  EXPECT_EQ(Util::ReadSetupString("Modem", "Init", "", false), "AT[CR][LF]");
  EXPECT_EQ(Util::ReadSetupString("Modem", "Missing", "[ESC]", true), "\x1B");
  EXPECT_EQ(Util::ReadSetupUpper("Modem", "Ae", "", true), "\xC5X") << "decoded, then upper-cased";

  // Every byte but the zero byte, which ends a text of the profile functions.
  std::string bytes;
  std::string visual;
  for (int b = 1; b < 256; ++b) {
    bytes += static_cast<char>(b);
    visual += Util::CharToVisual(static_cast<unsigned char>(b));
  }
  Util::WriteSetupString("Modem", "All", visual);
  EXPECT_EQ(Util::ReadSetupString("Modem", "All", "", false), visual) << "the visual form is stored as it is";
  EXPECT_EQ(Util::ReadSetupString("Modem", "All", "", true), bytes);
  Util::AktivIniFil = previous;
}

}  // namespace
