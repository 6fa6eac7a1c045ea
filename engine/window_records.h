// The records and sizes a window shares with the engine's line providers and settings: a
// window keeps these itself and hands them to the providers, so both sides see one definition.
// The words themselves belong to their owners (target/, symbols/); the window side reaches them
// through engine/window_side.h. No includes of the engine's: any layer may include it.
#pragma once
#include <cstddef>
#include <cstdint>

// A memory view: the Memory window's layout record, the D command's state and the watches'
// dump view (target/memory_commands/dump_command.h formats its lines).
struct DumpViewState {
  uint32_t address;    // the command: the next address; a view: its start
  uint16_t radix;      // DumpRadix
  const char* format;  // from the format table
  uint16_t units;      // units per line; 0 in a view: the table's value
  uint16_t letter;     // size letter: one of "BWDSLTA"
};

// The Memory window's entry (RunLineRequest kind 5, the request block's word 2 points at it):
// where the values go and the size letter of their unit (one of "BWDSL").
struct MemoryEntryRecord {
  uint32_t address;
  uint16_t letter;
};

// The History window's look at the trace (target/trace/trace_history.h captures its frames).
struct TraceCaptureRecord {
  int32_t frame;         // the frame to capture, counted from base
  int32_t trace_end;     // the last frame number of the trace memory
  int32_t base;          // the trace's first frame number (frame index 0)
  int32_t range_last;    // the last frame of the range, counted from base
  int32_t line_count;    // the lines of the last capture
  uint16_t mode;         // the window's HistoryDisplayMode (the view; bit 4 backwards)
  uint16_t no_refresh;   // 1: PrepareTraceHistory leaves the trace recording alone
  int16_t* frame_index;  // the window's frame index; null captures the column header
  uint32_t frame_index_entries;
};
// The frames a frame index can count, from the trace's first frame on.
inline constexpr uint32_t kHistoryFrameIndexEntries = 0x40000;

// Bits of the History window's display mode (HistoryDisplayMode, kept in the project file):
// bit 0 dump form (clear: disassembly form), bit 4 a frame is decoded backwards, bit 12 the
// history and trace features are not available.
inline constexpr uint16_t kHistoryDumpForm = 0x0001;
inline constexpr uint16_t kHistoryDecodeBackwards = 0x0010;
inline constexpr uint16_t kHistoryUnavailable = 0x1000;

// A back-trace line's room (the unwinder's line buffer).
inline constexpr size_t kBacktraceLineSize = 200;

// A transfer's progress (symbols/readers/transfer_progress.h): the progress dialog of a load the
// window side asked for shows done out of total and cancels through DownloadCancelled.
struct ProgressState {
  int32_t total;  // bytes to transfer (the object file's size for a load)
  int32_t done;   // bytes transferred so far
  int16_t mode;
  int16_t last_percentage;
};
// ProgressState.mode values.
inline constexpr int16_t kProgressOff = 0;           // no display, or the console form
inline constexpr int16_t kProgressDialogWanted = 1;  // set by the window side before a load
inline constexpr int16_t kProgressActive = 2;        // the display is on
inline constexpr int16_t kProgressActiveToo = 3;     // taken as kProgressActive
// The progress dialog of a window front end (symbols/download_progress.h: a load it asked for,
// mode 1). Unset: there is no dialog, and nothing is shown until the end.
struct ProgressDialogHooks {
  // Opens the dialog with the file's name as its caption; false when it could not be made.
  bool (*open)(const char* caption) = nullptr;
  // Shows percentage p and lets the dialog take its input; true once the user cancelled.
  bool (*show)(int p) = nullptr;
  // Closes the dialog.
  void (*close)() = nullptr;
};

// The register dialog's services (target/registers/register_engine.h): the text of a dialog
// control, and the dialog itself.
struct RegisterDialogAccess {
  void (*set_text)(uintptr_t window, int control, const char* text);
  void (*get_text)(uintptr_t window, int control, char* text, size_t size);
  // Runs the register dialog for `row` titled with its name text: 1 OK, 0 cancel.
  int (*run_dialog)(int row, const char* name_text);
};

// The project directory's room, with its NUL.
inline constexpr size_t kProjectDirectorySize = 256;

// TargetRunState's bit 0 (target/state/target_state.h): the target runs in the background.
inline constexpr uint16_t kRunStateRunning = 1;

// The shape of a value a data inspector shows (symbols/ins_value.h describes it).
enum InspectedMode : uint16_t {
  kInspectedNone = 0,
  kInspectedScalar = 1,   // a scalar, an enum or a function: the header line alone
  kInspectedPointer = 2,  // the object or string it points to, element by element
  kInspectedStruct = 3,   // a struct, union or class: one line per member
  kInspectedArray = 4,    // one line per element
};
struct InspectedShape {
  uint16_t mode = kInspectedNone;
  uint16_t count = 0;          // pointer: 1 or its string's length; struct: the members shown
  uint32_t element_count = 0;  // array: its elements; 0 when its elements have no size
};
