// The link logs "ZvnMon.log" and "ZvnMon.err".
#include "target/link/link_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/host_os/host_os_services.h"
#include "platform/clock.h"
#include "target/link/link_state.h"

namespace {

// The size counts the colon and the NUL, so LogApiCall cuts a label to 63 characters.
constexpr size_t kApiCallLabelSize = 64;
constexpr int kBytesPerLine = 25;

// The open handle together with the run of bytes being printed. The last_ fields count only while
// have_last is true, and assigning a fresh value both marks the log closed and ends the run.
struct LinkLogFile {
  int32_t handle = 0;  // 0 while closed
  bool have_last = false;
  LinkDirection last_direction = LinkDirection::kSend;
  LinkByteKind last_kind = LinkByteKind::kCommand;
  int line_count = 0;
};

LinkLogFile g_log;
char g_api_label[kApiCallLabelSize] = "";
// Points at one of the log name constants, so it stays valid for whoever takes it.
const char* g_failed_log = nullptr;  // the log whose write or close failed, until taken

// Keeps the first failure of a log's write or close until the engine takes it.
void NoteFailure(const char* name) {
  if (!g_failed_log) g_failed_log = name;
}

// Formats in two passes: the first only measures, on a copy because vsnprintf uses up its argument
// list, and the second writes. The string is one byte longer meanwhile, for the NUL. An empty
// result or a format error gives an empty string.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

// "\nHH:MM:SS.mmm: " in local time.
std::string TimeStamp() {
  // For example, 3723004 ms gives "01:02:03.004". The newline comes first, so a stamp also ends a
  // byte line left open.
  uint32_t ms = vplatform::CurrentClock().MsSinceMidnight();
  return Format("\n%02u:%02u:%02u.%03u: ", ms / 3600000u, ms / 60000u % 60u, ms / 1000u % 60u,
                ms % 1000u);
}

// False when the write failed.
bool WriteText(int32_t handle, const std::string& text) {
  // A closed log counts as success, so callers need no check of their own; a short write counts as
  // failure.
  if (handle <= 0 || text.empty()) return true;
  return WriteFileBytes(handle, text.data(), static_cast<uint32_t>(text.size())) ==
         static_cast<int32_t>(text.size());
}

// A line of the link log; a failed write closes the log, which stays silent from then on.
void WriteLinkLog(const std::string& text) {
  if (WriteText(g_log.handle, text)) return;
  NoteFailure(kLinkLogName);
  CloseFile(g_log.handle);
  g_log = LinkLogFile{};
}

// The texts are all seven characters wide, which keeps the columns aligned.
const char* PhaseText(int phase) {
  switch (phase) {
    case kLogBegin: return "BEGIN {";
    case kLogInfo: return "  INFO ";
    default: return "} END  ";
  }
}

std::string CallLine(int phase, const char* text1, const char* text2, uint32_t value) {
  return TimeStamp() +
         Format("%s %s %s - %08X", PhaseText(phase), text1 ? text1 : "", text2 ? text2 : "", value);
}

}  // namespace

void OpenLinkLog(int32_t port, int32_t parameter, const char* product, const char* version) {
  // Ends a log still open with its closing line before the same file name is created anew.
  CloseLinkLog();
  g_log = LinkLogFile{};
  int32_t handle = CreateNewFile(kLinkLogName);
  if (handle <= 0) return;

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  uint32_t ms = vplatform::CurrentClock().MsSinceMidnight();
  std::string banner =
      Format("# %s  Ver %s\n# Logging file\n#\n", product ? product : "", version ? version : "");
  banner += Format("#   DATE: %04u/%02u/%02u", static_cast<unsigned>(local.tm_year + 1900),
                   static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday));
  banner += Format("  TIME: %02u:%02u:%02u.%03u\n", ms / 3600000u, ms / 60000u % 60u,
                   ms / 1000u % 60u, ms % 1000u);
  // The parameter is in hundreds: port 1 with 96 prints "COM1 - 9600".
  if (port >= 1 && port <= 8)
    banner +=
        Format("#   PORT: COM%d - %d\n", static_cast<int>(port), static_cast<int>(parameter) * 100);
  else
    banner += "#   PORT: BUS    \n";
  banner += "#\n";
  bool ok = WriteText(handle, banner);
  // The handle is published only after the banner is written, so until then the byte and API lines
  // stay off.
  if (ok && LinkLogOn != 0) {
    g_log.handle = handle;
    return;
  }
  // Without LinkLogOn the file says so and closes; a log whose banner failed closes silent.
  if (ok) ok = WriteText(handle, "\n# Don't Logging\n");
  if (CloseFile(handle) != 0) ok = false;
  if (!ok) NoteFailure(kLinkLogName);
}

void LogLinkByte(LinkDirection direction, LinkByteKind kind, uint8_t byte, bool failed) {
  if (g_log.handle <= 0) return;
  // A successful byte of the same direction and kind joins the current line; a failed byte starts
  // its own, marked F instead of T.
  if (!failed && g_log.have_last && direction == g_log.last_direction && kind == g_log.last_kind) {
    std::string text = Format("%02X ", byte);
    // The byte that opened the line was counted as 1, so the 25th byte brings the break and a new
    // time stamp.
    if (++g_log.line_count >= kBytesPerLine) {
      uint32_t ms = vplatform::CurrentClock().MsSinceMidnight();
      text += Format("\n%02u:%02u:%02u.%03u:          ", ms / 3600000u, ms / 60000u % 60u,
                     ms / 1000u % 60u, ms % 1000u);
      g_log.line_count = 0;
    }
    WriteLinkLog(text);
    return;
  }
  WriteLinkLog(TimeStamp() + Format("%s(%c-%c) %02X ",
                                    direction == LinkDirection::kSend ? "SND" : "RCV",
                                    failed ? 'F' : 'T', static_cast<char>(kind), byte));
  // If the write just failed, the handle is already 0 and these values go unread until OpenLinkLog
  // resets them.
  g_log.line_count = 1;
  g_log.have_last = true;
  g_log.last_direction = direction;
  g_log.last_kind = kind;
}

void LogApiCall(int phase, const char* text1, const char* text2, uint32_t value) {
  // Set before the handle check because LogPrimitiveFailure puts the label in the error log, which
  // works independently of this one.
  if (phase == kLogBegin) std::snprintf(g_api_label, sizeof g_api_label, "%s:", text1 ? text1 : "");
  if (g_log.handle <= 0) return;
  WriteLinkLog(CallLine(phase, text1, text2, value));
  // An API line ends the byte line in progress: the next byte starts a line of its own.
  g_log.have_last = false;
}

void AppendErrorLog(int phase, const char* text1, const char* text2, uint32_t value) {
  if (ErrorLogOn == 0) return;
  int32_t handle = OpenHostFile(kErrorLogName, 1);
  if (handle <= 0) handle = CreateNewFile(kErrorLogName);
  if (handle <= 0) return;
  SeekFile(handle, 0, 2);
  const bool written = WriteText(handle, CallLine(phase, text1, text2, value));
  // CloseFile stands first in the condition so that the handle is released even after a failed
  // write.
  if (CloseFile(handle) != 0 || !written) NoteFailure(kErrorLogName);
}

// The times are printed in hexadecimal: B_TIME 000003E8 and E_TIME 00001770 mean 5000 ms spent.
void LogPrimitiveFailure(const char* name, const char* end_name, const char* item, uint32_t value,
                         int32_t code, uint32_t before_ms, uint32_t timeout_ms, uint32_t after_ms) {
  AppendErrorLog(kLogBegin, g_api_label, name, static_cast<uint32_t>(code));
  AppendErrorLog(kLogInfo, g_api_label, "B_TIME  ", before_ms);
  AppendErrorLog(kLogInfo, g_api_label, "D_TIME  ", timeout_ms);
  AppendErrorLog(kLogInfo, g_api_label, "E_TIME  ", after_ms);
  AppendErrorLog(kLogEnd, end_name, item, value);
}

void DeleteErrorLog() { RemoveFile(kErrorLogName); }

void CloseLinkLog() {
  if (g_log.handle <= 0) return;
  const bool written = WriteText(g_log.handle, "\n\n# End of Logging\n");
  if (CloseFile(g_log.handle) != 0 || !written) NoteFailure(kLinkLogName);
  g_log = LinkLogFile{};
}

bool LinkLogIsOpen() { return g_log.handle > 0; }

// Returns the live buffer, which the next BEGIN line overwrites.
const char* ApiCallLabel() { return g_api_label; }

// Taking the name clears it, so a failure is reported once; others noted before the take are
// dropped.
const char* TakeLinkLogFailure() {
  const char* name = g_failed_log;
  g_failed_log = nullptr;
  return name;
}
