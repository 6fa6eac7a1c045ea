// Key replay and key record: the step between the engine's key wait and its key handling.
#include "engine/key_replay.h"

#include <cstdlib>
#include <cstring>

#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/subsystem_hooks.h"
#include "target/link/link_log.h"
#include "target/state/target_state.h"

int32_t KeyReplayFile = 0;
int32_t KeyRecordFile = 0;
uint16_t ReplayWaitBudget = 0;
uint16_t ReplayWaitCost = 0;
int16_t ReplayWaitCounter = 0;
uint16_t KeyRecordDirty = 0;
uint32_t ReplayWaitChanges = 0;

namespace {

constexpr int32_t kCounterMax = 0x7FFF;
constexpr int32_t kCounterMin = -0x8000;
// Idle polls after which the keys recorded so far are pushed to the disk.
constexpr int16_t kRecordFlushPolls = 100;

char g_replay_line[kReplayLineSize];
const char* g_read_position = nullptr;  // null between lines

void SetCounter(int32_t value) {
  if (value > kCounterMax) value = kCounterMax;
  if (value < kCounterMin) value = kCounterMin;
  if (static_cast<int16_t>(value) != ReplayWaitCounter) ++ReplayWaitChanges;
  ReplayWaitCounter = static_cast<int16_t>(value);
}

// One tick of waiting: the window side runs (and paints) until its next heartbeat. Keys it
// hands over meanwhile stay in KeyEventRecord: the keyboard waits while the replay runs.
void ReplayYield(uint16_t state) {
  EngineWaitState = state;
  YieldToGui();
  if (DeferredRequest != 0 && DeferredRequest != 0xFF) Hooks.RunDeferredRequest();
  EngineWaitState = kEngineWaitNone;
  ErrorBoxMode = 0;
}

void CloseReplay() {
  if (KeyReplayFile) CloseFile(KeyReplayFile);
  KeyReplayFile = 0;
  g_read_position = nullptr;
}

// Reads the next line up to its carriage return (line feeds and NULs skipped, bytes beyond the
// buffer dropped). False at the end of the file or on a read error: an unfinished last line is
// never typed.
bool ReadReplayLine() {
  size_t n = 0;
  for (;;) {
    uint8_t b;
    if (ReadFileBytes(KeyReplayFile, &b, 1) != 1) return false;
    if (b == '\r') break;
    if (b == '\n' || b == 0) continue;
    if (n + 1 < sizeof g_replay_line) g_replay_line[n++] = static_cast<char>(b);
  }
  g_replay_line[n] = '\0';
  return true;
}

uint16_t ParseBudget(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  if (value < 0) value = 0;
  if (value > kCounterMax) value = kCounterMax;
  return static_cast<uint16_t>(value);
}

// One value of a *CODE line in the default radix; the text pointer moves behind it and the
// comma that follows.
uint32_t ParseCodeValue(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  unsigned long value = std::strtoul(p, &end, DefaultRadix == 10 ? 10 : 16);
  p = end;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == ',') ++p;
  return static_cast<uint32_t>(value);
}

void DeliverCharacter(uint8_t c) {
  EngineKeyEvent.shift = 0;
  EngineKeyEvent.key_code = 0;
  EngineKeyEvent.character = c;
}

// A raw key event, given to the engine exactly as the window side would give it.
void DeliverCode(const char* p) {
  uint32_t shift = ParseCodeValue(p);
  uint32_t code = ParseCodeValue(p);
  uint32_t character = ParseCodeValue(p);
  if ((code & 0xFFFF) >= 0x100) {
    KeyEventRecord.KeyCode = static_cast<uint16_t>(code);
    KeyEventRecord.ShiftBits = static_cast<uint16_t>(shift);
    EngineKeyEvent.character = 0;
    return;
  }
  EngineKeyEvent.shift = static_cast<uint8_t>(shift);
  EngineKeyEvent.key_code = static_cast<uint8_t>(code);
  EngineKeyEvent.character = static_cast<uint8_t>(character);
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int StepReplayFile() {
  for (;;) {
    if (ReplayWaitCounter < static_cast<int32_t>(ReplayWaitBudget)) {
      ReplayYield(kEngineWaitKey);
      SetCounter(ReplayWaitCounter + 1);
      return 0;
    }
    if (g_read_position) {
      uint8_t c = static_cast<uint8_t>(*g_read_position);
      if (c != 0) {
        ++g_read_position;
        DeliverCharacter(c);
        SetCounter(ReplayWaitCounter - static_cast<int32_t>(ReplayWaitCost));
        return 1;
      }
      DeliverCharacter('\r');
      g_read_position = nullptr;
      SetCounter(0);
      return 1;
    }
    if (!ReadReplayLine()) {
      CloseReplay();
      return 0;
    }
    if (StartsWith(g_replay_line, "*TM_MAX")) {
      ReplayWaitBudget = ParseBudget(g_replay_line + 7);
      return 0;
    }
    if (StartsWith(g_replay_line, "*TM_KEY")) {
      ReplayWaitCost = ParseBudget(g_replay_line + 7);
      return 0;
    }
    if (StartsWith(g_replay_line, "*CODE ")) {
      DeliverCode(g_replay_line + 6);
      return 1;
    }
    g_read_position = g_replay_line;
    SetCounter(ReplayWaitBudget);
  }
}

void RecordKey() {
  uint8_t bytes[3];
  if (KeyEventRecord.KeyCode >= 0x100) {
    bytes[0] = static_cast<uint8_t>(KeyEventRecord.ShiftBits);
    bytes[1] = static_cast<uint8_t>(KeyEventRecord.KeyCode);
    bytes[2] = 0;
  } else {
    bytes[0] = EngineKeyEvent.shift;
    bytes[1] = EngineKeyEvent.key_code;
    bytes[2] = EngineKeyEvent.character;
  }
  // A record that misses keys is no record of the session: a failed write (a full disk) is
  // reported, and the recording ends there.
  if (WriteFileBytes(KeyRecordFile, bytes, sizeof bytes) != static_cast<int32_t>(sizeof bytes)) {
    CloseFile(KeyRecordFile);
    KeyRecordFile = 0;
    KeyRecordDirty = 0;
    ReportFileWriteFailure(KeyFileName);
    return;
  }
  KeyRecordDirty = 1;
}

// Closes the record file and opens it again at its end, so that the keys so far are on disk.
void FlushRecordFile() {
  if (CloseFile(KeyRecordFile) != 0) {
    KeyRecordFile = 0;
    KeyRecordDirty = 0;
    ReportFileWriteFailure(KeyFileName);
    return;
  }
  int32_t handle = OpenHostFile(KeyFileName, 1);
  if (handle > 0) {
    SeekFile(handle, 0, 2);
    KeyRecordFile = handle;
  } else {
    KeyRecordFile = 0;
  }
  KeyRecordDirty = 0;
}

}  // namespace

void OpenKeyFiles() {
  if (KeyFileName[0] == '\0') return;
  if (KeyRecordOption) {
    int32_t handle = CreateNewFile(KeyFileName);
    KeyRecordFile = handle > 0 ? handle : 0;
    KeyRecordDirty = 0;
  }
  if (KeyReplayOption) {
    int32_t handle = OpenHostFile(KeyFileName, 0);
    KeyReplayFile = handle > 0 ? handle : 0;
  }
  // The target program's file service keeps off the record or replay file.
  if (KeyRecordFile || KeyReplayFile) NoteOwnFile(KeyFileName);
}

void CloseKeyRecordFile() {
  const bool failed = KeyRecordFile && CloseFile(KeyRecordFile) != 0;
  KeyRecordFile = 0;
  KeyRecordDirty = 0;
  if (failed) ReportFileWriteFailure(KeyFileName);
}

void ResetKeyReplay() {
  CloseReplay();
  if (KeyRecordFile) CloseFile(KeyRecordFile);
  KeyRecordFile = 0;
  KeyRecordDirty = 0;
  ReplayWaitBudget = 0;
  ReplayWaitCost = 0;
  ReplayWaitCounter = 0;
  ReplayWaitChanges = 0;
}

bool KeyReplayRunning() { return KeyReplayFile != 0; }

int StepKeyReplay() {
  if (KeyReplayFile) return StepReplayFile();
  if (GetGuiEvent(kEngineWaitKey)) {
    if (KeyRecordFile) {
      RecordKey();
      SetCounter(0);
    }
    return 1;
  }
  if (KeyRecordFile) {
    if (KeyRecordDirty && ReplayWaitCounter >= kRecordFlushPolls) {
      FlushRecordFile();
    } else {
      SetCounter(ReplayWaitCounter + 1);
    }
  }
  if (TargetAccessError) {
    Hooks.ReportTargetAccessError();
    TargetAccessError = 0;
  }
  // A link log that a full disk stopped is reported at the next wait for a key.
  if (const char* log = TakeLinkLogFailure()) ReportFileWriteFailure(log);
  return 0;
}

void TickKeyReplay() {
  ReplayYield(kEngineWaitBusy);
  if (ReplayWaitCounter < static_cast<int32_t>(ReplayWaitBudget)) SetCounter(ReplayWaitCounter + 1);
}
