// engine/window_side.h declares what target/ and symbols/ offer a window; here its declarations
// meet their owners' headers. A declaration that differs from its owner's does not compile: a
// different return type is a conflicting redeclaration, different parameters make an overload,
// and the address of an overloaded name below is ambiguous.
#include "engine/window_side.h"

#include <type_traits>

#include "engine/shell/keys.h"
#include "iowin/defs/io_parser.h"
#include "iowin/defs/io_store.h"
#include "iowin/defs/io_tree.h"
#include "iowin/io_database.h"
#include "iowin/io_register_access.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/codepane/code_search.h"
#include "symbols/ins_command.h"
#include "symbols/ins_value.h"
#include "symbols/local_lines.h"
#include "symbols/project_directory.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/watch_list.h"
#include "target/access/target_access.h"
#include "target/access/target_environment.h"
#include "target/breakpoints/breakpoints.h"
#include "target/memory_commands/dump_command.h"
#include "target/memory_map.h"
#include "target/registers/register_engine.h"
#include "target/registers/register_lines.h"
#include "target/registers/register_table.h"
#include "target/run/run_commands.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"
#include "target/trace/trace_history.h"
#include "target/trace/trace_switch.h"
#include "target/unwind/backtrace_list.h"
#include "target/unwind/stack_lines.h"
#include "target/unwind/unwind_state.h"

namespace {

// Checks at compile time, with no test body to run, that the window seam's declarations and their
// owners' agree. Each function goes through One, which takes a single address and so cannot deduce
// its type from an overloaded name. Constants that have two names are compared by value, variables
// by exact type and arrays by size. A new seam function needs its owner's header included above
// and its own One term, or a parameter mismatch would only add a silent overload.
template <typename Function>
constexpr bool One(Function*) {
  // False for a pointer to an object, so a name that became a variable, even one holding a
  // function pointer, fails the assertion although its address is unique.
  return std::is_function_v<Function>;
}

// Every function the seam declares, by its one address.
static_assert(One(&OpenTarget) && One(&CloseTarget));
static_assert(One(&ToggleCodeCursor));
// Joining terms with && hides nothing: each operand must compile, so an ambiguous name in a later
// term is an error whatever the earlier ones yield.
static_assert(One(&SaveRestoreCodeView) && One(&TakePendingCodeTitle) && One(&GetCodeLineText));
static_assert(One(&NewCodeViewState) && One(&DeleteCodeViewState) && One(&ClearPcHighlight));
static_assert(One(&RegisterPc) && One(&LayoutRegisterWindow) && One(&FormatRegisterWindowLine) &&
              One(&EditRegisterAtLine) && One(&ExtraRegisterRefreshHook));
static_assert(One(&FormatStackWindowLine));
// The key has two names, so no redeclaration can clash if the values drift apart; only this
// comparison ties them.
static_assert(One(&HardwareBreakHook) && kHardwareBreakWindowKey == kHookBreakWindowKey);
static_assert(One(&RebuildBacktrace) && One(&GetBacktraceLine));
static_assert(One(&BreakpointLineCount) && One(&FormatBreakpointLine) &&
              One(&KeepSavedBreakpointText) && One(&BreakpointSectionForSave));
// The first two functions multiply to the bytes on a memory line: 16 for the default 'B' view, so
// 0x100 bytes fill 16 lines, while two 'D' units give 8 bytes and 32 lines.
static_assert(One(&DumpViewUnits) && One(&DumpUnitBytes) && One(&FormatMemoryWindowLine) &&
              One(&FindMemoryMapRange) && One(&LinkWaitTurnActive));
static_assert(One(&RefreshWatchLines) && One(&GetWatchLineText) && One(&SetWatchItemExpand) &&
              One(&WatchCount));
static_assert(kLineItemText == kItemTextRequest);
static_assert(One(&RefreshLocalLines) && One(&GetLocalLineText) && One(&SetLocalItemExpand));
static_assert(One(&CheckScalarExpression) && One(&CheckExpression) &&
              One(&ParseAddressRangeText) && One(&ParseIndexRangeText));
static_assert(One(&TakeInspectedValue) && One(&DeleteInspectedValue) &&
              One(&InspectedValueShape) && One(&InspectedValueLocation) &&
              One(&UseInspectedScope) && One(&FormatInspectedHeader) &&
              One(&FormatInspectedMember) && One(&FormatInspectedElement) &&
              One(&InspectChildLine));
static_assert(One(&OpenIoDatabase) && One(&CloseIoDatabase) && One(&CountIoLines) &&
              One(&IoItemAtLine) && One(&RevealIoItem) && One(&ExpandIoItem) &&
              One(&CollapseIoItem) && One(&LoadIoItemBody) && One(&GetIoString) &&
              One(&ReadIoItemValue) && One(&WriteIoItemValue) && One(&EvaluateIoNumber) &&
              One(&SeekIoHelp) && One(&NextIoHelpLine));
static_assert(One(&ReadTargetBlock) && One(&WriteTargetBlock) && One(&LookupSymbolAddress) &&
              One(&SymbolNameBelow) && One(&AddressToSourceLine) &&
              One(&AddressToNearestLine) && One(&PluginTargetRuns));
static_assert(One(&PrepareTraceHistory) && One(&CaptureTraceFrame) && One(&HasTraceData) &&
              One(&TraceFrameLine));

// The words it declares have their owners' types.
static_assert(std::is_same_v<decltype(RegisterWindowOptions), uint16_t>);
// is_same_v demands the exact type, so const or a signed type of equal width fails, even when both
// headers were changed together and still agree with each other.
static_assert(std::is_same_v<decltype(HasSourceModules), uint16_t>);
static_assert(std::is_same_v<decltype(StackWindowOptions), uint16_t>);
static_assert(std::is_same_v<decltype(LocalWindowOptions), uint16_t>);
static_assert(std::is_same_v<decltype(HistoryDisplayMode), uint16_t>);
static_assert(std::is_same_v<decltype(MemoryViewState), DumpViewState>);
static_assert(std::is_same_v<decltype(RegisterDialog), RegisterDialogAccess>);
static_assert(std::is_same_v<decltype(Progress), ProgressState>);
static_assert(std::is_same_v<decltype(DownloadCancelled), uint16_t>);
static_assert(std::is_same_v<decltype(TargetRunState), uint16_t>);
// Holds only while ProjectDirectory is an array whose bound is visible; for a pointer, sizeof
// would give the pointer's own size.
static_assert(sizeof ProjectDirectory == kProjectDirectorySize);
// The register cache the seam declares without its bound is the register engine's.
static_assert(sizeof RegisterValues == kRegisterValueCount * sizeof(uint32_t));
// Measures one row; the number of rows is not checked here. sizeof does not evaluate its operand,
// so nothing is read from the buffer.
static_assert(sizeof BacktraceLineBuffer[0] == kBacktraceLineSize);

}  // namespace
