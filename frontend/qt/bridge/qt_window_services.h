// The Qt window side's answers to what the heartbeat asks of the program around it: the boxes,
// the frame and its status bar, the data windows, the text selection, the PC and the
// re-initialisation. QtWindowSide owns one and hands it to its heartbeat.
#pragma once
#include "frontend/qt/bridge/heartbeat.h"

class VN_Frame;

class QtHeartbeatServices final : public HeartbeatServices {
 public:
  // The frame the boxes and the status bar belong to; null: there is none yet (or no longer).
  void set_frame(VN_Frame* frame) { frame_ = frame; }

  int ShowBox(const QString& title, const QString& text, int style) override;
  void CloseFrame() override;
  void RefreshDataWindows() override;
  void StepTextSelection() override;
  bool ReadPc(uint32_t* pc) override;
  void Reinitialize() override;
  TVNStatusBar* StatusBar() override;
  bool CtrlAltHeld() override;

 private:
  VN_Frame* frame_ = nullptr;
};
