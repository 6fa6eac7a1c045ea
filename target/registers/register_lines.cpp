// The Register window's layout, lines and edits.
#include "target/registers/register_lines.h"

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "target/access/target_access.h"
#include "engine/symbol_services.h"
#include "target/disasm/disasm_services.h"
#include "target/registers/register_engine.h"

namespace {

// Translates between lines of the Register window and rows of the register engine.
// LayoutRegisterWindow stores the first line of each shown section in RegisterWindowSections, and
// FindSection turns a line back into a section and an entry for both the formatter and the editor.
// The layout must therefore be redone when the section options change, before lines are drawn or
// edited. A line's text is made by capturing what the engine prints to the console.
enum Section { kGeneral, kSystem, kExtra, kCoprocessor, kNone };

// The section of the line and the entry in it (-1: the section's blank first line).
Section FindSection(int line, int* entry) {
  const uint16_t starts[3] = {RegisterWindowSections[1], RegisterWindowSections[2],
                              RegisterWindowSections[0]};
  const Section kinds[3] = {kCoprocessor, kExtra, kSystem};
  for (int i = 0; i < 3; ++i) {
    if (starts[i] != kNoRegisterSection && line >= starts[i]) {
      *entry = line - starts[i] - 1;
      return kinds[i];
    }
  }
  if (line >= 0 && line < kGeneralRegisterRows) {
    *entry = line;
    return kGeneral;
  }
  *entry = -1;
  return kNone;
}

void PrintGeneralLine(int row) {
  RegisterOp(0, 0, kRegisterPrint, row);
  uint32_t value = *RegisterTable[row].value;
  if (RegisterWindowOptions & kRegisterShowDecimal) ConsolePrintf("(%11ld)", value);
  if (RegisterWindowOptions & kRegisterShowMemoryWord) {
    // A register may hold any number, so the read at that address can fail; restoring the old
    // state keeps such a failure from counting as an access error elsewhere.
    uint16_t saved = TargetAccessError;
    uint32_t word = ReadTargetWord(value);
    TargetAccessError = saved;
    ConsolePrintf(" *[%08lx]", word);
    if (RegisterWindowOptions & kRegisterShowDecimal) ConsolePrintf("(%11ld)", word);
  }
  // The label of the value (a symbol at or below it), unless the target runs in the background.
  if ((RegisterWindowOptions & kRegisterShowSymbol) && !(TargetRunState & kRunStateRunning)) {
    const char* label = Symbols.SymbolLabelForAddress(value, true);
    if (label) ConsolePrintf(" %s", label);
  }
}

}  // namespace

int LayoutRegisterWindow() {
  // Sections not shown keep this mark, and FindSection skips them.
  for (uint16_t& s : RegisterWindowSections) s = kNoRegisterSection;
  int count = kGeneralRegisterRows;
  if (RegisterWindowOptions & kRegisterShowSystem) {
    RegisterWindowSections[0] = static_cast<uint16_t>(count);
    count += kSystemSectionLines;
  }
  if (RegisterWindowOptions & kRegisterShowExtra) {
    RegisterWindowSections[2] = static_cast<uint16_t>(count);
    count += ExtraRegisterGroupHook();
  }
  if (RegisterWindowOptions & kRegisterShowCoprocessor) {
    RegisterWindowSections[1] = static_cast<uint16_t>(count);
    count += CoprocessorRegisterHook();
  }
  return count;
}

void FormatRegisterWindowLine(char* buffer, size_t size, int line) {
  CaptureWindowLine(buffer, size, [&] {
    int entry = 0;
    switch (FindSection(line, &entry)) {
      case kGeneral: PrintGeneralLine(entry); break;
      case kSystem:
        // Entry -1 is the blank first line. The entry stays relative to the section because the
        // engine adds the general rows itself.
        if (entry >= 0 && entry < kSystemRegisterRows)
          RegisterOp(0, kRegisterSystemItem, kRegisterPrint, entry);
        break;
      default: break;  // separators and the empty groups print nothing
    }
  });
}

int EditRegisterAtLine(int flag, int operation, int line) {
  if (flag) return 0;
  int entry = 0;
  switch (FindSection(line, &entry)) {
    case kGeneral:
      if (entry == 0) return 0;  // r0 cannot change
      if (operation == 0) return RegisterOp(0, 0, kRegisterDialog, entry);
      if (operation >= 3 && operation <= 5)
        return RegisterOp(0, operation, kRegisterTransfer, entry);
      return 0;
    case kSystem:
      if (entry < 0 || entry >= kSystemRegisterRows) return 0;
      // System rows open the dialog whatever the operation; the engine returns 0 for read-only
      // ones such as ECR.
      return RegisterOp(0, kRegisterSystemItem, kRegisterDialog, entry);
    case kExtra: return entry < 0 ? 0 : ExtraRegisterOp(4);
    case kCoprocessor: return entry < 0 ? 0 : FpuRegisterOp(4);
    default: return 0;
  }
}
