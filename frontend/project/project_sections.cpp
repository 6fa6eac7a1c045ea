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

int ProjectHeaderSection(std::string_view line) {
  if (line.empty() || line[0] != '%') return -1;
  for (int section = 0; section < kProjectSections; ++section) {
    if (line == ProjectSectionTable[section]) return section;
  }
  return -1;
}

std::string_view ProjectText(std::string_view image) {
  while (!image.empty() && image.back() == kProjectEndMark) image.remove_suffix(1);
  return image;
}

ProjectSectionSpan FindProjectSection(std::string_view text, int section) {
  ProjectSectionSpan span;
  vsupport::ByteCursor cursor(text);
  ProjectLine line;
  while (NextProjectLine(cursor, &line)) {
    int header = ProjectHeaderSection(line.text);
    if (header < 0) continue;
    if (!span.found) {
      if (header == section) {
        span.found = true;
        span.header = line.start;
        span.body = line.next;
      }
      continue;
    }
    span.end = line.start;
    span.ended_by_header = true;
    return span;
  }
  if (span.found) span.end = text.size();
  return span;
}

std::string ReplaceProjectSection(std::string_view image, int section, std::string_view body) {
  std::string_view text = ProjectText(image);
  std::string out;
  ProjectSectionSpan span = FindProjectSection(text, section);
  if (span.found && section == kSectionEnd) {
    // The end mark has no body of its own to rewrite; what may follow it stays.
    out.assign(text);
    out += kProjectEndMark;
    return out;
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
  out.reserve(text.size() + body.size() + 16);
  out.append(text.substr(0, cut));
  if (!out.empty() && out.back() != '\n') out.append(kLineEnd);
  out.append(ProjectSectionTable[section]);
  out.append(kLineEnd);
  out.append(body);
  if (!body.empty() && body.back() != '\n') out.append(kLineEnd);
  out.append(text.substr(resume));
  out += kProjectEndMark;
  return out;
}
