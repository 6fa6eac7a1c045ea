// The window dump's text, its atomic writer and the beep counter.
#include "frontend/qt/window_dump/window_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/text_encoding.h"

namespace {

// One line per record: line breaks and TABs become blanks.
std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return out;
}

// kNormal, like a value outside the listed ones, falls through to the return after the switch, so
// the window record's state field is never empty.
const char* StateName(DumpState state) {
  switch (state) {
    case DumpState::kMinimised: return "minimised";
    case DumpState::kMaximised: return "maximised";
    case DumpState::kHidden: return "hidden";
    case DumpState::kNormal: break;
  }
  return "normal";
}

const char* IconName(DumpBoxIcon icon) {
  switch (icon) {
    case DumpBoxIcon::kStop: return "stop";
    case DumpBoxIcon::kExclamation: return "exclamation";
    case DumpBoxIcon::kInformation: return "information";
    case DumpBoxIcon::kQuestion: return "question";
    case DumpBoxIcon::kNone: case DumpBoxIcon::kNotABox: break;
  }
  return "none";
}

void AppendPlacement(std::string& out, int x, int y, int width, int height) {
  out += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
         std::to_string(height);
}

// A row as shown: control bytes (a cell never holds one the window draws) are blanks, so that
// no row begins with the TAB of a run line; trailing blanks are cut before the conversion.
std::string ShownRow(std::string_view cp932) {
  std::string row(cp932);
  // The cast matters for CP932 lead bytes: as signed chars they would be negative, compare below
  // 0x20 and be blanked.
  for (char& c : row)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  // A row of blanks only becomes an empty string. AppendWindow still writes its line break, so the
  // row numbers in the attribute lines keep matching the lines above them.
  size_t end = row.find_last_not_of(' ');
  row.resize(end == std::string::npos ? 0 : end + 1);
  return vplatform::Cp932ToUtf8(row);
}

// Joins neighbouring cells of equal attribute into runs and writes those that differ from plain,
// with zero-based, inclusive columns. Cells past the end of attributes count as plain. With plain
// 7 and attributes 7, 7, 0x70, 0x70, 7, row 3 gives "@ 3 2-3:70" after the TAB.
void AppendRuns(std::string& out, int row, const std::vector<uint16_t>& attributes,
                size_t cells, uint16_t plain) {
  size_t column = 0;
  while (column < cells) {
    uint16_t attribute = column < attributes.size() ? attributes[column] : plain;
    // end is one past the run and starts beyond column, so each pass moves on by at least one
    // cell.
    size_t end = column + 1;
    while (end < cells && (end < attributes.size() ? attributes[end] : plain) == attribute) ++end;
    if (attribute != plain) {
      char line[64];
      std::snprintf(line, sizeof line, "\t@ %d %zu-%zu:%02x\n", row, column, end - 1,
                    static_cast<unsigned>(attribute));
      out += line;
    }
    column = end;
  }
}

// Writes the header line, then all rows, then the attribute runs. The runs follow the whole text,
// which is why each carries its row number.
void AppendWindow(std::string& out, const DumpWindow& window) {
  out += "== " + std::to_string(window.kind) + " " + OneLine(window.key) + " | " +
         OneLine(window.caption) + " | ";
  AppendPlacement(out, window.x, window.y, window.width, window.height);
  out += " | ";
  out += StateName(window.state);
  if (window.active) out += " | active";
  if (!window.icon.empty()) out += " | icon " + OneLine(window.icon);
  out += "\n";
  for (const std::string& row : window.rows) out += ShownRow(row) + "\n";
  for (size_t row = 0; row < window.attributes.size(); ++row) {
    // Columns count the CP932 bytes of the uncut row, not the UTF-8 text written above, so a run
    // may lie on trailing blanks that ShownRow has cut.
    size_t cells = std::max(window.attributes[row].size(),
                            row < window.rows.size() ? window.rows[row].size() : size_t{0});
    AppendRuns(out, static_cast<int>(row), window.attributes[row], cells, window.plain_attribute);
  }
}

// An id of -1 stands for a separator, and a negative centre_x leaves the position out. Button 12,
// greyed and checked with its centre at 40,10, is written as " 12:greyed:checked:@40,10".
void AppendBar(std::string& out, const DumpBar& bar) {
  out += "== bar " + OneLine(bar.object_name) + " | " + (bar.at_left ? "left" : "top") + " | " +
         (bar.shown ? "shown" : "hidden") + " |";
  for (const DumpBarButton& button : bar.buttons) {
    if (button.id == -1) {
      out += " -";
      continue;
    }
    out += " " + std::to_string(button.id);
    if (!button.enabled) out += ":greyed";
    if (button.checked) out += ":checked";
    if (button.centre_x >= 0)
      out += ":@" + std::to_string(button.centre_x) + "," + std::to_string(button.centre_y);
  }
  out += "\n";
}

void AppendMenu(std::string& out, const DumpMenu& menu) {
  out += "== menu " + OneLine(menu.object_name) + " | " + OneLine(menu.title) + " | ";
  AppendPlacement(out, menu.x, menu.y, menu.width, menu.height);
  out += "\n";
  for (const DumpMenuItem& item : menu.items) {
    if (item.separator) {
      out += "\t> -\n";
      continue;
    }
    out += "\t> " + OneLine(item.text) + (item.enabled ? " | enabled" : " | greyed");
    if (item.checked) out += " | checked";
    out += "\n";
  }
}

// Builds the whole dump in a fixed record order. Without the time line, two dumps of the same
// state give equal text, which Write relies on to detect a change.
std::string FormatWithTime(const WindowDump& dump, bool with_time) {
  std::vector<const DumpWindow*> order;
  for (const DumpWindow& window : dump.windows) order.push_back(&window);
  // The sort must be stable: windows of one kind keep the order they have in the dump. Sorting
  // pointers leaves the caller's dump untouched.
  std::stable_sort(order.begin(), order.end(),
                   [](const DumpWindow* a, const DumpWindow* b) { return a->kind < b->kind; });
  std::string out;
  for (const DumpWindow* window : order) AppendWindow(out, *window);
  if (dump.has_menu_bar) {
    out += "== frame | icon" + (dump.frame_icon.empty() ? "" : " " + OneLine(dump.frame_icon)) + "\n";
    out += std::string("== menubar | ") + (dump.menu_bar_shown ? "shown" : "hidden");
    for (const std::string& title : dump.menu_bar_titles) out += " | " + OneLine(title);
    out += "\n";
  }
  for (const DumpBar& bar : dump.bars) AppendBar(out, bar);
  for (const DumpDialog& dialog : dump.dialogs) {
    out += "== dialog " + OneLine(dialog.object_name) + " | " + OneLine(dialog.title) + " | ";
    AppendPlacement(out, dialog.x, dialog.y, dialog.width, dialog.height);
    out += dialog.active ? " | active | " : " | inactive | ";
    out += OneLine(dialog.text) + "\n";
    // A message box without an icon still gets a line, "icon none"; a dialog that is no message
    // box gets none.
    if (dialog.icon != DumpBoxIcon::kNotABox)
      out += std::string("\ticon ") + IconName(dialog.icon) + "\n";
  }
  for (const DumpMenu& menu : dump.menus) AppendMenu(out, menu);
  // The count is part of the compared text, so a beep alone makes Update write again.
  out += "== beeps " + std::to_string(dump.beeps) + "\n";
  if (with_time) out += "== time " + std::to_string(dump.time_ms) + "\n";
  out += "== status | " + OneLine(dump.status_message) + " | " + OneLine(dump.status_pc) + "\n";
  return out;
}

}  // namespace

std::string FormatWindowDump(const WindowDump& dump) { return FormatWithTime(dump, true); }

// The text goes into a temporary file beside the target, so the rename stays within one directory
// and a reader finds either the old contents or the complete new ones. The process id keeps two
// processes from sharing a temporary file.
bool ReplaceFileAtomically(const std::string& path, const std::string& text) {
  std::string temporary = path + ".tmp" + std::to_string(getpid());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  // write may take fewer bytes than asked, so the loop goes on from done; an interrupted call is
  // repeated.
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // close can report a write error too, so it comes before the rename: a failed file must not
  // replace the target.
  if (close(fd) != 0) ok = false;
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

WindowDumpWriter::WindowDumpWriter(std::string path) : path_(std::move(path)) {}

std::string WindowDumpWriter::PathFromEnvironment() {
  const char* path = std::getenv("VANTREL_WINDOW_DUMP");
  return path ? std::string(path) : std::string();
}

bool WindowDumpWriter::Update(const WindowDump& dump) { return Write(dump, false); }

bool WindowDumpWriter::Flush(const WindowDump& dump) { return Write(dump, true); }

// Returns true only when a file was written; an empty path turns the writer off. Update skips a
// dump that differs from the last written one in its time alone, while Flush writes it regardless.
bool WindowDumpWriter::Write(const WindowDump& dump, bool always) {
  if (path_.empty()) return false;
  std::string without_time = FormatWithTime(dump, false);
  if (!always && written_ && without_time == last_without_time_) return false;
  if (!ReplaceFileAtomically(path_, FormatWithTime(dump, true))) return false;
  // Remembered only after the file was replaced, so a failed write is tried again by the next
  // Update even if nothing changed.
  last_without_time_ = std::move(without_time);
  written_ = true;
  ++writes_;
  return true;
}

namespace {
std::atomic<uint64_t> beep_count{0};
std::atomic<void (*)()> beep_sound{nullptr};
}  // namespace

void Beep() {
  ++beep_count;
  // The pointer is loaded once, so a SetBeepSound(nullptr) from another thread cannot come between
  // the test and the call.
  if (void (*sound)() = beep_sound.load()) sound();
}

uint64_t BeepCount() { return beep_count.load(); }
void SetBeepSound(void (*sound)()) { beep_sound = sound; }
void ResetBeepCount() { beep_count = 0; }
