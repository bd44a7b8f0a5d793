// The window toolkit for real: key handling as in a dialog box, picture
// buttons that leave the focus alone and speak to screen readers, and the
// report of a failing handler.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace {

HWND Hwnd(const Platform::Control& control) {
  return reinterpret_cast<HWND>(control.Handle());
}

struct Report {
  Platform::WindowHandle owner;
  std::string message;
  bool resourcesReleased;
};

// A form with an edit box, a panel with a push button, and a picture button;
// the edit box or the push button comes first in the focus order.
class TestForm : public Platform::Form {
 public:
  explicit TestForm(bool editFirst) : Platform::Form("TTestForm", "Test", 200, 100, "MS Sans Serif", 11) {
    if (editFirst) {
      AddEditBox(edit, *this, 11, {8, 8, 100, 21}, "text");
    }
    AddPicture();
    AddPanel(panel, 12, 41);
    AddPushButton(button, panel, 13, {8, 8, 75, 25}, "Button", [this](Platform::Control*) { Pressed(); });
    if (!editFirst) {
      AddEditBox(edit, *this, 11, {8, 8, 100, 21}, "text");
    }
  }

  void AddPicture() {
    AddPictureButton(picture, 14, {170, 8, 23, 22}, "NOSUCHBITMAP", 1, "Tip",
                     [this](Platform::Control*) { ++pictureClicks; });
  }

  void Pressed() {
    ++clicks;
    if (failure != nullptr) {
      struct Resource {  // released when the failure leaves the handler
        bool* released;
        ~Resource() { *released = true; }
      } held{&released};  // NOLINT(clang-analyzer-deadcode.DeadStores): kept for its destructor
      released = false;
      throw std::runtime_error(failure);
    }
  }

  Platform::EditBox edit;
  Platform::Panel panel;
  Platform::PushButton button;
  Platform::PictureButton picture;
  int clicks = 0;
  int pictureClicks = 0;
  const char* failure = nullptr;
  bool released = true;
};

// Shows the form, active, with the focus in its edit box; whether it got there.
bool ShownWithFocusInEdit(TestForm& form) {
  ShowWindow(Hwnd(form), SW_SHOW);
  SetForegroundWindow(Hwnd(form));
  SetFocus(Hwnd(form.edit));
  return GetFocus() == Hwnd(form.edit);
}

// Posts `keys` (down and up) to `target`, then closes the form, and runs the loop.
void RunWithKeys(TestForm& form, HWND target, const std::vector<WPARAM>& keys) {
  for (WPARAM key : keys) {
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PostMessageA(target, WM_KEYUP, key, 0xC0000001);
  }
  PostMessageA(Hwnd(form), WM_CLOSE, 0, 0);
  Platform::RunEventLoop(form);
}

// Keys reach the first control in the focus order; the loop's dialog
// handling moves the focus with Tab and turns Enter into a press of the
// focused push button.
TEST(WindowKeys, EnterAndSpacePressOnlyTheFocusedPushButton) {
  const struct {
    const char* name;
    bool editFirst;  // the edit box takes the first focus, else the push button
    std::vector<WPARAM> keys;
    int clicks;
  } cases[] = {
      {"Enter on the push button", false, {VK_RETURN}, 1},
      {"space on the push button", false, {VK_SPACE}, 1},
      {"Escape on the push button", false, {VK_ESCAPE}, 0},
      {"Enter in the edit box", true, {VK_RETURN}, 0},
      {"Escape in the edit box", true, {VK_ESCAPE}, 0},
      {"Tab to the push button, Enter", true, {VK_TAB, VK_RETURN}, 1},
      {"Tab twice: back in the edit box, Enter", true, {VK_TAB, VK_TAB, VK_RETURN}, 0},
  };
  for (const auto& c : cases) {
    TestForm form(c.editFirst);
    RunWithKeys(form, c.editFirst ? Hwnd(form.edit) : Hwnd(form.button), c.keys);
    EXPECT_EQ(form.clicks, c.clicks) << c.name;
  }
}

TEST(WindowFocus, PictureButtonClickRunsItsHandlerAndLeavesTheFocus) {
  TestForm form(true);
  ASSERT_TRUE(ShownWithFocusInEdit(form));
  const HWND picture = Hwnd(form.picture);
  SendMessageA(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(picture, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(form.pictureClicks, 1);
  EXPECT_EQ(GetFocus(), Hwnd(form.edit));

  // Released outside the button: no click.
  SendMessageA(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(picture, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
  EXPECT_EQ(form.pictureClicks, 1);
}

// Written out, as the toolkit does: the import libraries' one has been seen to
// resolve to the wrong thing in a static build.
constexpr GUID kIidAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// A control's accessible object as a screen reader gets it, released at the end.
class AccessibleOf {
 public:
  explicit AccessibleOf(HWND control) {
    AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                               reinterpret_cast<void**>(&object_));
  }
  ~AccessibleOf() {
    if (object_ != nullptr) {
      object_->Release();
    }
  }
  AccessibleOf(const AccessibleOf&) = delete;
  AccessibleOf& operator=(const AccessibleOf&) = delete;
  IAccessible* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  IAccessible* object_ = nullptr;
};

VARIANT Self() {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

std::wstring Take(BSTR text) {
  std::wstring taken = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return taken;
}

class WindowAccessibility : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(WindowAccessibility, PictureButtonIsANamedPushButtonThatNeverTakesTheFocus) {
  TestForm form(true);
  const HWND picture = Hwnd(form.picture);
  const struct {
    const char* name;
    bool enabled;
    LONG state;
  } cases[] = {{"enabled", true, 0}, {"disabled", false, STATE_SYSTEM_UNAVAILABLE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EnableWindow(picture, c.enabled);
    AccessibleOf button(picture);
    ASSERT_TRUE(button);
    BSTR text = nullptr;
    EXPECT_EQ(button->get_accName(Self(), &text), S_OK);
    EXPECT_EQ(Take(text), L"Tip");
    VARIANT role{};
    EXPECT_EQ(button->get_accRole(Self(), &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_PUSHBUTTON);
    VARIANT state{};
    EXPECT_EQ(button->get_accState(Self(), &state), S_OK);
    EXPECT_EQ(state.vt, VT_I4);
    EXPECT_EQ(state.lVal & ~STATE_SYSTEM_INVISIBLE, c.state);  // never focusable
    EXPECT_EQ(button->get_accDefaultAction(Self(), &text), S_OK);
    EXPECT_FALSE(Take(text).empty());
    VARIANT other = Self();
    other.lVal = 1;  // the button has no children
    EXPECT_EQ(button->get_accName(other, &text), E_INVALIDARG);
  }
  // The window's own text stays empty: the name is the object's.
  EXPECT_EQ(GetWindowTextLengthA(picture), 0);
}

// Runs the messages that are waiting.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

TEST_F(WindowAccessibility, DefaultActionClicksFromTheMessageLoopAndLeavesTheFocus) {
  TestForm form(true);
  ASSERT_TRUE(ShownWithFocusInEdit(form));
  AccessibleOf button(Hwnd(form.picture));
  ASSERT_TRUE(button);
  ASSERT_EQ(button->accDoDefaultAction(Self()), S_OK);
  EXPECT_EQ(form.pictureClicks, 0) << "the click ran inside the client's call";
  Pump();
  EXPECT_EQ(form.pictureClicks, 1);
  EXPECT_EQ(GetFocus(), Hwnd(form.edit));

  // Where the mouse could not click: a disabled button, or any button of a
  // window that a box has disabled while it is open.
  const struct {
    const char* name;
    HWND disabled;
  } cases[] = {{"disabled button", Hwnd(form.picture)}, {"disabled window", Hwnd(form)}};
  for (const auto& c : cases) {
    EnableWindow(c.disabled, FALSE);
    EXPECT_EQ(button->accDoDefaultAction(Self()), S_OK);
    Pump();
    EXPECT_EQ(form.pictureClicks, 1) << c.name;
    EnableWindow(c.disabled, TRUE);
  }
}

TEST_F(WindowAccessibility, ObjectOutlivesItsButtonAndSaysSo) {
  auto form = std::make_unique<TestForm>(true);
  AccessibleOf button(Hwnd(form->picture));
  ASSERT_TRUE(button);
  form.reset();  // the window goes while the client still holds the object
  BSTR text = nullptr;
  EXPECT_EQ(button->get_accName(Self(), &text), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(button->accDoDefaultAction(Self()), CO_E_OBJNOTCONNECTED);
}

TEST(WindowFailures, AFailingHandlerIsReportedAfterItsResourcesAndTheFormGoesOn) {
  std::vector<Report> reports;
  TestForm* current = nullptr;
  Platform::SetFailureReport([&](Platform::WindowHandle owner, const std::string& message) {
    reports.push_back({owner, message, current->released});
  });
  TestForm form(false);
  current = &form;
  form.failure = "Failed to set data for 'INI-Fil'";
  SendMessageA(Hwnd(form.button), BM_CLICK, 0, 0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].owner, form.Handle());
  EXPECT_EQ(reports[0].message, "Failed to set data for 'INI-Fil'");
  EXPECT_TRUE(reports[0].resourcesReleased);

  // The form lives on, and the next command runs.
  form.failure = nullptr;
  ASSERT_TRUE(IsWindow(Hwnd(form)));
  SendMessageA(Hwnd(form.button), BM_CLICK, 0, 0);
  EXPECT_EQ(form.clicks, 2);
  EXPECT_EQ(reports.size(), 1u);
  Platform::SetFailureReport(nullptr);
}

}  // namespace
