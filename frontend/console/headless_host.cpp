// The headless window side: one implementation of the window-side interface (window_side.h).
#include "frontend/console/headless_host.h"

#include <algorithm>
#include <cstring>

#include "engine/window_side.h"
#include "system/system_initializer.h"

namespace {

// Runs the engine as a coroutine without windows and turns what it leaves in shared variables into
// callbacks. Keys and window commands are written into KeyEventRecord, then the engine is resumed;
// after each yield Serve passes on output, beeps, status, errors and the raised request, in that
// order. Start must come first, and ShutDown ends the session while the engine can still run. The
// engine's hooks are plain functions without a captured host, so they find theirs through this
// pointer: the host started last.
HeadlessHost* g_active_host = nullptr;

}  // namespace

HeadlessHost::HeadlessHost() = default;

// The coroutine goes before the target is closed, so no engine code is left to use the connection.
// ShutDown clears target_opened_, so a target it closed is not closed again here.
HeadlessHost::~HeadlessHost() {
  DestroyEngineCoroutine();
  if (target_opened_) CloseTarget();
  if (g_active_host == this) {
    g_active_host = nullptr;
    WindowSide.ShowMessageBox = [](const char*, const char*, int) {};
  }
}

void HeadlessHost::Start(const StartOptions& options, void (*entry)()) {
  g_active_host = this;
  WindowSide.ShowMessageBox = [](const char*, const char* text, int) {
    if (g_active_host) g_active_host->ShowBox(text);
  };
  WindowSide.Beep = [] {
    if (g_active_host) g_active_host->Beep();
  };
  // A new program: the words both sides share start from their first state.
  KeyEventRecord = {};
  ExitRequest = 0;
  GuiRequest = 0;
  StatusMessageCode = 0;
  // With option line "-A" and tail "b" the engine finds " -A b "; a text already prepared in the
  // buffer is left untouched.
  if (!options.option_text_ready) {
    std::string text = " " + options.option_line + " " + options.command_tail + " ";
    CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, text.c_str());
  }
  // This comes after the message hook is set, so a box raised while connecting reaches ShowBox. On
  // failure no coroutine exists, and finished_ makes later keys and ticks return at once.
  if (options.open_target && entry == nullptr) {
    if (OpenTarget() != 0) {
      ExitRequest = 1;
      finished_ = true;
      return;
    }
    target_opened_ = true;
  }
  CreateEngineCoroutine(entry ? entry : SystemEngineMain);
  RunUntilWaiting();
}

void HeadlessHost::ShowBox(const std::string& cp932_text) { ShowErrorBox(ErrorBoxOf(cp932_text)); }

void HeadlessHost::DrainConsole() {
  std::string bytes = TakeConsoleStream();
  if (bytes.empty()) return;
  // The colour escapes (255 and a code, 254) select attributes; a text console drops them.
  std::string plain;
  plain.reserve(bytes.size());
  for (unsigned char c : bytes) {
    // The flag is a member because a 255 may end one piece of the stream and its code begin the
    // next. The bytes 255, 3, 65 give "A"; in 255, 65 the 65 is no colour code and is kept.
    if (escape_pending_) {
      escape_pending_ = false;
      if (c >= 1 && c <= 7) continue;
    }
    if (c == 255) {
      escape_pending_ = true;
      continue;
    }
    if (c == 254) continue;
    plain.push_back(static_cast<char>(c));
  }
  std::string utf8 = decoder_.Feed(plain);
  if (!utf8.empty()) OutputShown(utf8);
}

void HeadlessHost::OutputShown(const std::string& text) {
  if (on_output) on_output(text);
}

void HeadlessHost::ErrorBoxShown(const std::string& text) {
  if (on_error_box) on_error_box(text);
}

void HeadlessHost::StatusShown(const std::string& text) {
  if (on_status && !text.empty()) on_status(text);
}

void HeadlessHost::RequestRaised(uint16_t, const std::array<uintptr_t, 3>&) {}

void HeadlessHost::Beep() {
  ++beeps_;
  if (on_beep) on_beep();
}

void HeadlessHost::Serve() {
  DrainConsole();
  for (; BeepPending > 0; --BeepPending) Beep();
  if (StatusMessageCode != 0) {
    DecodedStatusMessage message = DecodeStatusMessage(StatusMessageCode);
    StatusMessageCode = 0;
    StatusShown(vplatform::Cp932ToUtf8(message.text));
  }
  if (PendingErrorId != 0) {
    ShowBox(StringText(PendingErrorId));
    PendingErrorId = 0;
  }
  uint16_t request = GuiRequest;
  // The refresh runs even for request 0, and before the request is carried out, so a painter still
  // sees the rows unmoved.
  if (on_refresh) on_refresh(request);
  if (request == 0) return;
  RequestRaised(request, RequestArguments());
  if (on_request && on_request(request)) {
    GuiRequest = 0;
    return;
  }
  ServeGuiRequest(*this);
}

void HeadlessHost::ShowErrorBox(const ErrorBoxRequest& request) {
  ErrorBoxShown(vplatform::Cp932ToUtf8(request.text));
}

void HeadlessHost::EngineFinished() { finished_ = true; }

void HeadlessHost::ResumeAndServe() {
  if (finished_ || !EngineCoroutineAlive()) return;
  ResumeEngine();
  Serve();
}

// The body runs before the test, so an engine already waiting for a key is resumed once and sees
// the new event.
void HeadlessHost::RunUntilWaiting() {
  do {
    ResumeAndServe();
  } while (!Finished() && (EngineWaitState & kEngineWaitKeyBit) == 0);
}

void HeadlessHost::Type(uint8_t character) { PressKey(0, 0, character); }

void HeadlessHost::TypeText(std::string_view text) {
  for (char c : text) Type(c == '\n' ? 13 : static_cast<uint8_t>(c));
}

// All three fields are written, so nothing of the previous key remains: Type(65) also sets key
// code and shift bits to 0.
void HeadlessHost::PressKey(uint16_t key_code, uint16_t shift_bits, uint8_t character) {
  if (Finished()) return;
  KeyEventRecord.Character = character;
  KeyEventRecord.KeyCode = key_code;
  KeyEventRecord.ShiftBits = shift_bits;
  RunUntilWaiting();
}

void HeadlessHost::SendWindowCommand(uint16_t code, uint16_t thumb, uint16_t sender_kind) {
  if (Finished()) return;
  KeyEventRecord.KeyCode = code;
  KeyEventRecord.ThumbPosition = thumb;
  KeyEventRecord.SenderKind = sender_kind;
  RunUntilWaiting();
}

void HeadlessHost::Tick() {
  if (Finished()) return;
  RunUntilWaiting();
}

// Resumes the engine directly, since PressKey does nothing once ExitRequest is set and the engine
// may still have state to save. The count bounds the loop if the engine never reaches its finished
// state.
void HeadlessHost::ShutDown() {
  constexpr int kMaxResumes = 1000;
  for (int i = 0;
       i < kMaxResumes && EngineCoroutineAlive() && EngineWaitState != kEngineWaitFinished; ++i) {
    KeyEventRecord.KeyCode = 0xFFFF;
    ResumeEngine();
    Serve();
  }
  KeyEventRecord.KeyCode = 0;
  finished_ = true;
  // The frame disconnects after the engine saved its state.
  if (target_opened_) {
    CloseTarget();
    target_opened_ = false;
  }
}

void HeadlessHost::SetConsoleSize(int rows, int columns, int code_rows) {
  PaneHeights[1] = static_cast<uint16_t>(std::clamp(rows, 1, int{kMaxScreenRows}));
  // The pane's rows of text lie between its top row and its split row.
  if (code_rows > 0)
    PaneHeights[0] = static_cast<uint16_t>(
        std::clamp(code_rows + kMinCodePaneRows, int{kMinCodePaneRows}, int{kMaxScreenRows}));
  KeyEventRecord.CommandWindowColumns =
      static_cast<uint16_t>(std::clamp(columns, 1, int{kScreenBufferColumns}));
  constexpr auto kCommandWindow = static_cast<uint16_t>(ChildWindowKind::kCommand);
  KeyEventRecord.SenderKind = kCommandWindow;
  SetScreenLayout(kCommandWindow);
}

bool HeadlessHost::ReplayRunning() const { return KeyReplayRunning(); }

// Compares the whole wait state, while RunUntilWaiting tests just the key bit: a running command
// that polls for keys ends that loop but is not at the command line.
bool HeadlessHost::AtCommandLine() const {
  return !Finished() && EngineWaitState == kEngineWaitKey;
}

bool HeadlessHost::Busy() const {
  return !Finished() && (EngineWaitState & kEngineWaitBusyBit) != 0;
}

bool HeadlessHost::Finished() const {
  return finished_ || !EngineCoroutineAlive() || ExitRequest != 0;
}

// Rows are kScreenBufferColumns cells apart, though just ScreenColumns of them are read. Zero
// cells count as blanks: A, 0, B, 0 gives "A B".
std::string HeadlessHost::ScreenRowText(int row) const {
  if (!ScreenBuffer || row < 0 || row >= kScreenBufferRows) return {};
  std::string bytes;
  for (int c = 0; c < ScreenColumns; ++c) {
    uint8_t ch = ScreenBuffer[row * kScreenBufferColumns + c].character;
    bytes.push_back(ch ? static_cast<char>(ch) : ' ');
  }
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  return vplatform::Cp932ToUtf8(bytes);
}

std::string HeadlessHost::CursorRowText() const { return ScreenRowText(CursorRow); }
