#pragma once
// A small window toolkit: one top-level form with the few controls our window
// uses (push button, picture button, label, panel, edit box), tool tips,
// keyboard focus, the event loop and the report of failures in handlers.
//
// Positions and sizes are given in pixels at 96 pixels per inch; the toolkit
// scales them, and the form's font, to the density of the monitor the form is
// on, and lays the form out again when that density changes.
//
// Focus and keys work as in a dialog box: Tab and Shift+Tab move the focus
// through the controls that take it, in the order they were created; Enter
// presses the focused push button and does nothing elsewhere; Escape does
// nothing. Picture buttons, labels and panels never take the focus.

#include <functional>
#include <memory>
#include <string>

#include "platform/MessageBoxes.h"

namespace Platform {

// A rectangle within the parent's client area, at 96 pixels per inch.
struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class Control;

// Runs when a control is clicked; `sender` is that control.
using ClickHandler = std::function<void(Control* sender)>;

// Something that has a window: the form or one of its controls. The window
// lives as long as the form's window; Handle() is 0 before it is created and
// after the form has closed.
class Control {
 public:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  WindowHandle Handle() const { return handle_; }

 protected:
  friend class Form;
  WindowHandle handle_ = 0;
};

// A panel with a one-pixel raised edge and no caption, docked to the bottom of
// the form over its full width. Push buttons may be placed in it.
class Panel : public Control {};

// A push button with a caption; takes the focus.
class PushButton : public Control {};

// A button that shows a picture on a raised button face and never takes the
// focus: a click on it leaves the focus where it was. Screen readers find it
// as a push button named after its tool tip; their default action clicks it.
class PictureButton : public Control {};

// One line of text, sized to its text; never takes the focus.
class Label : public Control {};

// A single-line editable text box; takes the focus.
class EditBox : public Control {
 public:
  // The text the box holds now (ANSI bytes).
  std::string Text() const;
  void SetText(const std::string& text);
};

// A top-level window of fixed size with a single-line frame, a system menu and
// a Minimise button but no Maximise button, in the button-face colour. Every
// control takes the form's font. The first form created is the program's main
// window: closing it ends the event loop.
class Form : public Control {
 public:
  // Creates the window, hidden, with window class `className`, caption
  // `caption` and a client area of the given size at 96 pixels per inch, and
  // the font `fontName` of `fontHeight` pixels at 96 pixels per inch.
  // Throws std::runtime_error when the system refuses to create it.
  Form(const std::string& className, const std::string& caption, int clientWidth, int clientHeight,
       const std::string& fontName, int fontHeight);
  ~Form() override;

  // Control creation; each call creates the control's window at once, on top
  // of those created before it, and the focus order follows creation order.
  // `id` is the control's identifier as the system reports it. A push button
  // or edit box goes into `parent` (the form or a panel of it).
  //
  // A picture button shows the first image of the bitmap resource
  // `bitmapName`, a strip of `imageCount` square images drawn for 96 pixels
  // per inch; at higher densities it shows, unstretched, the largest of the
  // same strips drawn larger (`bitmapName` followed by the size in pixels,
  // "24" or "32") that fits. In a high-contrast colour scheme the black of the
  // picture is drawn in the scheme's button-text colour.
  void AddPictureButton(PictureButton& button, int id, Bounds bounds, const std::string& bitmapName,
                        int imageCount, const std::string& toolTip, ClickHandler onClick);
  void AddLabel(Label& label, int id, int left, int top, const std::string& text);
  void AddPanel(Panel& panel, int id, int height);
  void AddPushButton(PushButton& button, Control& parent, int id, Bounds bounds, const std::string& text,
                     ClickHandler onClick);
  void AddEditBox(EditBox& box, Control& parent, int id, Bounds bounds, const std::string& text);

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // Closes the form once the current handler has returned.
  void Close();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Shows `mainForm` (made centred on the screen) and handles events until it
// closes.
// Returns the program's exit code.
int RunEventLoop(Form& mainForm);

// What the toolkit does with a failure (a std::exception) that leaves a click
// handler: by then the handler has ended and its resources are released.
// `owner` is the form whose handler failed. The program goes on afterwards.
using FailureReport = std::function<void(WindowHandle owner, const std::string& message)>;
void SetFailureReport(FailureReport report);

}  // namespace Platform
