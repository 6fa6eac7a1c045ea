// The dialog help of a unit test: it records the topics the help buttons open, installed for as
// long as it lives; the help installed before comes back when it goes.
#pragma once
#include <vector>

#include "frontend/qt/dialogs/dialog_base.h"

namespace qttest {

class RecordingDialogHelp final : public DialogHelp {
 public:
  RecordingDialogHelp() : before_(InstallDialogHelp(this)) {}
  ~RecordingDialogHelp() { InstallDialogHelp(before_); }
  RecordingDialogHelp(const RecordingDialogHelp&) = delete;
  RecordingDialogHelp& operator=(const RecordingDialogHelp&) = delete;

  void Open(int topic) override { topics.push_back(topic); }

  std::vector<int> topics;

 private:
  DialogHelp* before_;
};

}  // namespace qttest
