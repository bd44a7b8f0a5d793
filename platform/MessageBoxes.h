#pragma once
// The message box through which the programs speak to the user.

#include <cstdint>
#include <string>

namespace Platform {

// A window of ours, as the platform knows it; 0 is no window.
using WindowHandle = std::uintptr_t;

namespace MessageBoxStyle {
inline constexpr std::uint32_t Ok = 0x0;                // no icon
inline constexpr std::uint32_t IconError = 0x10;        // stop icon
inline constexpr std::uint32_t IconInformation = 0x40;  // information icon
inline constexpr std::uint32_t SetForeground = 0x10000;
inline constexpr std::uint32_t TaskModal = 0x2000;
// No icon, foreground, modal to every window of the thread: the suite's notices.
inline constexpr std::uint32_t Notice = Ok | SetForeground | TaskModal;
}  // namespace MessageBoxStyle

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // Shows a modal box with one OK button and returns when the user has closed
  // it. A byte 13 in `text` starts a new line. Callers ignore the result.
  // With an owner, the owner takes no input while the box is up.
  virtual int Show(WindowHandle owner, const std::string& text, const std::string& caption,
                   std::uint32_t style) = 0;

  // The plain fallback: a modal dialog centred on the screen with `text`, one
  // OK button and the program title as caption.
  virtual void ShowPlain(const std::string& text) = 0;
};

}  // namespace Platform
