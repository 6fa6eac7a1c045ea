// The request block read into the decoded requests and written back from their answers.
#include "frontend/window_side/gui_requests.h"

#include <cstring>

#include "engine/window_side.h"

namespace {

// Words 0 to 2 carry a request's arguments, word 3 its reply.
uintptr_t Argument(int n) { return GuiRequestBlock[n]; }
// Keeps the low 32 bits of the word; on a 64-bit host the upper half is dropped.
uint32_t Argument32(int n) { return static_cast<uint32_t>(GuiRequestBlock[n]); }
constexpr int kReplyWord = 3;

// Takes the whole word as an address, so pointers must not be read through Argument32, which would
// cut them on a 64-bit host.
template <typename T>
T* Pointer(int n) {
  return reinterpret_cast<T*>(GuiRequestBlock[n]);
}

// The module dialog's cancel: every bit of argument 0 set.
constexpr uintptr_t kNoModuleChosen = ~uintptr_t{0};

}  // namespace

std::array<uintptr_t, 3> RequestArguments() { return {Argument(0), Argument(1), Argument(2)}; }

OpenInspectorRequest DecodeInspect() {
  OpenInspectorRequest request;
  // The key code tells the two origins apart: after the window command, words 0 and 1 are not read
  // and the cell stays 0, 0.
  request.at_code_cell = KeyEventRecord.KeyCode != kWindowInspect;
  if (request.at_code_cell) {
    request.cell_column = static_cast<uint16_t>(Argument(0));
    request.cell_row = static_cast<uint16_t>(Argument(1));
  }
  request.line = Pointer<const char>(2);
  // Here the reply word carries a fourth argument, so it must be read before a reply is stored
  // there.
  request.expression = Pointer<const char>(kReplyWord);
  return request;
}

ChooseModuleRequest DecodeChooseModule() {
  ChooseModuleRequest request;
  const uint32_t word = Argument32(0);
  // Word 0 packs two 16-bit values: 0x00020005 means 5 modules with the current one at position 2.
  request.count = static_cast<uint16_t>(word & 0xFFFF);
  request.current_position = static_cast<uint16_t>(word >> 16);
  request.order = Pointer<const uint16_t>(1);
  request.sorted_from = Pointer<const uint16_t>(2);
  return request;
}

void AnswerChooseModule(std::optional<uint16_t> chosen) {
  // The position goes into the high half, where the request had the current one: position 2 is
  // stored as 0x00020000. Widening before the shift keeps positions from 0x8000 up out of signed
  // int overflow. The low half of an answer is 0, so no position can look like a cancel.
  GuiRequestBlock[0] = chosen ? uintptr_t{*chosen} << 16 : kNoModuleChosen;
}

TextSearchRequest DecodeTextSearch() {
  TextSearchRequest request;
  const uint32_t kind = Argument32(kSearchPaneKind);
  const uint32_t flags = Argument32(kSearchFlags);
  request.pane = static_cast<int>(kind & ~kSearchRepeatKind);
  // A repeat can be signalled in the flags or as a bit in the pane kind, which is why that bit is
  // masked out of the pane above.
  request.repeat = (flags & kSearchRepeat) != 0 || (kind & kSearchRepeatKind) != 0;
  request.backwards = (flags & kSearchBackwards) != 0;
  request.in_disassembly = (flags & kSearchInDisassembly) != 0;
  request.start_line = Argument32(kSearchStartLine);
  request.start_column = Argument32(kSearchStartColumn);
  request.previous_hit = Argument32(kSearchPreviousHit);
  return request;
}

void AnswerTextSearch(const TextSearchAnswer& answer) {
  GuiRequestBlock[kSearchFound] = answer.found ? 1 : 0;
  if (!answer.found) return;
  // The whole flags word is replaced, so the repeat and disassembly bits of the request are gone
  // afterwards; decode before answering.
  GuiRequestBlock[kSearchFlags] = answer.backwards ? kSearchBackwards : 0;
  GuiRequestBlock[kSearchHitLine] = answer.hit_line;
  GuiRequestBlock[kSearchHitColumn] = answer.hit_column;
  GuiRequestBlock[kSearchHitEnd] = answer.hit_end;
}

ScrollRegionRequest DecodeScrollRegion() {
  ScrollRegionRequest request;
  request.code_pane = Argument(0) != 0;
  // Going through intptr_t keeps a negative row: a word with every bit set becomes -1.
  request.from_row = static_cast<int>(static_cast<intptr_t>(Argument(1)));
  request.to_row = static_cast<int>(static_cast<intptr_t>(Argument(2)));
  request.last_row = static_cast<int>(static_cast<intptr_t>(Argument(kReplyWord)));
  return request;
}

RefreshBreakWindowRequest DecodeRefreshBreakWindow() {
  return RefreshBreakWindowRequest{Argument32(0)};
}

CodeWindowChoiceRequest DecodeCodeWindowChoice() {
  CodeWindowChoiceRequest request;
  request.other_file = Argument(0) != 0;
  request.stop_kind = static_cast<int32_t>(static_cast<intptr_t>(Argument(1)));
  request.pc = Argument32(2);
  return request;
}

void AnswerCodeWindowChoice(bool other_window) { GuiRequestBlock[kReplyWord] = other_window; }

// Blanks are skipped only after a leading line feed: "\n  Bad" becomes "Bad", while "  Bad" keeps
// its blanks. A lone "\n" gives an empty text.
ErrorBoxRequest ErrorBoxOf(const std::string& text) {
  size_t start = 0;
  if (start < text.size() && text[start] == '\n') {
    ++start;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  return ErrorBoxRequest{text.substr(start)};
}

ErrorBoxRequest DecodeErrorBox() {
  // strnlen stops at the buffer's size even without a NUL. The record gets its own copy, so a
  // later message does not change it.
  return ErrorBoxOf(std::string(MessageText, strnlen(MessageText, kMessageTextSize)));
}

ListDialogRequest DecodeListDialog() {
  ListDialogRequest request;
  request.history = Argument(0) != 0;
  request.count = Argument32(1);
  request.line_buffer = Pointer<char>(2);
  return request;
}

void CollectListDialogEntries(ListDialogRequest& request) {
  request.entries.clear();
  if (request.line_buffer == nullptr) return;
  // The engine reuses one line buffer, so an entry must be copied before the next resume
  // overwrites it. If the coroutine ends early, fewer than `count` entries are kept.
  for (uint32_t i = 0; i < request.count && EngineCoroutineAlive(); ++i) {
    ResumeEngine();
    request.entries.emplace_back(request.line_buffer,
                                 strnlen(request.line_buffer, kListDialogLineSize));
  }
}

void AnswerListDialog(const ListDialogRequest& request, const std::optional<std::string>& chosen) {
  if (!chosen || request.line_buffer == nullptr) {
    // Word 2 brought the buffer's address; clearing it signals the cancel, and a choice leaves it
    // standing. A null buffer is answered as a cancel too.
    GuiRequestBlock[2] = 0;
    return;
  }
  CopyText(request.line_buffer, kListDialogLineSize, chosen->c_str());
}

InputModeHintRequest DecodeInputModeHint() { return InputModeHintRequest{Argument32(0)}; }

HelpRequest DecodeHelp() { return HelpRequest{Argument32(0)}; }

CycleWindowRequest DecodeCycleWindow() { return CycleWindowRequest{Argument(0) != 0}; }

// Unlike the error box, this record points into MessageText itself, so the text must be used
// before another message replaces it.
CopyTextRequest DecodeCopyText() { return CopyTextRequest{MessageText}; }

ScrollPositionRequest DecodeScrollPosition() {
  return ScrollPositionRequest{Argument(0) != 0, static_cast<uint16_t>(Argument(1))};
}

ActivateWindowRequest DecodeActivateWindow() {
  ActivateWindowRequest request;
  const uintptr_t kind = Argument(0);
  // The full word is compared before the cast, so an unknown number does not become an enum value.
  // `kind` then stays kCommand, and callers must look at known_kind first.
  request.known_kind = kind < kChildWindowKindCount;
  if (request.known_kind) request.kind = static_cast<ChildWindowKind>(kind);
  request.address = Argument32(1);
  request.units_per_line = Argument32(2);
  return request;
}
