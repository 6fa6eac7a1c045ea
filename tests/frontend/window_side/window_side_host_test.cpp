// The one dispatch of the engine's requests: each code reaches its operation of the host with
// the arguments the engine wrote, and the host's answer reaches the words the engine reads.
#include "frontend/window_side/window_side_host.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/window_side.h"

namespace {

// A window side that records which operation each request reached, keeps the decoded
// request, and answers as it is told.
class RecordingHost : public WindowSideHost {
 public:
  // Names of the operations in the order they ran. Call adds to this and to pending together, so
  // index i of both describes the same call; clear both or neither.
  std::vector<std::string> calls;
  // This member and the other request members each keep the last request of their kind. A later
  // request of the same kind overwrites it, so a test checks the member before it serves that code
  // again.
  OpenInspectorRequest inspect;
  ChooseModuleRequest module;
  TextSearchRequest search;
  ScrollRegionRequest scroll;
  RefreshBreakWindowRequest break_window;
  CodeWindowChoiceRequest code_window;
  std::string box;
  ListDialogRequest list;
  InputModeHintRequest hint;
  HelpRequest help;
  CycleWindowRequest cycle;
  CopyTextRequest copy;
  ScrollPositionRequest thumb;
  ActivateWindowRequest activate;

  // The answers a test sets before it serves a request. Left empty, module_answer and list_answer
  // stand for a cancelled dialog.
  std::optional<uint16_t> module_answer;
  TextSearchAnswer search_answer;
  bool other_code_window = false;
  std::optional<std::string> list_answer;

  // Assigning to the string copies the characters, so box keeps its value when MessageText changes
  // later.
  void ShowErrorBox(const ErrorBoxRequest& r) override { Call("ShowErrorBox"); box = r.text; }
  void EngineFinished() override { Call("EngineFinished"); }
  void OpenInspector(const OpenInspectorRequest& r) override { Call("OpenInspector"); inspect = r; }
  std::optional<uint16_t> ChooseModule(const ChooseModuleRequest& r) override {
    Call("ChooseModule"); module = r;
    return module_answer;
  }
  TextSearchAnswer SearchText(const TextSearchRequest& r) override {
    Call("SearchText"); search = r;
    return search_answer;
  }
  void ScrollRegion(const ScrollRegionRequest& r) override { Call("ScrollRegion"); scroll = r; }
  void RefreshDataWindows() override { Call("RefreshDataWindows"); }
  void RefreshBreakWindow(const RefreshBreakWindowRequest& r) override {
    Call("RefreshBreakWindow"); break_window = r;
  }
  void BringCodeWindowForward() override { Call("BringCodeWindowForward"); }
  bool ChooseCodeWindow(const CodeWindowChoiceRequest& r) override {
    Call("ChooseCodeWindow"); code_window = r;
    return other_code_window;
  }
  void RefreshWatchWindow() override { Call("RefreshWatchWindow"); }
  // The request comes by non-const reference, as the interface asks, but this recorder only copies
  // it and leaves the caller's object as it was.
  std::optional<std::string> ChooseFromList(ListDialogRequest& r) override {
    Call("ChooseFromList"); list = r;
    return list_answer;
  }
  void ShowInputModeHint(const InputModeHintRequest& r) override {
    Call("ShowInputModeHint"); hint = r;
  }
  void OpenHelp(const HelpRequest& r) override { Call("OpenHelp"); help = r; }
  void PasteClipboard() override { Call("PasteClipboard"); }
  void CopyPage() override { Call("CopyPage"); }
  void CycleWindow(const CycleWindowRequest& r) override { Call("CycleWindow"); cycle = r; }
  void OptionDialog() override { Call("OptionDialog"); }
  void CopyToClipboard(const CopyTextRequest& r) override { Call("CopyToClipboard"); copy = r; }
  void ToggleZoom() override { Call("ToggleZoom"); }
  void ProgramLoaded() override { Call("ProgramLoaded"); }
  void SetScrollPosition(const ScrollPositionRequest& r) override {
    Call("SetScrollPosition"); thumb = r;
  }
  void GoToLineDialog() override { Call("GoToLineDialog"); }
  void ProjectAction() override { Call("ProjectAction"); }
  void ShowPc() override { Call("ShowPc"); }
  void RefreshHistoryWindow() override { Call("RefreshHistoryWindow"); }
  void ActivateWindow(const ActivateWindowRequest& r) override {
    Call("ActivateWindow"); activate = r;
  }

  // Which request was pending while the operation ran.
  std::vector<uint16_t> pending;

 private:
  // Each operation calls this before anything else, so the value of GuiRequest noted here is the
  // one at the moment the host was entered. That is how a test can tell a request cleared before
  // its operation from one cleared after it.
  void Call(const char* name) {
    calls.push_back(name);
    pending.push_back(GuiRequest);
  }
};

// The request block, GuiRequest and KeyEventRecord are globals shared with ServeGuiRequest, so the
// fixture sets the block and the key record before each test and clears the request and the key
// record after it. A test sets the answers in host_, calls Serve, then looks at host_ for what
// arrived and at GuiRequestBlock for what came back.
class WindowSideHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Marks the whole block, so that a word no one wrote can be told from a word set to 0.
    for (int i = 0; i < kGuiRequestBlockWords; ++i) GuiRequestBlock[i] = Untouched(i);
    KeyEventRecord = {};
  }
  void TearDown() override {
    // A test that ends early on a failed ASSERT could leave a request or a key code behind, and
    // the next test would then start with it.
    GuiRequest = 0;
    KeyEventRecord = {};
  }
  // Gives each word its own marker, for example 0x5A5A0003 for word 3, so a value that landed in
  // the wrong word shows up as well as one that was overwritten.
  static uintptr_t Untouched(int word) { return 0x5A5A0000 + static_cast<uintptr_t>(word); }
  // Raises `code` with arguments 0 to 3 as given and serves it.
  void Serve(uint16_t code, std::array<uintptr_t, 4> words = {0, 0, 0, 0}) {
    // Only words 0 to 3 are set; the words above keep their markers or what an earlier request
    // left there. Tests that need other words, or that must keep these four, fill the block and
    // raise the request themselves.
    for (int i = 0; i < 4; ++i) GuiRequestBlock[i] = words[i];
    GuiRequest = code;
    ServeGuiRequest(host_);
  }
  // GoogleTest builds a new fixture object for each test, so the records start empty and the
  // answers start at their defaults.
  RecordingHost host_;
};

TEST_F(WindowSideHostTest, EveryRequestCodeReachesItsOwnOperation) {
  struct Route {
    uint16_t code;
    const char* operation;
  };
  // The rows stand in the order of kGuiRequestCodes, because the check below compares the two
  // index by index. A new code needs its row at the same position, not just somewhere in the
  // table.
  const Route kRoutes[] = {
      {kGuiInspect, "OpenInspector"},
      {kGuiChooseModule, "ChooseModule"},
      {kGuiTextSearch, "SearchText"},
      {kGuiScrollRegion, "ScrollRegion"},
      {kGuiRefreshDataWindows, "RefreshDataWindows"},
      {kGuiRefreshBreakWindow, "RefreshBreakWindow"},
      {kGuiCodeWindowForward, "BringCodeWindowForward"},
      {kGuiCodeWindowChoose, "ChooseCodeWindow"},
      {kGuiRefreshWatchWindow, "RefreshWatchWindow"},
      {kGuiErrorBox, "ShowErrorBox"},
      {kGuiListDialog, "ChooseFromList"},
      {kGuiInputModeHint, "ShowInputModeHint"},
      {kGuiHelp, "OpenHelp"},
      {kGuiPaste, "PasteClipboard"},
      {kGuiCopyPage, "CopyPage"},
      {kGuiCycleWindow, "CycleWindow"},
      {kGuiOptionDialog, "OptionDialog"},
      {kGuiCopyText, "CopyToClipboard"},
      {kGuiZoom, "ToggleZoom"},
      {kGuiLoaded, "ProgramLoaded"},
      {kGuiScrollPosition, "SetScrollPosition"},
      {kGuiGoToLine, "GoToLineDialog"},
      {kGuiProjectAction, "ProjectAction"},
      {kGuiShowPc, "ShowPc"},
      {kGuiTraceHistory, "RefreshHistoryWindow"},
      {kGuiActivateWindow, "ActivateWindow"},
      {kGuiEngineFinished, "EngineFinished"},
  };
  // The table covers the codes one to one.
  ASSERT_EQ(std::size(kRoutes), kGuiRequestCodeCount);
  // The ASSERT on the sizes stops the test first if they differ, which keeps this loop from
  // reading past the end of kRoutes.
  for (size_t i = 0; i < kGuiRequestCodeCount; ++i) ASSERT_EQ(kRoutes[i].code, kGuiRequestCodes[i]);

  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.operation);
    // Both records are emptied for each route, so the checks below see this request alone and
    // pending[0] belongs to it.
    host_.calls.clear();
    host_.pending.clear();
    // The arguments are all 0 here, so decoding a request must also cope with null pointers and
    // zero counts.
    Serve(route.code);
    // Comparing the whole list proves that the operation ran exactly once and that no other
    // operation ran with it.
    EXPECT_EQ(host_.calls, std::vector<std::string>{route.operation});
    EXPECT_EQ(GuiRequest, 0);
    // The engine's end and the project action are taken off before they are carried out.
    const bool cleared_first = route.code == kGuiEngineFinished || route.code == kGuiProjectAction;
    // An ASSERT, not an EXPECT, because the next line reads pending[0], which does not exist if no
    // operation ran.
    ASSERT_EQ(host_.pending.size(), 1u);
    // For example, kGuiHelp must still be in GuiRequest while OpenHelp runs, but for
    // kGuiProjectAction the word must already be 0 when ProjectAction is entered.
    EXPECT_EQ(host_.pending[0], cleared_first ? 0 : route.code);
  }
}

TEST_F(WindowSideHostTest, CodesThatAreNeverRaisedNeedNothing) {
  for (uint16_t code : {uint16_t{3}, uint16_t{25}, uint16_t{29}, uint16_t{99}, uint16_t{255}}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(IsGuiRequestCode(code));
    // The four different arguments let the loop below show that no answer is written: word 0 must
    // still hold 1 and word 3 must still hold 4.
    Serve(code, {1, 2, 3, 4});
    EXPECT_TRUE(host_.calls.empty());
    // An unknown code is taken off too, so it does not stay pending.
    EXPECT_EQ(GuiRequest, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GuiRequestBlock[i], uintptr_t(i + 1));
  }
  // Nothing pending: nothing served.
  GuiRequest = 0;
  ServeGuiRequest(host_);
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(WindowSideHostTest, TheRequestsArriveWithTheArgumentsTheEngineWrote) {
  const char line[] = "int x = 5";
  const char expression[] = "x";
  // Pointers travel in the block as integers, which is why the words are uintptr_t. The texts are
  // locals of this test and outlive the checks made on them.
  Serve(kGuiInspect, {12, 7, reinterpret_cast<uintptr_t>(line),
                      reinterpret_cast<uintptr_t>(expression)});
  // SetUp cleared KeyEventRecord, so the key code is not kWindowInspect and the cell in words 0
  // and 1 counts.
  EXPECT_TRUE(host_.inspect.at_code_cell);
  EXPECT_EQ(host_.inspect.cell_column, 12);
  EXPECT_EQ(host_.inspect.cell_row, 7);
  EXPECT_EQ(host_.inspect.line, line);
  EXPECT_EQ(host_.inspect.expression, expression);
  // The inspect window command gives its own position: the cell words are not read.
  KeyEventRecord.KeyCode = kWindowInspect;
  // Words 0 and 1 hold 12 and 7 again, so the column of 0 expected below shows that they were
  // passed over. The key code stays set until TearDown.
  Serve(kGuiInspect, {12, 7, 0, 0});
  EXPECT_FALSE(host_.inspect.at_code_cell);
  EXPECT_EQ(host_.inspect.cell_column, 0);

  const uint16_t order[] = {2, 0, 1};
  const uint16_t sorted_from[] = {0, 1, 2};
  // Word 0 packs two numbers: the current position in the high half and the count in the low 16
  // bits. Here it is 0x10003, which decodes to position 1 and count 3.
  Serve(kGuiChooseModule, {(uintptr_t{1} << 16) | 3, reinterpret_cast<uintptr_t>(order),
                           reinterpret_cast<uintptr_t>(sorted_from), 0});
  EXPECT_EQ(host_.module.count, 3);
  EXPECT_EQ(host_.module.current_position, 1);
  EXPECT_EQ(host_.module.order, order);
  EXPECT_EQ(host_.module.sorted_from, sorted_from);

  // A search has more arguments than Serve can pass, so the words are set by index. Zeroing them
  // first removes what the earlier requests left.
  for (int i = 0; i < kGuiRequestBlockWords; ++i) GuiRequestBlock[i] = 0;
  // The repeat bit shares this word with the pane kind. The pane expected below is plain
  // kSearchPaneSource, so decoding must strip the bit before it gives the pane.
  GuiRequestBlock[kSearchPaneKind] = kSearchPaneSource | kSearchRepeatKind;
  GuiRequestBlock[kSearchFlags] = kSearchBackwards | kSearchInDisassembly;
  GuiRequestBlock[kSearchStartLine] = 40;
  GuiRequestBlock[kSearchStartColumn] = 6;
  GuiRequestBlock[kSearchPreviousHit] = 41;
  GuiRequest = kGuiTextSearch;
  ServeGuiRequest(host_);
  EXPECT_EQ(host_.search.pane, kSearchPaneSource);
  EXPECT_TRUE(host_.search.repeat);  // by the pane kind's repeat bit
  EXPECT_TRUE(host_.search.backwards);
  EXPECT_TRUE(host_.search.in_disassembly);
  EXPECT_EQ(host_.search.start_line, 40u);
  EXPECT_EQ(host_.search.start_column, 6u);
  EXPECT_EQ(host_.search.previous_hit, 41u);
  GuiRequestBlock[kSearchPaneKind] = kSearchPaneConsole;
  GuiRequestBlock[kSearchFlags] = kSearchRepeat;
  // The request must be raised again, since serving the first search set GuiRequest back to 0.
  GuiRequest = kGuiTextSearch;
  ServeGuiRequest(host_);
  EXPECT_EQ(host_.search.pane, kSearchPaneConsole);
  EXPECT_TRUE(host_.search.repeat);  // by the flags' repeat bit
  // The flags word now holds the repeat bit alone, so the direction of the first search must not
  // carry over.
  EXPECT_FALSE(host_.search.backwards);

  // The rows are signed: the console's rows lie above the code pane's.
  Serve(kGuiScrollRegion, {0, static_cast<uintptr_t>(intptr_t{-1}), 4, 9});
  EXPECT_FALSE(host_.scroll.code_pane);
  // The cast through intptr_t sets all the high bits of the word, and decoding must bring back -1
  // and not a large positive row.
  EXPECT_EQ(host_.scroll.from_row, -1);
  EXPECT_EQ(host_.scroll.to_row, 4);
  EXPECT_EQ(host_.scroll.last_row, 9);

  Serve(kGuiRefreshBreakWindow, {1, 0, 0, 0});
  EXPECT_TRUE(host_.break_window.added());
  // An argument of 1 means added; 0x2004 does not, and the raw value must still reach the host in
  // argument.
  Serve(kGuiRefreshBreakWindow, {0x2004, 0, 0, 0});
  EXPECT_FALSE(host_.break_window.added());
  EXPECT_EQ(host_.break_window.argument, 0x2004u);

  // The stop kind is signed as well: -4096 is widened to the full word and must come back
  // unchanged.
  Serve(kGuiCodeWindowChoose, {1, static_cast<uintptr_t>(intptr_t{-4096}), 0x100010, 0});
  EXPECT_TRUE(host_.code_window.other_file);
  EXPECT_EQ(host_.code_window.stop_kind, -4096);
  EXPECT_EQ(host_.code_window.pc, 0x100010u);

  CopyText(MessageText, sizeof MessageText, "\n   No such file");
  // The text comes from MessageText, not from the block, whose words are 0 here. The box must get
  // it without the leading newline and blanks: "\n   No such file" becomes "No such file".
  Serve(kGuiErrorBox);
  EXPECT_EQ(host_.box, "No such file");
  // This request reads the same MessageText but must pass it on whole, with the newline and blanks
  // that the error box drops.
  Serve(kGuiCopyText);
  EXPECT_EQ(host_.copy.text, MessageText);

  char buffer[kListDialogLineSize] = "entry";
  Serve(kGuiListDialog, {1, 4, reinterpret_cast<uintptr_t>(buffer), 0});
  EXPECT_TRUE(host_.list.history);
  EXPECT_EQ(host_.list.count, 4u);
  EXPECT_EQ(host_.list.line_buffer, buffer);

  Serve(kGuiInputModeHint, {2, 0, 0, 0});
  EXPECT_EQ(host_.hint.mode, 2u);
  Serve(kGuiHelp, {17, 0, 0, 0});
  EXPECT_EQ(host_.help.topic, 17u);
  Serve(kGuiCycleWindow, {1, 0, 0, 0});
  EXPECT_TRUE(host_.cycle.previous);
  Serve(kGuiCycleWindow, {0, 0, 0, 0});
  EXPECT_FALSE(host_.cycle.previous);
  Serve(kGuiScrollPosition, {1, 750, 0, 0});
  EXPECT_TRUE(host_.thumb.console);
  // The position is in thousandths, so 750 stands for three quarters of the way.
  EXPECT_EQ(host_.thumb.per_mille, 750);

  Serve(kGuiActivateWindow, {static_cast<uintptr_t>(ChildWindowKind::kMemory), 0x100880, 16, 0});
  EXPECT_TRUE(host_.activate.known_kind);
  EXPECT_EQ(host_.activate.kind, ChildWindowKind::kMemory);
  EXPECT_EQ(host_.activate.address, 0x100880u);
  EXPECT_EQ(host_.activate.units_per_line, 16u);
  // The count of kinds is not itself a kind, so known_kind must be false; callers have to look at
  // it before they use kind.
  Serve(kGuiActivateWindow, {kChildWindowKindCount, 0, 0, 0});
  EXPECT_FALSE(host_.activate.known_kind);
}

TEST_F(WindowSideHostTest, TheAnswersReachTheWordsTheEngineReads) {
  // The module dialog: the chosen position in the high half of argument 0; cancelled, all ones.
  host_.module_answer = 5;
  Serve(kGuiChooseModule, {3, 0, 0, 0});
  // The answer replaces the whole word: 3 went in as the count and 0x50000 comes out, with nothing
  // of the count left in the low half.
  EXPECT_EQ(GuiRequestBlock[0], uintptr_t{5} << 16);
  host_.module_answer.reset();
  Serve(kGuiChooseModule, {3, 0, 0, 0});
  EXPECT_EQ(GuiRequestBlock[0], ~uintptr_t{0});

  // The search: a hit fills the answer words; no hit writes the found word alone.
  host_.search_answer = {true, true, 41, 8, 12};
  Serve(kGuiTextSearch);
  EXPECT_EQ(GuiRequestBlock[kSearchFound], 1u);
  // The flags word carries the search options in and the direction of the hit out. The second
  // value of the answer decides it: true gives kSearchBackwards, false gives 0 in the next search.
  EXPECT_EQ(GuiRequestBlock[kSearchFlags], kSearchBackwards);
  EXPECT_EQ(GuiRequestBlock[kSearchHitLine], 41u);
  EXPECT_EQ(GuiRequestBlock[kSearchHitColumn], 8u);
  EXPECT_EQ(GuiRequestBlock[kSearchHitEnd], 12u);
  host_.search_answer = {true, false, 2, 0, 1};
  Serve(kGuiTextSearch);
  EXPECT_EQ(GuiRequestBlock[kSearchFlags], 0u);
  // The markers are put back, and the request is raised by hand because Serve would overwrite
  // words 0 to 3 with zeros.
  for (int i = 0; i < kGuiRequestBlockWords; ++i) GuiRequestBlock[i] = Untouched(i);
  // A default answer means nothing was found.
  host_.search_answer = {};
  GuiRequest = kGuiTextSearch;
  ServeGuiRequest(host_);
  for (int i = 0; i < kGuiRequestBlockWords; ++i)
    EXPECT_EQ(GuiRequestBlock[i], i == kSearchFound ? 0 : Untouched(i)) << i;

  // The code window: the reply word.
  host_.other_code_window = true;
  // The reply word starts at 9, so both the 1 and the 0 expected below must have been written by
  // the dispatch.
  Serve(kGuiCodeWindowChoose, {0, 0, 0, 9});
  EXPECT_EQ(GuiRequestBlock[3], 1u);
  host_.other_code_window = false;
  Serve(kGuiCodeWindowChoose, {0, 0, 0, 9});
  EXPECT_EQ(GuiRequestBlock[3], 0u);

  // The list dialog: the chosen text in the line buffer, cut to it; cancelled, argument 2 null.
  char buffer[kListDialogLineSize] = "entry";
  // Longer than the line buffer, so the copy has to stop at kListDialogLineSize - 1 characters and
  // use the last byte for the terminating null.
  host_.list_answer = std::string(400, 'a');
  Serve(kGuiListDialog, {0, 1, reinterpret_cast<uintptr_t>(buffer), 0});
  EXPECT_EQ(GuiRequestBlock[2], reinterpret_cast<uintptr_t>(buffer));
  EXPECT_EQ(std::string(buffer), std::string(kListDialogLineSize - 1, 'a'));
  host_.list_answer.reset();
  // The buffer's address goes in as argument 2 and must come back as 0, which is how the engine
  // tells a cancelled dialog from a chosen text.
  Serve(kGuiListDialog, {0, 1, reinterpret_cast<uintptr_t>(buffer), 0});
  EXPECT_EQ(GuiRequestBlock[2], 0u);
}

}  // namespace
