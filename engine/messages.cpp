// Messages, errors and status words.
#include "engine/messages.h"

#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/settings/shared_buffers.h"
#include "resources/string_tables.h"
#include "target/state/target_state.h"

// Turns message numbers and texts into console output, an error box or a coded status word.
// Message text is mostly staged in the shared MessageText buffer, so each load overwrites the
// last. EngineActive picks the route: while the engine runs, text goes to its console and boxes
// and beeps are left as requests; otherwise the WindowSide services are called directly.
// PostStatusMessage packs a status message into 16 bits, which DecodeStatusMessage later unpacks
// by testing the same flag bits.
char MessageText[kMessageTextSize] = {};

namespace {

void NoBox(const char*, const char*, int) {}
void NoBeep() {}
// A window side without a frame (the headless host) has its windows from the start.
bool WindowsExist() { return true; }
std::string SamePath(const std::string& name) { return name; }
void NoPlugin(int) {}
bool NoInspectors() { return false; }

constexpr int kStatusWaitYields = 1000;

void CopyToMessageText(std::string_view text) {
  // Longer text is cut to 1023 bytes, leaving room for the terminator. An empty view may hold a
  // null pointer, which memcpy must not get, hence the test of n.
  size_t n = text.size() < kMessageTextSize - 1 ? text.size() : kMessageTextSize - 1;
  if (n) std::memcpy(MessageText, text.data(), n);
  MessageText[n] = '\0';
}

// Skips one leading line feed and the blanks behind it (how boxes and the status bar show a
// console message).
const char* SkipLeadingLineFeed(const char* text) {
  if (*text == '\n') {
    ++text;
    while (*text == ' ') ++text;
  }
  return text;
}

void BeepUnlessSuppressed() {
  // The suppression is good for one message: it is cleared whether or not it silenced a bell.
  if (!SuppressBeep) RingBell();
  SuppressBeep = 0;
}

}  // namespace

// Without a prior extern declaration a namespace-scope constexpr object would be local to this
// unit.
extern const WindowSideServices kNoWindowSide;
constexpr WindowSideServices kNoWindowSide = {
    .ShowMessageBox = NoBox,
    .Beep = NoBeep,
    .ChildWindowsCreated = WindowsExist,
    .CompleteProjectPath = SamePath,
    .NotifyPluginStatus = NoPlugin,
    .OpensInspectors = NoInspectors,
};

WindowSideServices WindowSide = kNoWindowSide;

std::string StringText(unsigned id) { return std::string(EngineStringResource(id)); }

const char* LoadMessageText(int n) {
  // -1 selects string 0, and anything lower gives empty text. The result points into MessageText,
  // so it holds only until the next load.
  CopyToMessageText(n >= -1 ? EngineStringResource(static_cast<unsigned>(n + 1))
                            : std::string_view{});
  return MessageText;
}

void PrintErrorMessage(int16_t n) {
  if (EngineActive == 0) {
    PendingErrorId = static_cast<uint16_t>(n + 1);
  } else if (ErrorBoxMode) {
    // Error 0 has a text of its own (string 1); the box's n = 0 form would show the internal
    // error text instead, so hand the text over explicitly.
    if (n == 0) {
      std::string text(EngineStringResource(1));
      ShowErrorBox(kErrorBoxText, text.c_str());
    } else {
      // Here -1 becomes 0xFFFF, which is kErrorBoxTargetMessage, so the box shows TargetMessage
      // just as the console branch prints it.
      ShowErrorBox(static_cast<uint16_t>(n), nullptr);
    }
  } else if (n == -1) {
    ConsolePutChar('\n');
    ConsolePutString(TargetMessage);
  } else {
    ConsolePutString(LoadMessageText(n));
  }
  CommandError = 1;
}

void PrintMessage(int n) {
  if (EngineActive) ConsolePutString(LoadMessageText(n));
}

void ShowErrorBox(uint16_t n, const char* text) {
  if (n == kErrorBoxTargetMessage) {
    char copy[kTargetMessageSize];
    CopyText(copy, sizeof copy, TargetMessage);
    CopyToMessageText(copy);
  } else if (n != kErrorBoxText) {
    CopyToMessageText(EngineStringResource(n + 1u));
  } else if (text) {
    // A caller may pass MessageText itself; copying it onto itself would be an overlapping memcpy.
    if (text != MessageText) CopyToMessageText(text);
  } else {
    CopyToMessageText(EngineStringResource(kErrorInternal + 1));
  }
  if (EngineActive) {
    // The request carries only its kind, so MessageText has to be filled before this point.
    RaiseGuiRequest(kGuiErrorBox);
    return;
  }
  WindowSide.ShowMessageBox("VANTREL ERROR", SkipLeadingLineFeed(MessageText), 0);
}

void ReportFileWriteFailure(const char* name) {
  std::string text = name ? name : "";
  text += EngineStringResource(kErrorDiskFull + 1u);
  ShowErrorBox(kErrorBoxText, text.c_str());
}

// Status messages come through the hint form of StatusMessageCode: string 700 + the low bits.
constexpr uint16_t kStatusTextCode = kStatusCodeHint + (kStatusStringBase - kHintStringBase);

void PostStatusMessage(uint16_t n, int16_t kind) {
  switch (kind) {
    case kStatusKindError: StatusMessageCode = static_cast<uint16_t>(n + 1); break;
    // With string bases 700 and 721, n = 3 gives 0x8000 + 24, which decodes to string 724.
    case kStatusKindText: StatusMessageCode = static_cast<uint16_t>(n + kStatusTextCode); break;
    case kStatusKindAlert:
      StatusMessageCode = static_cast<uint16_t>(n + kStatusCodeAlert + 1);
      // This kind skips BeepUnlessSuppressed, so the flag is cleared here or it would silence a
      // later message.
      SuppressBeep = 0;
      return;
    case kStatusKindCode: StatusMessageCode = n; break;
    case kStatusKindLoadText:
      LoadMessageText(kStatusStringBase - 1 + n);
      // The decoder tests the 0x4000 bit and takes MessageText; the low bits do not affect the
      // text.
      StatusMessageCode =
          static_cast<uint16_t>(n + kStatusCodeMessageText + (kStatusStringBase - kHintStringBase));
      break;
    case kStatusKindWaitBusy:
    case kStatusKindWaitKey: {
      // Only a running engine can yield, so otherwise a status text is posted in place of the
      // wait.
      if (EngineActive == 0) {
        StatusMessageCode = kStatusTextCode + kStatusSyscmdError;
        break;
      }
      StatusMessageCode = kStatusCodeMessageText;
      uint16_t wait_state = kind == kStatusKindWaitBusy ? kEngineWaitBusy : kEngineWaitKey;
      // The wait ends when something else changes StatusMessageCode, or after 1000 yields.
      for (int i = 0; i < kStatusWaitYields && StatusMessageCode == kStatusCodeMessageText; ++i) {
        EngineWaitState = wait_state;
        YieldToGui();
      }
      EngineWaitState = kEngineWaitNone;
      // A different code posted during the wait is left for display.
      if (StatusMessageCode == kStatusCodeMessageText) StatusMessageCode = 0;
      SuppressBeep = 0;
      return;
    }
    default: break;
  }
  BeepUnlessSuppressed();
}

void RingBell() {
  if (EngineActive) {
    // The window side plays it when it next gets control; the engine never calls window code.
    ++BeepPending;
    return;
  }
  WindowSide.Beep();
}

int RequireTargetStopped() {
  if ((TargetRunState & kRunStateRunning) == 0) return 1;
  PostStatusMessage(kStatusNotAvailableNow, kStatusKindText);
  return 0;
}

int IsMemoUnavailable() { return MemoUnavailable == 1; }

// The order of tests matters: the flag bits come first, and 0x1000 must be matched exactly before
// the string mask would strip it to 0. An alert for message 5 is 0x2006: masked to string 6, with
// alert set at the end.
DecodedStatusMessage DecodeStatusMessage(uint16_t code) {
  DecodedStatusMessage out;
  if (code == 0) return out;
  if (code & kStatusCodeHint) {
    out.text = StringText(kHintStringBase + (code & kStatusCodeHintMask));
  } else if (code & kStatusCodeMessageText) {
    out.text = MessageText;
    out.alert = true;
  } else if (code == kStatusCodeTargetMessage) {
    out.text = TargetMessage;
  } else {
    std::string text = StringText(code & kStatusCodeStringMask);
    // Unlike SkipLeadingLineFeed, leading blanks are dropped even when no line feed precedes them.
    size_t start = 0;
    if (start < text.size() && text[start] == '\n') ++start;
    while (start < text.size() && text[start] == ' ') ++start;
    out.text = text.substr(start);
  }
  if (code & kStatusCodeAlert) out.alert = true;
  return out;
}
