// The register engine: name lookup, show and assign, printing, dialog and transfers.
#include "target/registers/register_engine.h"

#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "target/access/target_access.h"
#include "target/link/driver_api.h"
#include "target/registers/option_parsers.h"

// Keeps the engine's register copy and the target in step, with RegisterOp as the entry that sorts
// requests to lookup, assignment, printing, dialog and transfers. An edit changes the row's value
// first; WriteRow then sends it only if it differs from the row's previous value, and a successful
// read sets both alike, so a difference marks a value not yet sent. Expressions are read at the
// shared CommandCursor and fail through CommandError. Driver and dialog calls go through the
// replaceable tables RegisterDriver and RegisterDialog.
RegisterDriverCalls RegisterDriver = {TvxGetReg, TvxSetReg, TvxReadAllReg};

namespace {

constexpr int kNameTextSize = 32;
constexpr size_t kControlTextSize = 129;

// These defaults let the dialog operations run with no dialog installed: control text reads as
// empty, and NoDialog's 0 makes Dialog return without a transfer.
void NoControlText(uintptr_t, int, const char*) {}
void EmptyControlText(uintptr_t, int, char* text, size_t size) {
  if (size) text[0] = '\0';
}
int NoDialog(int, const char*) { return 0; }

// Guards the indexing of RegisterTable; it also rejects kRegisterAllRows (-1), which callers must
// handle before.
bool ValidRow(int index) { return index >= 0 && index < kRegisterCount; }
bool ReadOnly(const RegisterDescriptor& r) {
  return r.kind == kRegisterReadOnly || r.kind == kRegisterReadOnlyFields;
}

// --- Transfers ---

int WriteRow(int index) {
  const RegisterDescriptor& r = RegisterTable[index];
  // An unchanged row costs no driver call and counts as success.
  if (*r.value == *r.previous) return 0;
  int32_t result = CheckTvxResult(RegisterDriver.set_reg(TvxHandle, r.target_number, *r.value));
  // Only a value the target took counts as sent; after a failure the next write sends it again.
  // (On this board a refused register write means the link has failed, and then every row
  // fails alike until the next connect.)
  if (result == 0) *r.previous = *r.value;
  return result;
}

int ReadRow(int index) {
  const RegisterDescriptor& r = RegisterTable[index];
  uint32_t value = 0;
  int32_t result = CheckTvxResult(RegisterDriver.get_reg(TvxHandle, r.target_number, &value));
  // A failed read leaves both copies as they were; a successful one replaces an edit that was not
  // yet sent.
  if (result == 0) {
    *r.value = value;
    *r.previous = value;
  }
  return result;
}

int ReadAllRows() {
  uint32_t block[kRegisterBlockWords];
  // The driver fills a local block, so a failed call cannot leave the previous values half
  // updated. Starting from the old values keeps any word the driver does not write.
  std::memcpy(block, RegisterPreviousValues, sizeof block);
  int32_t result = CheckTvxResult(RegisterDriver.read_all(TvxHandle, block));
  if (result == 0) {
    std::memcpy(RegisterPreviousValues, block, sizeof block);
    // Copies row by row through the pointers because the two arrays are laid out differently: CTPC
    // is word 40 of the block but slot 49 of RegisterValues.
    for (const RegisterDescriptor& r : RegisterTable) *r.value = *r.previous;
  }
  return result;
}

// The result depends on the item: a line count for 0, the driver's result (0 for success) for
// writing or reading one row, and 1 for whole-table transfers, invalid rows and the three edits.
int Transfer(int item, int index) {
  switch (item) {
    case 0: return kSystemSectionLines;
    case 1:
      if (index == kRegisterAllRows) {
        // Stops at the first row that fails. Rows sent before it are already marked as sent, so a
        // later call resumes with the rest.
        for (int i = 0; i < kRegisterCount; ++i)
          if (WriteRow(i) != 0) break;
        return 1;
      }
      return ValidRow(index) ? WriteRow(index) : 1;
    case 2:
      if (index == kRegisterAllRows) {
        ReadAllRows();
        return 1;
      }
      return ValidRow(index) ? ReadRow(index) : 1;
    case 3:
    case 4:
    case 5: {
      if (!ValidRow(index)) return 1;
      uint32_t& value = *RegisterTable[index].value;
      // Wraps at 32 bits, so FFFFFFFF incremented gives 0. The kind of the row is not tested here;
      // EditRegisterAtLine turns r0 away beforehand.
      value = item == 3 ? 0 : item == 4 ? value + 1 : value - 1;
      // Reading back shows what the register really holds after the write. When the write fails,
      // the edited value stays in the copy.
      if (WriteRow(index) == 0) ReadRow(index);
      return 1;
    }
    default: return 0;
  }
}

// --- Printing ---

void PrintOneRegister(int row) {
  const RegisterDescriptor& r = RegisterTable[row];
  char name[kNameTextSize];
  RegisterNameText(row, name, sizeof name);
  if (EngineActive == 0)
    ConsolePrintf(" %-16s", name);
  else if (row < kGeneralRegisterRows)
    ConsolePrintf(" %-8s= ", name);
  else
    ConsolePrintf("%-16s= ", name);
  if (RegisterWindowOptions & kRegisterWideValue)
    ConsolePrintf("        %08lX  ", *r.value);
  else
    ConsolePrintf("%08lX  ", *r.value);
  if ((r.kind != kRegisterFields && r.kind != kRegisterReadOnlyFields) || !r.fields) return;
  for (const RegisterField* f = r.fields; f->name; ++f) {
    if (f->type <= 1) {
      // Type 1 takes the high word only if the row has one, else the normal value.
      uint32_t source = f->type == 1 && r.high ? *r.high : *r.value;
      ConsolePrintf(" %s:", static_cast<const char*>(f->name));
      // Prints just the bits under the mask, highest first: with PSW 00000021 the ID and Z fields
      // show 1 and the others 0.
      for (int bit = 31; bit >= 0; --bit)
        if ((f->mask >> bit) & 1) ConsolePutChar((source >> bit) & 1 ? '1' : '0');
    } else {
      const char* const* texts = static_cast<const char* const*>(f->name);
      // An empty mask has no lowest bit, and the division below would be by zero.
      if (f->mask == 0) {
        ConsolePrintf(" %s:%d(----)", texts[0], 0);
        continue;
      }
      uint32_t number = *r.value & f->mask;
      // Isolates the lowest set bit of the mask; dividing by it shifts the field down. Mask 0x30
      // gives 0x10, so value 0x20 becomes 2 and selects texts[3]. The list therefore needs a text
      // for each number the mask can yield.
      uint32_t low = f->mask & (~f->mask + 1);
      number /= low;
      ConsolePrintf(" %s:%d(%s)", texts[0], number, texts[1 + number]);
    }
  }
}

void PrintGeneralBlock() {
  if (RegisterWindowOptions & kRegisterWideValue) {
    for (int i = 0; i < 32; ++i) {
      if (i % 2 == 0) ConsolePutChar('\n');
      PrintOneRegister(i);
    }
    ConsolePrintf("\n PC      = %08lX", RegisterValues[kRegisterSlotPc]);
    return;
  }
  ConsolePrintf("\n       R0 / R8  R1 / R9  R2 /R10  R3 /R11  R4 /R12  R5 /R13  R6 /R14  R7 /R15");
  ConsolePrintf("\n       R16/R24  R17/R25  R18/R26  R19/R27  R20/R28  R21/R29  R22/R30  R23/R31");
  for (int i = 0; i < 32; ++i) {
    if (i % 8 == 0) ConsolePrintf("\nR%2d-%2d:", i, i + 7);
    ConsolePrintf("%08lX ", RegisterValues[i]);
  }
  ConsolePrintf("\n    PC:%08lX", RegisterValues[kRegisterSlotPc]);
}

int Print(int item, int index) {
  if (index == kRegisterAllRows) {
    if (item == kRegisterSystemItem) {
      for (int row = kGeneralRegisterRows; row < kRegisterCount; ++row) {
        ConsolePutChar('\n');
        PrintOneRegister(row);
      }
    } else {
      PrintGeneralBlock();
    }
    return 0;
  }
  // In the system section the index counts from EIPC: index 5 is row 38, PSW.
  int row = item == kRegisterSystemItem ? kGeneralRegisterRows + index : index;
  if (ValidRow(row)) PrintOneRegister(row);
  return 1;
}

// --- Show and assign ---

// Evaluates `text` as an expression into the row; false with CommandError set when it fails.
bool EvaluateInto(int row, const char* text) {
  const char* saved = CommandCursor;
  CommandCursor = text;
  uint32_t value = ParseValueArg();
  if (CommandError == 0) {
    // Text left over after the expression makes the whole input bad, and the row is stored only
    // once this check has passed.
    SkipBlanks();
    if (*CommandCursor) CommandError = 1;
  }
  CommandCursor = saved;
  if (CommandError) return false;
  *RegisterTable[row].value = value;
  return true;
}

int ShowAndAssign(int item, int row) {
  // Read-only rows fail like a bad value, so naming R0 or ECR sets CommandError before anything is
  // asked.
  if (!ValidRow(row) || ReadOnly(RegisterTable[row])) {
    CommandError = 1;
    return 1;
  }
  const RegisterDescriptor& r = RegisterTable[row];
  if (item == 0) {
    if (row < kGeneralRegisterRows)
      ConsolePrintf("\n%-4s=(dec)%11ld   (hex)%08lX   ", r.name, *r.value, *r.value);
    else
      ConsolePrintf("\n%-8s= %08lX    ", r.name, *r.value);
    if (!Shell.FetchInputLine()) AbortToRetmain();
    char typed[kCommandLineBufferSize];
    CopyText(typed, sizeof typed, SkipBlanksIn(InputLineBuffer));
    if (typed[0] == '.') AbortToRetmain();
    // An empty line keeps the value; the write below then usually finds nothing to send, and
    // ParseName goes on to the next row.
    if (typed[0] != '\0' && !EvaluateInto(row, typed)) return CommandError;
  } else {
    if (!EvaluateInto(row, CommandCursor)) return 1;
  }
  if (Transfer(1, row) != 0) return 1;
  // Read back after the write so that the copy holds what the target kept.
  Transfer(2, row);
  // The code pane follows the PC, so a new PC value has to move and redraw it.
  if (row == kRegisterSlotPc) {
    CodePane.ShowCodeAtPc(0);
    CodePane.RedrawCodePane();
  }
  return 0;
}

// The row whose name or alias stands at CommandCursor (the highest row wins); -1 when none.
int FindRegisterRow() {
  for (int row = kRegisterCount - 1; row >= 0; --row) {
    // A failed match leaves the cursor in place, so each row tries the same text; a match leaves
    // it behind the name, where ParseName looks for '='.
    if (MatchOptionKeyword(RegisterTable[row].name) == 0) return row;
    if (RegisterTable[row].alias[0] && MatchOptionKeyword(RegisterTable[row].alias) == 0)
      return row;
  }
  return -1;
}

int ParseName(int item) {
  SkipBlanks();
  if (item == 1) {
    if (*CommandCursor != '_') {
      CommandError = 1;
      return 1;
    }
    ++CommandCursor;
  }
  int row = FindRegisterRow();
  // Returns -1 without setting CommandError, which lets ShowOrList print a list and
  // AssignRegisterLine leave the line to the symbols.
  if (row < 0) return -1;
  if (item == 1) {
    SkipBlanks();
    if (*CommandCursor != '=') {
      CommandError = 1;
      return 1;
    }
    ++CommandCursor;
    // A bad expression reaches the caller through CommandError, not through the 0 returned below.
    ShowAndAssign(1, row);
    RaiseGuiRequest(kGuiRefreshDataWindows);
    return 0;
  }
  for (;;) {
    if (ShowAndAssign(0, row) != 0) return 1;
    RaiseGuiRequest(kGuiRefreshDataWindows);
    // General registers are asked one after another up to PC: from R30 the rows are R30, R31 and
    // PC. A system register, lying behind PC, is asked alone.
    if (row >= kRegisterSlotPc) return 0;
    ++row;
  }
}

// --- Dialog ---

int Dialog(int item, int index) {
  int row = item == kRegisterSystemItem ? kGeneralRegisterRows + index : index;
  if (!ValidRow(row) || ReadOnly(RegisterTable[row])) return 0;
  char name[kNameTextSize];
  RegisterNameText(row, name, sizeof name);
  // An error left from earlier would make ParseHex64Argument return without reading the dialog's
  // text.
  CommandError = 0;
  TargetMessage[0] = '\0';
  // The dialog stores the new value in the row through RegisterOp, so what remains here is to send
  // it and read it back.
  if (RegisterDialog.run_dialog(row, name) == 0) return 1;
  if (Transfer(1, row) != 0) return 1;
  Transfer(2, row);
  RaiseGuiRequest(kGuiRefreshDataWindows);
  return 1;
}

}  // namespace

RegisterDialogAccess RegisterDialog = {NoControlText, EmptyControlText, NoDialog};

void ResetRegisterDriver() { RegisterDriver = {TvxGetReg, TvxSetReg, TvxReadAllReg}; }

int RegisterOp(uintptr_t window, int item, int operation, int index) {
  switch (operation) {
    case kRegisterFillControl: {
      if (!ValidRow(index)) return 1;
      char text[16];
      EngineSprintf(text, "%08lX", *RegisterTable[index].value);
      RegisterDialog.set_text(window, item, text);
      return 1;
    }
    case kRegisterReadControl: {
      if (!ValidRow(index)) {
        CommandError = 1;
        return CommandError;
      }
      char text[kControlTextSize];
      RegisterDialog.get_text(window, item, text, sizeof text);
      const char* saved = CommandCursor;
      CommandCursor = text;
      uint32_t value = 0;
      // The null high word selects expression parsing instead of bare hexadecimal digits. The row
      // changes only when the whole text was taken.
      ParseHex64Argument(nullptr, &value);
      if (CommandError == 0) {
        SkipBlanks();
        if (*CommandCursor) CommandError = 1;
      }
      CommandCursor = saved;
      if (CommandError == 0) *RegisterTable[index].value = value;
      return CommandError;
    }
    case kRegisterParseName: return ParseName(item);
    case kRegisterDialog: return Dialog(item, index);
    case kRegisterPrint: return Print(item, index);
    case kRegisterShowAssign: return ShowAndAssign(item, index);
    case kRegisterTransfer: return Transfer(item, index);
    default: return 0;
  }
}

void ExtraRegisterRefreshHook() {}

int FpuRegisterOp(int) { return 0; }
int ExtraRegisterOp(int) { return 0; }
