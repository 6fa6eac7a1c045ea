// The I/O preprocessor: symbols, the nesting stack of conditional levels and the processing of
// each line.
#include "iowin/defs/io_preprocessor.h"

#include <cstdio>
#include <cstring>

#include "iowin/defs/io_expression.h"

// Turns a definition file into text with the same number of lines, resolving its conditional
// sections on the way. PreprocessIoFile takes the input and resets the state, so it must come
// before RunIoPreprocessor, which passes each line it reads to ProcessLine. Lines that start with
// "#" go on to ProcessDirective, which changes the level stack or the symbol table and writes the
// line commented, substituted, unchanged or empty. The symbol functions search the table that
// "#define" fills. Everything shares this one global state, so only one file can be in work at a
// time.
IoPreprocessorState IoPreprocessor = {};

namespace {

enum class Directive { kIf, kIfdef, kIfndef, kElif, kElse, kEndif, kDefine, kOther };

// Either bit makes a level's lines appear in the output; a state of 0 or of kIoLevelTaken alone
// removes them.
constexpr uint8_t kShown = kIoLevelActive | kIoLevelUndecided;
// The characters that end a symbol word on an undecided "#if" line.
constexpr char kWordEnd[] = "+-*/&|!^<>=:().[],% ";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }
bool CommentStarts(const char* p) { return p[0] == '/' && (p[1] == '*' || p[1] == '/'); }

// The text up to "/*" or "//" (a directive's argument without its comment), with its length.
size_t UpToComment(const char* text) {
  size_t n = 0;
  while (text[n] != '\0' && !CommentStarts(text + n)) ++n;
  return n;
}

void WriteLine(std::string* out, std::string_view text) {
  out->append(text);
  out->append("\r\n");
}

void WriteUnchanged(std::string* out, std::string_view line) {
  // The "@" keeps ProcessLine from seeing a directive, so "@#x" is how a definition file gets a
  // literal "#x" into the output.
  if (line.size() >= 2 && line[0] == '@' && line[1] == '#') line.remove_prefix(1);
  WriteLine(out, line);
}

void WriteCommented(std::string* out, std::string_view line) {
  out->append("// ");
  WriteLine(out, line);
}

// An undecided "#if" or "#elif" line: every symbol of its expression replaced by its value in
// decimal, the comment copied as it stands.
void WriteSubstituted(std::string* out, std::string_view line, size_t argument) {
  // The directive word is kept as written and only the argument is rewritten: with A = 5 and B not
  // defined, "#if A+B // x" becomes "#if 5+0 // x".
  std::string text(line.substr(0, argument));
  const char* p = line.data() + argument;
  const char* end = line.data() + line.size();
  while (p < end && *p != '\0') {
    if (CommentStarts(p)) {
      text.append(p, static_cast<size_t>(end - p));
      break;
    }
    if (IsWordStart(*p)) {
      const char* start = p;
      while (p < end && *p != '\0' && *p != '\t' && !std::strchr(kWordEnd, *p)) ++p;
      // Large enough for 4294967295, which takes 10 digits and the terminator.
      char value[16];
      std::snprintf(value, sizeof value, "%u",
                    LookupIoSymbol(std::string_view(start, static_cast<size_t>(p - start))));
      text += value;
      continue;
    }
    if (*p >= '0' && *p <= '9') {  // a number stays a number, hexadecimal letters included
      while (p < end && IsWordChar(*p)) text += *p++;
      continue;
    }
    text += *p++;
  }
  WriteLine(out, text);
}

// The value of the expression in a directive's argument; *failed when it could not be evaluated.
uint32_t Condition(const char* argument, bool* failed) {
  char expression[kIoLineCapacity + 1];
  const size_t n = UpToComment(argument);
  // The argument is part of a line that RunIoPreprocessor has limited to kIoLineCapacity
  // characters, so the copy and its terminator fit. A new caller has to keep to that limit.
  std::memcpy(expression, argument, n);
  expression[n] = '\0';
  const uint32_t value = EvaluateIoExpression(expression);
  *failed = IoExpressionError != 0;
  return value;
}

// The name after "ifdef" or "ifndef": up to a blank or a comment start.
std::string_view DirectiveName(const char* argument) {
  while (IsBlank(*argument)) ++argument;
  size_t n = 0;
  while (static_cast<unsigned char>(argument[n]) > ' ' && !CommentStarts(argument + n)) ++n;
  return {argument, n};
}

bool OpenLevel(uint8_t state) {
  // From level 98 one more can be opened; from 99 the request is refused and the stack stays as it
  // was.
  if (IoPreprocessor.level + 1 >= kIoNestingLevels) return false;
  IoPreprocessor.levels[++IoPreprocessor.level] = state;
  return true;
}

void CloseLevel() {
  // Level 1 is the file's own and is not closed, so a surplus "#endif" leaves the stack alone and
  // `level - 1` remains a valid index in ProcessDirective.
  if (IoPreprocessor.level > 1) --IoPreprocessor.level;
}

Directive Classify(std::string_view keyword) {
  if (keyword == "if") return Directive::kIf;
  if (keyword == "ifdef") return Directive::kIfdef;
  if (keyword == "ifndef") return Directive::kIfndef;
  if (keyword == "elif") return Directive::kElif;
  if (keyword == "else") return Directive::kElse;
  if (keyword == "endif") return Directive::kEndif;
  if (keyword == "define") return Directive::kDefine;
  return Directive::kOther;
}

// A directive line (`hash` is the offset of its "#"). Returns a result code.
int ProcessDirective(std::string* out, const char* line, size_t length, size_t hash) {
  const std::string_view text(line, length);
  const char* p = line + hash + 1;
  while (IsBlank(*p)) ++p;
  const char* keyword = p;
  while (IsWordChar(*p)) ++p;
  const Directive kind = Classify(std::string_view(keyword, static_cast<size_t>(p - keyword)));
  const char* argument = p;
  const size_t argument_offset = static_cast<size_t>(argument - line);

  uint8_t& current = IoPreprocessor.levels[IoPreprocessor.level];
  const uint8_t before = current;
  if ((before & kShown) != 0) {
    // The state on entry decides how "#ifdef", "#ifndef", "#else", "#endif" and "#define" are
    // written; "#if" and "#elif" replace it with the outcome of their own condition.
    bool undecided = (before & kIoLevelUndecided) != 0;
    bool failed = false;
    switch (kind) {
      case Directive::kIf: {
        const uint32_t value = Condition(argument, &failed);
        undecided = failed;
        // A failed condition opens the level as undecided whatever the value is, so its lines are
        // copied. When the nesting is too deep, the return comes before the line is written.
        if (!OpenLevel(static_cast<uint8_t>((value != 0 ? kIoLevelActive : 0) |
                                            (failed ? kIoLevelUndecided : 0))))
          return kIoPreprocessTooDeep;
        break;
      }
      case Directive::kIfdef:
      case Directive::kIfndef: {
        const bool defined = IsIoSymbolDefined(DirectiveName(argument));
        const bool copy = kind == Directive::kIfdef ? defined : !defined;
        if (!OpenLevel(copy ? kIoLevelActive : 0)) return kIoPreprocessTooDeep;
        break;
      }
      case Directive::kElif:
        // The branch above was being copied, so the value does not matter here: the state becomes
        // 0x02 and this branch is removed. Only a failure counts; it gives 0x82, and the lines
        // stay.
        Condition(argument, &failed);
        undecided = failed;
        current = static_cast<uint8_t>(kIoLevelTaken | (failed ? kIoLevelUndecided : 0));
        break;
      // An active level goes from 0x01 to 0 and loses its "else" lines; an undecided one keeps
      // 0x80 and is still copied.
      case Directive::kElse: current = static_cast<uint8_t>(current & ~kIoLevelActive); break;
      case Directive::kEndif: CloseLevel(); break;
      case Directive::kDefine:
        if (DefineIoSymbolText(argument) != kIoPreprocessDone) return kIoPreprocessSymbolAreaFull;
        break;
      case Directive::kOther: break;
    }
    if (undecided && (kind == Directive::kIf || kind == Directive::kElif))
      WriteSubstituted(out, text, argument_offset);
    else if (undecided || kind == Directive::kOther)
      WriteUnchanged(out, text);
    else
      WriteCommented(out, text);
    return kIoPreprocessDone;
  }

  // A level whose lines are removed.
  const uint8_t enclosing = IoPreprocessor.levels[IoPreprocessor.level - 1];
  // Whether the directive itself appears as a comment. This follows the level around the section,
  // not the removed level.
  bool shown = false;
  switch (kind) {
    case Directive::kIf:
    case Directive::kIfdef:
    case Directive::kIfndef:
      // The condition is not evaluated. The level is opened only so that its own "#endif" closes
      // it and not the outer one.
      if (!OpenLevel(0)) return kIoPreprocessTooDeep;
      break;
    case Directive::kElif:
      // Tried only while no branch was taken and the surroundings are copied. For "#if 0", "#elif
      // 1", "#elif 1" the states run 0, 0x01, 0x02: the taken bit is set when the second "#elif"
      // leaves the active branch, in the switch above.
      if ((current & kIoLevelTaken) == 0 && (enclosing & kShown) != 0) {
        bool failed = false;
        const uint32_t value = Condition(argument, &failed);
        current = static_cast<uint8_t>((value != 0 ? kIoLevelActive : 0) |
                                       (failed ? kIoLevelUndecided : 0));
      }
      shown = (enclosing & kShown) != 0;
      break;
    case Directive::kElse:
      // With no branch taken, the surroundings decide: an enclosing level that is active or
      // undecided gives 0x01, a removed one gives a removed level again.
      if ((current & kIoLevelTaken) == 0)
        current = (enclosing & kIoLevelUndecided) != 0
                      ? static_cast<uint8_t>(kIoLevelActive)
                      : static_cast<uint8_t>(enclosing & ~kIoLevelUndecided);
      shown = (enclosing & kShown) != 0;
      break;
    case Directive::kEndif:
      CloseLevel();
      // Read after CloseLevel, so this is the state of the level the section stood in.
      shown = (IoPreprocessor.levels[IoPreprocessor.level] & kShown) != 0;
      break;
    case Directive::kDefine:
    case Directive::kOther: break;
  }
  if (kind == Directive::kIf || kind == Directive::kIfdef || kind == Directive::kIfndef)
    shown = (IoPreprocessor.levels[IoPreprocessor.level] & kShown) != 0;
  if (shown)
    WriteCommented(out, text);
  else
    WriteLine(out, {});
  return kIoPreprocessDone;
}

int ProcessLine(std::string* out, const char* line, size_t length) {
  // Control characters are skipped like blanks, so a "#" after a tab or a form feed still starts a
  // directive.
  size_t first = 0;
  while (first < length && static_cast<unsigned char>(line[first]) <= ' ') ++first;
  if (first < length && line[first] == '#') return ProcessDirective(out, line, length, first);
  if ((IoPreprocessor.levels[IoPreprocessor.level] & kShown) != 0)
    WriteUnchanged(out, std::string_view(line, length));
  else
    WriteLine(out, {});
  return kIoPreprocessDone;
}

}  // namespace

void PreprocessIoFile(std::span<const uint8_t> definition_text) {
  IoPreprocessor.input = OpenIoSourceLines(definition_text);
  IoPreprocessor.names_used = 0;
  IoPreprocessor.symbol_count = 0;
  std::memset(IoPreprocessor.levels, 0, sizeof IoPreprocessor.levels);
  // Level 0 serves only as the shown surroundings of level 1, for the "#elif" and "#else" rules
  // that look one level out.
  IoPreprocessor.levels[0] = kIoLevelActive;
  IoPreprocessor.levels[1] = kIoLevelActive;
  IoPreprocessor.level = 1;
  IoPreprocessor.line = 0;
}

// Defining a name again adds a new entry; the old one stays in the table and goes on using its
// share of the capacity.
int DefineIoSymbolText(const char* text) {
  while (*text != '\0' && static_cast<unsigned char>(*text) <= ' ') ++text;
  const char* name = text;
  while (static_cast<unsigned char>(*text) > ' ') ++text;
  const size_t name_length = static_cast<size_t>(text - name);
  if (name_length == 0 || *text == '\0') return kIoPreprocessDone;  // no value: nothing defined
  while (IsBlank(*text)) ++text;
  char expression[kIoLineCapacity + 1];
  size_t n = UpToComment(text);
  // Callers other than the directive may pass text longer than a line, so the expression is cut to
  // fit.
  if (n > kIoLineCapacity) n = kIoLineCapacity;
  std::memcpy(expression, text, n);
  expression[n] = '\0';
  uint32_t value = 0;
  // "#define A // x" arrives here with n = 0 and stores 0, while a bare "#define A" has already
  // returned. The evaluation precedes the new entry, so a lookup made during it still finds an
  // older A.
  if (n > 0) value = EvaluateIoExpression(expression);
  // Checked before anything is stored: a full table is the file's error, not a lost entry.
  if (IoPreprocessor.symbol_count >= kIoSymbolCapacity ||
      IoPreprocessor.names_used + name_length + 1 > kIoNameAreaBytes)
    return kIoPreprocessSymbolAreaFull;
  IoSymbol& symbol = IoPreprocessor.symbols[IoPreprocessor.symbol_count++];
  symbol.name = static_cast<uint16_t>(IoPreprocessor.names_used);
  symbol.unused = 0;
  symbol.value = value;
  std::memcpy(IoPreprocessor.names + IoPreprocessor.names_used, name, name_length);
  IoPreprocessor.names[IoPreprocessor.names_used + name_length] = '\0';
  IoPreprocessor.names_used += name_length + 1;
  return kIoPreprocessDone;
}

namespace {

const IoSymbol* FindSymbol(std::string_view name) {
  // Searched from the newest entry back, so after "#define A 1" and "#define A 2" the value is 2.
  for (int i = IoPreprocessor.symbol_count; i-- > 0;) {
    const IoSymbol& symbol = IoPreprocessor.symbols[i];
    if (name == std::string_view(IoPreprocessor.names + symbol.name)) return &symbol;
  }
  return nullptr;
}

}  // namespace

uint32_t LookupIoSymbol(std::string_view name) {
  const IoSymbol* symbol = FindSymbol(name);
  // A symbol defined as 0 gives the same result as a missing one; IsIoSymbolDefined tells them
  // apart.
  return symbol ? symbol->value : 0;
}

bool IsIoSymbolDefined(std::string_view name) { return FindSymbol(name) != nullptr; }

int RunIoPreprocessor(std::string* output) {
  output->clear();
  char line[kIoLineCapacity + 2];  // one byte more than a line may hold tells a longer one
  size_t length = 0;
  for (;;) {
    const int status = ReadIoSourceLine(&IoPreprocessor.input, line, sizeof line, &length);
    if (status == kIoLineEnd) break;
    // Counted before the checks below, so that a failure leaves the number of the failing line.
    // The output then holds the lines before it.
    ++IoPreprocessor.line;
    // A line of exactly 1024 characters still fits the buffer and is read without kIoLineTooLong,
    // so its length is tested as well.
    if (status == kIoLineTooLong || length > kIoLineCapacity) return kIoPreprocessLineTooLong;
    const int result = ProcessLine(output, line, length);
    if (result != kIoPreprocessDone) return result;
  }
  return kIoPreprocessDone;
}
