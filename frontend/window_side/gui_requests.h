// The engine's requests in decoded form: one record per request that carries arguments, read
// from the request block by its decoder, and the answers that go back into the block.
//
// This file and its source are the only window-side code that indexes GuiRequestBlock: a window
// side takes a request's arguments from its record and hands its answer to the writer next to
// it. The codes themselves are GuiRequestCode (engine/gui_request.h); requests without a record
// carry no arguments. Texts are CP932 and belong to the engine: a record's pointers are good
// until the engine is resumed.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui_request.h"

// Whether `code` is one the engine raises. The switch names every GuiRequestCode (no default:
// -Wswitch names one that was left out); codes 3, 25 and any other are never raised.
constexpr bool IsGuiRequestCode(uint16_t code) {
  switch (static_cast<GuiRequestCode>(code)) {
    case kGuiInspect:
    case kGuiChooseModule:
    case kGuiTextSearch:
    case kGuiScrollRegion:
    case kGuiRefreshDataWindows:
    case kGuiRefreshBreakWindow:
    case kGuiCodeWindowForward:
    case kGuiCodeWindowChoose:
    case kGuiRefreshWatchWindow:
    case kGuiErrorBox:
    case kGuiListDialog:
    case kGuiInputModeHint:
    case kGuiHelp:
    case kGuiPaste:
    case kGuiCopyPage:
    case kGuiCycleWindow:
    case kGuiOptionDialog:
    case kGuiCopyText:
    case kGuiZoom:
    case kGuiLoaded:
    case kGuiScrollPosition:
    case kGuiGoToLine:
    case kGuiProjectAction:
    case kGuiShowPc:
    case kGuiTraceHistory:
    case kGuiActivateWindow:
    case kGuiEngineFinished: return true;
  }
  return false;
}

// Every request code, in order (the codes are below 256).
constexpr int kGuiRequestCodeLimit = 256;
constexpr size_t CountGuiRequestCodes() {
  size_t count = 0;
  for (int code = 1; code < kGuiRequestCodeLimit; ++code)
    count += IsGuiRequestCode(static_cast<uint16_t>(code)) ? 1 : 0;
  return count;
}
inline constexpr size_t kGuiRequestCodeCount = CountGuiRequestCodes();
inline constexpr std::array<uint16_t, kGuiRequestCodeCount> kGuiRequestCodes = [] {
  std::array<uint16_t, kGuiRequestCodeCount> codes{};
  size_t n = 0;
  for (int code = 1; code < kGuiRequestCodeLimit; ++code)
    if (IsGuiRequestCode(static_cast<uint16_t>(code))) codes[n++] = static_cast<uint16_t>(code);
  return codes;
}();

// Arguments 0 to 2 as the engine wrote them, for a record of what was asked.
std::array<uintptr_t, 3> RequestArguments();

// kGuiInspect: open a data inspector for the expression.
struct OpenInspectorRequest {
  // The code-pane cell below which the inspector opens; not given when the request came from
  // the inspect window command, which supplies its own position.
  bool at_code_cell = false;
  uint16_t cell_column = 0;
  uint16_t cell_row = 0;
  const char* line = nullptr;        // the formatted inspect line
  const char* expression = nullptr;  // the expression text
};
OpenInspectorRequest DecodeInspect();

// kGuiChooseModule: the module dialog.
struct ChooseModuleRequest {
  uint16_t count = 0;
  uint16_t current_position = 0;            // the current module's place in `order`
  const uint16_t* order = nullptr;          // module numbers in display order
  const uint16_t* sorted_from = nullptr;    // the numbers 0 to count - 1 the order was sorted from
};
ChooseModuleRequest DecodeChooseModule();
// The chosen position in `order`, or nothing for a cancelled dialog.
void AnswerChooseModule(std::optional<uint16_t> chosen);

// kGuiTextSearch: search the lines of the Command window or of the current code window, fetched
// with GetCodeLineText from the start line on.
struct TextSearchRequest {
  int pane = kSearchPaneConsole;  // kSearchPaneConsole, kSearchPaneSource, kSearchPaneDisassembly
  bool repeat = false;            // find next: resume after the previous hit
  bool backwards = false;
  bool in_disassembly = false;
  uint32_t start_line = 0;
  uint32_t start_column = 0;      // where a repeat resumes on the previous hit's line
  uint32_t previous_hit = 0;      // the previous hit's line + 1, 0 none
};
TextSearchRequest DecodeTextSearch();
struct TextSearchAnswer {
  bool found = false;
  bool backwards = false;  // the direction the next repeat goes on in
  uint32_t hit_line = 0;   // numbered as the start line
  uint32_t hit_column = 0;
  uint32_t hit_end = 0;    // the column after the hit's last character
};
// Not found leaves every word but the found word as the engine wrote it.
void AnswerTextSearch(const TextSearchAnswer& answer);

// kGuiScrollRegion: a pane's image moves by one row (the engine moves its rows after the yield).
struct ScrollRegionRequest {
  bool code_pane = false;  // else the console pane
  int from_row = 0;        // window rows from and to which the image moves
  int to_row = 0;
  int last_row = 0;        // the pane's last window row
};
ScrollRegionRequest DecodeScrollRegion();

// kGuiRefreshBreakWindow.
struct RefreshBreakWindowRequest {
  uint32_t argument = 0;
  // A breakpoint was added: the window moves to the end of its list.
  bool added() const { return (argument & 1) != 0; }
};
RefreshBreakWindowRequest DecodeRefreshBreakWindow();

// kGuiCodeWindowChoose: does a new code position belong in the other code window?
struct CodeWindowChoiceRequest {
  bool other_file = false;  // source view: the file differs from the one shown
  int32_t stop_kind = 0;    // run control's stop-kind word: 0x1000 after a go, 0 after a step
  uint32_t pc = 0;
};
CodeWindowChoiceRequest DecodeCodeWindowChoice();
void AnswerCodeWindowChoice(bool other_window);

// kGuiErrorBox: an error box with an OK button.
struct ErrorBoxRequest {
  std::string text;  // MessageText without its leading line feed and the blanks after it
};
ErrorBoxRequest DecodeErrorBox();
// The box of any other text the same way (a pending error's string, the window side's own).
ErrorBoxRequest ErrorBoxOf(const std::string& text);

// kGuiListDialog: the command history or the symbol completion list.
struct ListDialogRequest {
  bool history = false;  // else symbols
  uint32_t count = 0;
  char* line_buffer = nullptr;  // kListDialogLineSize bytes
  std::vector<std::string> entries;  // filled by CollectListDialogEntries
};
constexpr size_t kListDialogLineSize = 256;
ListDialogRequest DecodeListDialog();
// The engine hands the entries over one per resume: resumes it `count` times and keeps each.
void CollectListDialogEntries(ListDialogRequest& request);
// The chosen text (cut to the line buffer), or nothing for a cancelled dialog.
void AnswerListDialog(const ListDialogRequest& request, const std::optional<std::string>& chosen);

// kGuiInputModeHint (served at the next yield).
struct InputModeHintRequest {
  uint32_t mode = 0;  // the key-input mode divided by 10: 0, 1 or 2
};
InputModeHintRequest DecodeInputModeHint();

// kGuiHelp.
struct HelpRequest {
  uint32_t topic = 0;
};
HelpRequest DecodeHelp();

// kGuiCycleWindow.
struct CycleWindowRequest {
  bool previous = false;  // else the next window
};
CycleWindowRequest DecodeCycleWindow();

// kGuiCopyText: a text for the clipboard.
struct CopyTextRequest {
  const char* text = nullptr;  // MessageText
};
CopyTextRequest DecodeCopyText();

// kGuiScrollPosition: a scroll-bar thumb.
struct ScrollPositionRequest {
  bool console = false;  // else the current code window
  uint16_t per_mille = 0;
};
ScrollPositionRequest DecodeScrollPosition();

// kGuiActivateWindow: bring a child window forward; the Memory window also shows an address.
struct ActivateWindowRequest {
  ChildWindowKind kind = ChildWindowKind::kCommand;
  bool known_kind = false;  // the kind names a child window
  uint32_t address = 0;     // the Memory window: the address and the units per line
  uint32_t units_per_line = 0;
};
ActivateWindowRequest DecodeActivateWindow();
