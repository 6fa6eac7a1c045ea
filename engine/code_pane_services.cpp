// The code pane's extension table and its defaults: what the engine sees with no code pane.
#include "engine/code_pane_services.h"

#include "engine/messages.h"

namespace {

// One empty function for each parameter list the table needs, since a function pointer must match
// its slot's signature exactly. Callers can then call a slot without a null test.
void Nothing() {}
void NothingInt(int) {}
void NothingU16(uint16_t) {}
void NothingU16U16(uint16_t, uint16_t) {}
void NothingU32(uint32_t) {}
void NothingSourceLine(const char*, uint32_t) {}
int InstructionLevel() { return 0; }
bool NotSource() { return false; }
uint16_t NoScrollPosition() { return 0; }
uint16_t RowZero() { return 0; }
// Returns 1 because 0 would tell the caller that the pane showed the PC.
int NothingShown(int) { return 1; }
// 1 means not done; the text is never read.
int RefuseText(const char*) { return 1; }
// Neither output is written, so a caller may read column and row only after true.
bool NoCaret(uint16_t*, uint16_t*) { return false; }
// The buffer stays untouched, not even terminated: after false it must not be read as a string.
bool NoText(char*, size_t) { return false; }
// No expression at the cursor: "ｲﾝｽﾍﾟｸﾄできません".
void CannotInspect(int) { PostStatusMessage(kStatusCannotInspect, kStatusKindText); }
// Nothing to watch: "ｳｫｯﾁ登録できません".
void CannotWatch() { PostStatusMessage(kStatusCannotWatch, kStatusKindText); }
// An empty jump history is at its end at once.
void JumpHistoryEnd(int) { RingBell(); }

}  // namespace

// A constexpr object has internal linkage unless a declaration before it says extern.
extern const CodePaneServices kNoCodePane;
// Designated initializers must follow the member order of the struct. A member left out here would
// be a null pointer.
constexpr CodePaneServices kNoCodePane = {
    .SourceModeActive = InstructionLevel,
    .InSourceView = NotSource,
    .ScrollPosition = NoScrollPosition,
    .ShowDisassembly = Nothing,
    .ShowCodeAtPc = NothingShown,
    .RedrawCodePane = Nothing,
    .LeaveSourceMode = Nothing,
    .SwitchCodeView = NothingInt,
    .ShowSourceLine = NothingSourceLine,
    .ShowAddress = NothingU32,
    .ShowBacktraceSource = NothingSourceLine,
    .ShowBacktraceAddress = NothingU32,
    .CodeJump = RefuseText,
    .HideCodeCursor = Nothing,
    .ShowCodeCursor = Nothing,
    .CodeCursorRow = RowZero,
    .SetCodeCursorRow = NothingU16,
    .PlaceCodeCursor = NothingInt,
    .ClampCodeCursorRow = NothingU16,
    .CodeCursorCaret = NoCaret,
    .MoveCodeCursor = NothingInt,
    .ScrollCodePane = NothingInt,
    .ScrollCodePaneToThumb = NothingU16,
    .ReportScrollPosition = Nothing,
    .KeepSourceColumnVisible = Nothing,
    .MouseDown = NothingU16U16,
    .MouseUp = NothingU16U16,
    .MarkCodeLine = NothingInt,
    .TextAtCursor = NoText,
    .InspectWordAtCursor = CannotInspect,
    .AddWatchAtCursor = CannotWatch,
    .FindText = Nothing,
    .FindNext = Nothing,
    .CycleListDisplaySize = Nothing,
    .NextSourceFile = Nothing,
    .ChooseSourceFile = Nothing,
    .SwitchSourceView = Nothing,
    .ToggleBreakpointAtCursor = Nothing,
    .StepCodeJumpHistory = JumpHistoryEnd,
    .RunToCodeCursor = Nothing,
    .DrawPaneSeparator = Nothing,
};

// A writable copy, initialized at compile time, so it is usable before dynamic initializers run.
// Replacing its entries leaves kNoCodePane intact for a later reset.
CodePaneServices CodePane = kNoCodePane;
