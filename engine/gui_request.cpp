// Words of the request channel between the engine and the window side.
#include "engine/gui_request.h"

#include "engine/coroutine.h"

uint16_t GuiRequest = 0;
uintptr_t GuiRequestBlock[kGuiRequestBlockWords] = {};
uint32_t CodeCursorMode = 0;
uint16_t TraceSampleState = 0;
uint32_t InLineRequest = 0;
uint16_t RefreshAfterLineRequest = 0;
uint32_t DeferredRequest = 0;
uint32_t DeferredRequestArgument = 0;
uint16_t BeepPending = 0;
uint16_t StopRequest = 0;
uint16_t RunSetupAtExit = 0;
uint16_t WasRunning = 0;

void RequestWindowRefresh() { RaiseGuiRequest(kGuiRefreshDataWindows); }

void RaiseGuiRequest(uint16_t code) {
  GuiRequest = code;
  YieldToGui();
}
