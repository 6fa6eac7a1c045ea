// The one dispatch of the engine's requests to a window side.
#include "frontend/window_side/window_side_host.h"

#include "engine/window_side.h"

void WindowSideHost::OpenHelp(const HelpRequest&) {
  ShowErrorBox(ErrorBoxOf(StringText(kErrorNoHelpFile + 1)));
}

void DispatchGuiRequest(WindowSideHost& host, uint16_t code) {
  // No default: -Wswitch (an error for this library) names a code that has no case.
  switch (static_cast<GuiRequestCode>(code)) {
    case kGuiInspect: host.OpenInspector(DecodeInspect()); return;
    case kGuiChooseModule: AnswerChooseModule(host.ChooseModule(DecodeChooseModule())); return;
    case kGuiTextSearch: AnswerTextSearch(host.SearchText(DecodeTextSearch())); return;
    case kGuiScrollRegion: host.ScrollRegion(DecodeScrollRegion()); return;
    case kGuiRefreshDataWindows: host.RefreshDataWindows(); return;
    case kGuiRefreshBreakWindow: host.RefreshBreakWindow(DecodeRefreshBreakWindow()); return;
    case kGuiCodeWindowForward: host.BringCodeWindowForward(); return;
    case kGuiCodeWindowChoose:
      AnswerCodeWindowChoice(host.ChooseCodeWindow(DecodeCodeWindowChoice()));
      return;
    case kGuiRefreshWatchWindow: host.RefreshWatchWindow(); return;
    case kGuiErrorBox: host.ShowErrorBox(DecodeErrorBox()); return;
    case kGuiListDialog: {
      ListDialogRequest request = DecodeListDialog();
      AnswerListDialog(request, host.ChooseFromList(request));
      return;
    }
    case kGuiInputModeHint: host.ShowInputModeHint(DecodeInputModeHint()); return;
    case kGuiHelp: host.OpenHelp(DecodeHelp()); return;
    case kGuiPaste: host.PasteClipboard(); return;
    case kGuiCopyPage: host.CopyPage(); return;
    case kGuiCycleWindow: host.CycleWindow(DecodeCycleWindow()); return;
    case kGuiOptionDialog: host.OptionDialog(); return;
    case kGuiCopyText: host.CopyToClipboard(DecodeCopyText()); return;
    case kGuiZoom: host.ToggleZoom(); return;
    case kGuiLoaded: host.ProgramLoaded(); return;
    case kGuiScrollPosition: host.SetScrollPosition(DecodeScrollPosition()); return;
    case kGuiGoToLine: host.GoToLineDialog(); return;
    case kGuiProjectAction: host.ProjectAction(); return;
    case kGuiShowPc: host.ShowPc(); return;
    case kGuiTraceHistory: host.RefreshHistoryWindow(); return;
    case kGuiActivateWindow: host.ActivateWindow(DecodeActivateWindow()); return;
    case kGuiEngineFinished: host.EngineFinished(); return;
  }
  // 3, 25 and any other code: never raised, nothing to do.
}

void ServeGuiRequest(WindowSideHost& host) {
  const uint16_t code = GuiRequest;
  if (code == 0) return;
  // The end and the project action are taken off before they are carried out: the frame closes,
  // or the layout's windows are refreshed, with no request pending.
  const bool clear_first = code == kGuiEngineFinished || code == kGuiProjectAction;
  if (clear_first) GuiRequest = 0;
  DispatchGuiRequest(host, code);
  if (!clear_first) GuiRequest = 0;
}
