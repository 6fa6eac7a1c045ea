// A window side as the engine sees it: one operation per request the engine raises.
//
// The console host (frontend/console) and the window program each derive from WindowSideHost
// and override what they can show. Every default is the answer of a window side that cannot
// show the request: a dialog is cancelled, a search finds nothing, a position stays in the
// current code window, help is not available, and a window that is absent is neither refreshed,
// shown nor scrolled. Only the error box and the end of the engine must be served by every host.
//
// ServeGuiRequest is the one dispatch over the request codes: it decodes the request
// (frontend/window_side/gui_requests.h), calls the host and writes its answer back. Its switch
// names every GuiRequestCode and has no default, so a code added to the engine without a case
// here does not compile.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/window_side/gui_requests.h"

class WindowSideHost {
 public:
  virtual ~WindowSideHost() = default;

  // kGuiErrorBox: an error box (CP932 text) with an OK button.
  virtual void ShowErrorBox(const ErrorBoxRequest& request) = 0;
  // kGuiEngineFinished: the engine has finished; the frame closes and does nothing else.
  virtual void EngineFinished() = 0;

  // kGuiInspect: a new data inspector.
  virtual void OpenInspector(const OpenInspectorRequest&) {}
  // kGuiChooseModule: the chosen position, or nothing (cancelled).
  virtual std::optional<uint16_t> ChooseModule(const ChooseModuleRequest&) {
    return std::nullopt;
  }
  // kGuiTextSearch: the hit, or not found.
  virtual TextSearchAnswer SearchText(const TextSearchRequest&) { return {}; }
  // kGuiScrollRegion: move the pane's image by one row.
  virtual void ScrollRegion(const ScrollRegionRequest&) {}
  // kGuiRefreshDataWindows: recount and redraw every data window that is not minimised.
  virtual void RefreshDataWindows() {}
  // kGuiRefreshBreakWindow.
  virtual void RefreshBreakWindow(const RefreshBreakWindowRequest&) {}
  // kGuiCodeWindowForward: bring the other code window forward.
  virtual void BringCodeWindowForward() {}
  // kGuiCodeWindowChoose: true when the position belongs in the other code window.
  virtual bool ChooseCodeWindow(const CodeWindowChoiceRequest&) { return false; }
  // kGuiRefreshWatchWindow: refresh the Watch window and bring it forward.
  virtual void RefreshWatchWindow() {}
  // kGuiListDialog: the chosen entry, or nothing (cancelled). A host that shows the dialog
  // takes the entries first with CollectListDialogEntries.
  virtual std::optional<std::string> ChooseFromList(ListDialogRequest&) {
    return std::nullopt;
  }
  // kGuiInputModeHint.
  virtual void ShowInputModeHint(const InputModeHintRequest&) {}
  // kGuiHelp: without a help file, the engine's own text says that there is none.
  virtual void OpenHelp(const HelpRequest& request);
  // kGuiPaste: the clipboard's text as pending input (SetPendingInput).
  virtual void PasteClipboard() {}
  // kGuiCopyPage: the active engine window's page to the clipboard.
  virtual void CopyPage() {}
  // kGuiCycleWindow.
  virtual void CycleWindow(const CycleWindowRequest&) {}
  // kGuiOptionDialog: the execution-mode dialog.
  virtual void OptionDialog() {}
  // kGuiCopyText.
  virtual void CopyToClipboard(const CopyTextRequest&) {}
  // kGuiZoom: maximise or restore the active child window.
  virtual void ToggleZoom() {}
  // kGuiLoaded: a program was loaded; the code windows' locks are reset.
  virtual void ProgramLoaded() {}
  // kGuiScrollPosition.
  virtual void SetScrollPosition(const ScrollPositionRequest&) {}
  // kGuiGoToLine: the code window's line or address dialog.
  virtual void GoToLineDialog() {}
  // kGuiProjectAction: the project file's layout 0 again.
  virtual void ProjectAction() {}
  // kGuiShowPc: the PC in the code window.
  virtual void ShowPc() {}
  // kGuiTraceHistory: refresh the History window.
  virtual void RefreshHistoryWindow() {}
  // kGuiActivateWindow.
  virtual void ActivateWindow(const ActivateWindowRequest&) {}
};

// Carries out the pending GuiRequest on `host` and clears it; nothing when none is pending.
// Codes that are not GuiRequestCodes are never raised and need nothing.
void ServeGuiRequest(WindowSideHost& host);
// Carries out request `code` on `host` (GuiRequest is left as it is).
void DispatchGuiRequest(WindowSideHost& host, uint16_t code);
