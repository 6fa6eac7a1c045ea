// The Command window (kind 11): the engine's console pane. It adds to the key bridge the paste
// of clipboard text as typed input, the history and symbol-extension keys as commands, and the
// rule that the focus follows the engine's input cursor into the current code window.
#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/qt/windows/main_window.h"
#include "frontend/window_side/gui_requests.h"

// The text of the last paste; PendingInput points into it while the engine types it.
extern std::unique_ptr<std::string> PasteBlock;
// Frees PasteBlock once the engine has typed it (PendingInput is null): the heartbeat's step.
void FreeTypedPasteBlock();
// The clipboard's text as the engine types it: CP932, every line end (LF, CR LF or CR) one
// carriage return; characters without a CP932 form are left out and counted in
// `unconvertible`.
std::string PasteText(const QString& clipboard, int* unconvertible);


class TCMDWindow : public TMainWindow {
 public:
  TCMDWindow(QWidget* client, const QString& title, WindowServices& services);

  // ProcessKey, then the current code window comes forward when the engine's input cursor went
  // into the code pane.
  void ProcessKey() override;

  // Command 484: Shift+F2 for the engine, whose line editor opens its history list.
  void CmHistory();
  // Command 485: Shift+F6, the symbol-extension list.
  void CmSymbolExtension();
  // Command 409 and request 15: the clipboard's text becomes PendingInput; the engine is not
  // resumed here (the next heartbeat tick types it). False when the clipboard holds no text.
  bool CmPaste();
  // 409 is enabled while the clipboard holds text and the engine is not busy.
  bool CePaste() const;
  // Request 12: the history or symbol-extension list dialog, its answer for the engine;
  // afterwards the engine sees the shift keys held now.
  std::optional<std::string> ShowHistoryDialog(ListDialogRequest& request);
  // An item of the window's popup ("childMenu": 406, 407, 409, 484, 485).
  void RunMenuCommand(int id);
};
