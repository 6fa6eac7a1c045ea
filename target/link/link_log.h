// The link logs: "ZvnMon.log" records every byte sent and received and every driver API call
// with its main arguments and result; "ZvnMon.err" records each failing link primitive with its
// timing. Both live in the working directory and are written through the host services.
//
// The link log is open only while LinkLogOn is set (TvxOpen always rewrites its banner); the
// error log is opened, appended to and closed again for every line while ErrorLogOn is set. A
// log that cannot be opened stays silent; the link works on. A write or close of a log that
// fails (a full disk) is kept for the engine to report (TakeLinkLogFailure); the link log then
// closes and stays silent, since what it holds would miss bytes from then on.
#pragma once
#include <cstdint>

inline constexpr const char* kLinkLogName = "ZvnMon.log";
inline constexpr const char* kErrorLogName = "ZvnMon.err";

enum class LinkDirection : uint8_t { kSend, kReceive };
// Kind letters of the byte log.
enum class LinkByteKind : char {
  kCommand = 'C',  // command bytes
  kData = 'D',     // parameters, values, index and size bytes
  kReply = 'R',    // acknowledgements, end bytes, break bytes, sync answers
};

// Phases of an API or error-log line.
inline constexpr int kLogEnd = 0;
inline constexpr int kLogBegin = 1;
inline constexpr int kLogInfo = 2;

// Opens "ZvnMon.log" anew (truncating it) and writes the banner; with LinkLogOn 0 it then adds
// "# Don't Logging" and closes it again.
void OpenLinkLog(int32_t port, int32_t parameter, const char* product, const char* version);
// One byte of the byte log (nothing while the log is closed).
void LogLinkByte(LinkDirection direction, LinkByteKind kind, uint8_t byte, bool failed);
// An API line: BEGIN (records ApiCallLabel from text1, even with the log closed), INFO or END.
void LogApiCall(int phase, const char* text1, const char* text2, uint32_t value);
// One line of the error log (while ErrorLogOn).
void AppendErrorLog(int phase, const char* text1, const char* text2, uint32_t value);
// The five lines of a failing primitive: BEGIN label/name/code, B_TIME, D_TIME, E_TIME, END
// end_name/item/value.
void LogPrimitiveFailure(const char* name, const char* end_name, const char* item, uint32_t value,
                         int32_t code, uint32_t before_ms, uint32_t timeout_ms, uint32_t after_ms);
void DeleteErrorLog();
// Writes "# End of Logging" and closes the link log (nothing when it is closed).
void CloseLinkLog();
// True while the link log is open.
bool LinkLogIsOpen();
// The label of the API entry in progress ("TvxReadMemory():").
const char* ApiCallLabel();
// The name of the log whose write or close failed since the last call, or nullptr.
const char* TakeLinkLogFailure();
