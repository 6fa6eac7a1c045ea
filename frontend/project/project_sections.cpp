// Sections of the project file: header lines, section spans and the replacement of one section.
#include "frontend/project/project_sections.h"

#include <cstdint>
#include <cstring>

const char* const ProjectSectionTable[kProjectSections] = {
    "%SYS", "%USR1", "%USR2", "%USR3", "%BRK", "%OPT", "%DIR", "%PRJ", "%TRC", "%END",
};

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

bool NextProjectLine(vsupport::ByteCursor& cursor, ProjectLine* line) {
  if (cursor.AtEnd()) return false;
  size_t start = cursor.Offset();
  std::span<const uint8_t> rest = cursor.Bytes(cursor.Remaining());
  const void* lf = std::memchr(rest.data(), '\n', rest.size());
  size_t length =
      lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - rest.data()) : rest.size();
  size_t next = start + length + (lf ? 1 : 0);
  cursor.Seek(next);
  std::string_view text(reinterpret_cast<const char*>(rest.data()), length);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  *line = {text, start, next};
  return true;
}

namespace {

// A keyword of four or five bytes as one number (its length in front of its bytes).
constexpr uint64_t PackedKeyword(std::string_view text) {
  uint64_t value = text.size();
  for (char c : text) value = value << 8 | static_cast<uint8_t>(c);
  return value;
}

}  // namespace

int ProjectHeaderSection(std::string_view line) {
  // Every keyword is four or five bytes long: a line of another length is none of them, and
  // one of their length is told apart by its bytes taken as one number.
  if (line.size() < 4 || line.size() > 5 || line[0] != '%') return -1;
  switch (PackedKeyword(line)) {
    case PackedKeyword("%SYS"): return kSectionSystem;
    case PackedKeyword("%USR1"): return kSectionUser1;
    case PackedKeyword("%USR2"): return kSectionUser2;
    case PackedKeyword("%USR3"): return kSectionUser3;
    case PackedKeyword("%BRK"): return kSectionBreakpoints;
    case PackedKeyword("%OPT"): return kSectionOptions;
    case PackedKeyword("%DIR"): return kSectionDirectory;
    case PackedKeyword("%PRJ"): return kSectionProject;
    case PackedKeyword("%TRC"): return kSectionTrace;
    case PackedKeyword("%END"): return kSectionEnd;
    default: return -1;
  }
}

std::string_view ProjectText(std::string_view image) {
  while (!image.empty() && image.back() == kProjectEndMark) image.remove_suffix(1);
  return image;
}

ProjectSectionSpan FindProjectSection(std::string_view text, int section) {
  ProjectSectionSpan span;
  // Only a line that begins with '%' can be a header: the search goes from one such line start
  // to the next, over the window lines and bodies between them without taking them apart.
  size_t start = 0;
  while (start < text.size()) {
    const size_t mark = text.find('%', start);
    if (mark == std::string_view::npos) break;
    const size_t lf = text.find('\n', mark);
    const size_t line_end = lf == std::string_view::npos ? text.size() : lf;
    const size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
    start = next;
    if (mark > 0 && text[mark - 1] != '\n') continue;  // a '%' inside a line
    std::string_view line = text.substr(mark, line_end - mark);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const int header = ProjectHeaderSection(line);
    if (header < 0) continue;
    if (!span.found) {
      if (header == section) {
        span.found = true;
        span.header = mark;
        span.body = next;
      }
      continue;
    }
    span.end = mark;
    span.ended_by_header = true;
    return span;
  }
  if (span.found) span.end = text.size();
  return span;
}

void ReplaceProjectSectionIn(std::string& image, int section, std::string_view body,
                             const ProjectSectionSpan* found) {
  const size_t text_size = ProjectText(image).size();
  image.resize(text_size);
  const std::string_view text = image;
  const ProjectSectionSpan span = found ? *found : FindProjectSection(text, section);
  if (span.found && section == kSectionEnd) {
    // The end mark has no body of its own to rewrite; what may follow it stays.
    image += kProjectEndMark;
    return;
  }
  size_t cut = text.size();
  size_t resume = text.size();
  if (span.found) {
    cut = span.header;
    resume = span.end;
  } else {
    ProjectSectionSpan end = FindProjectSection(text, kSectionEnd);
    if (end.found) cut = resume = end.header;
  }
  // The new section takes the old one's place: its header line (behind a line end when the
  // text in front has none) and the body with a line end.
  const std::string_view header = ProjectSectionTable[section];
  const bool end_in_front = cut > 0 && text[cut - 1] != '\n';
  const bool end_behind = !body.empty() && body.back() != '\n';
  std::string_view pieces[] = {end_in_front ? kLineEnd : std::string_view(), header, kLineEnd, body,
                               end_behind ? kLineEnd : std::string_view()};
  size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  image.replace(cut, resume - cut, length, '\0');
  for (std::string_view piece : pieces) {
    image.replace(cut, piece.size(), piece);
    cut += piece.size();
  }
  image += kProjectEndMark;
}

std::string ReplaceProjectSection(std::string_view image, int section, std::string_view body) {
  std::string out(image);
  ReplaceProjectSectionIn(out, section, body);
  return out;
}
