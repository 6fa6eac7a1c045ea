// The user's #define texts: their substitution into C expressions, and the DEF and #DEFINE
// commands that list, define and delete them.
#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/engine_printf.h"
#include "engine/command_table.h"
#include "engine/messages.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/storage/define_macros.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/evaluator/evaluator_internal.h"
#include "symbols/storage/modules_lines.h"

namespace {

bool IsIdentifierByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c >= 0x80;
}

// The end of the identifier at p (a double-byte character counts as two identifier bytes).
const char* IdentifierEnd(const char* p) {
  while (*p && IsIdentifierByte(static_cast<unsigned char>(*p))) {
    if (IsShiftJisLeadByte(static_cast<unsigned char>(*p)) && p[1])
      p += 2;
    else
      ++p;
  }
  return p;
}

bool IsNameEnd(unsigned char c) { return c == '\0' || c <= ' ' || c == ','; }

void ListDefines() {
  for (int i = 0; i < DefineMacroCount(); ++i)
    ConsolePrintf("\n#define %s", DefineMacroText(i).c_str());
}

}  // namespace

const char* SubstituteDefines(const char* text) {
  char* out = EvaluatorState.substituted;
  if (DefineMacroCount() == 0) {
    if (std::strlen(text) > kSubstitutionLimit) return nullptr;
    CopyText(out, kEvalTextSize, text);
    return out;
  }
  size_t n = 0;
  auto put = [&](const char* from, size_t length) {
    if (n + length > kSubstitutionLimit) return false;
    std::memcpy(out + n, from, length);
    n += length;
    return true;
  };
  for (const char* p = text; *p;) {
    if (!IsIdentifierByte(static_cast<unsigned char>(*p))) {
      if (!put(p, 1)) return nullptr;
      ++p;
      continue;
    }
    const char* end = IdentifierEnd(p);
    const size_t length = static_cast<size_t>(end - p);
    const int found = FindDefineMacro(p, length);
    // Replacements are not scanned again.
    const char* replacement = found >= 0 ? DefineMacroReplacement(found) : p;
    if (!put(replacement, found >= 0 ? std::strlen(replacement) : length)) return nullptr;
    p = end;
  }
  out[n] = '\0';
  return out;
}

void DefineCommand() {
  SkipBlanks();
  const char* p = CommandCursor;
  if (*p == '\0') return ListDefines();
  if (*p == '*' && IsNameEnd(static_cast<unsigned char>(p[1])) && *SkipBlanksIn(p + 1) == '\0') {
    ClearDefineMacros();
    return;
  }
  const char* name_end = p;
  while (!IsNameEnd(static_cast<unsigned char>(*name_end))) ++name_end;
  const std::string name(p, name_end);
  const char* q = name_end;
  if (*q == ',') ++q;
  q = SkipBlanksIn(q);
  // The text runs to the end of the line or to a comment, without trailing blanks.
  std::string text = q;
  const size_t comment = text.find("/*");
  if (comment != std::string::npos) text.erase(comment);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  if (text.empty()) {
    if (!DeleteDefineMacro(name)) AbortWithError(kErrorBadValue);
    return;
  }
  // A definition beyond the 32nd is refused; none is overwritten.
  if (!SetDefineMacro(name, text)) AbortWithError(kErrorMacroBufferFull);
}
