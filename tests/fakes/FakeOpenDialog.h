#pragma once
// An Open dialog that answers from a script instead of a user. Like the real
// one it keeps its file name between runs and changes it only on a confirmed
// run; it records the name each run started from and its owner.

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/OpenDialog.h"

namespace Fakes {

class FakeOpenDialog final : public Platform::OpenDialog {
 public:
  explicit FakeOpenDialog(std::string fileName = "Orvel.INI") : fileName_(std::move(fileName)) {}

  // The next run confirms `fullPath` (the path as the system returns it).
  void WillChoose(std::string fullPath) { answers_.emplace_back(std::move(fullPath)); }
  // The next run is cancelled.
  void WillCancel() { answers_.emplace_back(std::nullopt); }

  const std::string& FileName() const override { return fileName_; }
  void SetFileName(std::string fileName) override { fileName_ = std::move(fileName); }

  bool Execute(Platform::WindowHandle owner) override {
    offered.push_back(fileName_);
    owners.push_back(owner);
    if (answers_.empty()) {
      return false;  // nothing scripted: as if the dialog could not be shown
    }
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer) {
      return false;
    }
    fileName_ = std::move(*answer);
    return true;
  }

  std::vector<std::string> offered;  // the file name each run started from
  std::vector<Platform::WindowHandle> owners;

 private:
  std::string fileName_;
  std::deque<std::optional<std::string>> answers_;
};

}  // namespace Fakes
