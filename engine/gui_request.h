// The engine's requests to the window side and the words the two sides share for them.
//
// The engine sets GuiRequest and its block, then yields; the window side carries the request
// out after repainting and sets the code to 0. The block's words are wide enough for a host
// pointer, so a buffer address handed over is never cut to 32 bits.
#pragma once
#include <cstdint>

enum GuiRequestCode : uint16_t {
  kGuiInspect = 1,
  kGuiChooseModule = 2,
  kGuiTextSearch = 4,
  kGuiScrollRegion = 5,
  kGuiRefreshDataWindows = 6,
  kGuiRefreshBreakWindow = 7,
  kGuiCodeWindowForward = 8,
  kGuiCodeWindowChoose = 9,
  kGuiRefreshWatchWindow = 10,
  kGuiErrorBox = 11,
  kGuiListDialog = 12,
  kGuiInputModeHint = 13,
  kGuiHelp = 14,
  kGuiPaste = 15,
  kGuiCopyPage = 16,
  kGuiCycleWindow = 17,
  kGuiOptionDialog = 18,
  kGuiCopyText = 19,
  kGuiZoom = 20,
  kGuiLoaded = 21,
  kGuiScrollPosition = 22,
  kGuiGoToLine = 23,
  kGuiProjectAction = 24,
  kGuiShowPc = 26,
  kGuiTraceHistory = 27,
  kGuiActivateWindow = 28,
  kGuiEngineFinished = 100,
};

constexpr int kGuiRequestBlockWords = 16;

extern uint16_t GuiRequest;
extern uintptr_t GuiRequestBlock[kGuiRequestBlockWords];  // 0..2 arguments, 3 reply

extern uint32_t CodeCursorMode;    // 1 while the cursor is in the code pane
extern uint16_t TraceSampleState;  // 0, 1 sampling, 2 stopped (history refresh pending)
extern uint32_t InLineRequest;     // 1 while RunLineRequest runs
extern uint32_t DeferredRequest;   // 0 none, 1..10 a plug-in request, 0xFF while it runs
extern uint32_t DeferredRequestArgument;
extern uint16_t BeepPending;  // beeps the window side plays at its next paint

// Sets the request and yields, so the window side serves it at once.
void RaiseGuiRequest(uint16_t code);
