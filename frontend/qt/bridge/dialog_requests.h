// The engine's requests that the dialogs and the cell windows' search answer: the module list
// (kGuiChooseModule), the history or symbol list (kGuiListDialog) and the text search
// (kGuiTextSearch) in the Command window or the current code window.
#pragma once
#include <optional>
#include <string>

#include "frontend/window_side/gui_requests.h"

class QWidget;
class TVNWindow;

// The module dialog over the request's modules (their names in display order, the current one
// selected): the chosen position, or nothing.
std::optional<uint16_t> ChooseModuleWithDialog(QWidget* frame, const ChooseModuleRequest& request);
// Takes the entries from the engine, then the history or symbol dialog: the chosen entry, or
// nothing (the Command window's ShowHistoryDialog runs it for request 12).
std::optional<std::string> ChooseFromListWithDialog(QWidget* frame, ListDialogRequest& request);
// The search of the request through `window`'s lines (none: not found). The request's
// direction preselects the find dialog and goes on in a repeat; its start column is where a
// repeat resumes on the previous hit's line.
TextSearchAnswer SearchWindowForRequest(TVNWindow* window, const TextSearchRequest& request);
// The window a text search (kGuiTextSearch) runs in and a page copy (kGuiCopyPage) copies: the
// Command window when it is active, else the current code window.
TVNWindow* EngineWindowForRequest();
