// The requests the dialogs and the search answer.
#include "frontend/qt/bridge/dialog_requests.h"

#include <cstring>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/cells/tvn_window.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "frontend/qt/dialogs/list_dialogs.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/window_side/line_source.h"

namespace {

constexpr int32_t kWholeScreen = 0x7FFFFFFF;  // the engine windows' search has no line limit

}  // namespace

// The result is a position in request.order, not a module number: with order {5, 2, 9}, picking
// the last row returns 2. An empty request, a cancelled dialog or a position outside the list
// gives nullopt.
std::optional<uint16_t> ChooseModuleWithDialog(QWidget* frame, const ChooseModuleRequest& request) {
  if (request.count == 0 || request.order == nullptr) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(request.count);
  char name[kLineTextSize];
  for (uint16_t i = 0; i < request.count; ++i) {
    // The buffer is reused for each module, so it is emptied first; otherwise a lookup that writes
    // nothing would repeat the previous name.
    name[0] = '\0';
    GetSourceModuleName(request.order[i], name, sizeof name);
    names.emplace_back(name, strnlen(name, sizeof name));
  }
  std::optional<int> chosen = RunModuleDialog(frame, names, request.current_position);
  if (!chosen || *chosen < 0 || *chosen >= request.count) return std::nullopt;
  return static_cast<uint16_t>(*chosen);
}

std::optional<std::string> ChooseFromListWithDialog(QWidget* frame, ListDialogRequest& request) {
  if (request.line_buffer == nullptr) return std::nullopt;
  CollectListDialogEntries(request);
  return RunHistSymExtDialog(frame, request.history, request.entries);
}

// The request is written into the window's own search fields, which SearchWindowLines works from,
// and these stay changed after the call. A null window gives the default answer.
TextSearchAnswer SearchWindowForRequest(TVNWindow* window, const TextSearchRequest& request) {
  TextSearchAnswer answer;
  if (window == nullptr) return answer;
  uint16_t direction = window->search_direction;
  // Both direction bits are replaced from the request, while the word's other bits are kept.
  direction = static_cast<uint16_t>((direction & ~kSearchForwardOnlyBit) |
                                    (request.in_disassembly ? kSearchForwardOnlyBit : 0));
  direction = static_cast<uint16_t>(request.backwards ? direction & ~kSearchForwardBit
                                                      : direction | kSearchForwardBit);
  window->search_direction = direction;
  window->previous_hit_line = static_cast<int32_t>(request.previous_hit);
  window->hit_column = static_cast<uint16_t>(request.start_column);
  answer.found = window->SearchWindowLines(request.repeat ? 1 : 0,
                                           static_cast<int32_t>(request.start_line),
                                           kWholeScreen) != 0;
  // This tests the whole word after the search, so a backwards request in the disassembly, with
  // kSearchForwardOnlyBit still set, answers false.
  answer.backwards = window->search_direction == 0;
  if (answer.found) {
    // The window's hit line is one higher than the answer's: 1 becomes 0. The end column is
    // exclusive, so column 4 with length 3 gives 7.
    answer.hit_line = static_cast<uint32_t>(window->hit_line - 1);
    answer.hit_column = window->hit_column;
    answer.hit_end = static_cast<uint32_t>(window->hit_column) + window->hit_length;
  }
  return answer;
}

// The command window is chosen only while it is the active one; otherwise the current code window
// is used. The result is null when there is neither, or when the table's entry is not a TVNWindow.
TVNWindow* EngineWindowForRequest() {
  QMdiSubWindow* command = ChildWindowTable[window_kind::kCommand];
  if (command && ChildWindowClient && ChildWindowClient->activeSubWindow() == command)
    return dynamic_cast<TVNWindow*>(command);
  if (CurrentCodeWindowKind < 0) return nullptr;
  return dynamic_cast<TVNWindow*>(ChildWindowTable[CurrentCodeWindowKind]);
}
