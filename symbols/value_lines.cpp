// The line formatters of the data windows and the expression texts of their child lines.
#include "symbols/value_lines.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/storage/type_records.h"
#include "symbols/type_printing.h"
#include "symbols/type_values.h"
#include "target/registers/register_table.h"

// Builds the text lines of the data windows by running the value printer with its console output
// captured. Each formatter does its printing inside CaptureLineUnderTrap, then copies the captured
// line to the caller's buffer, even when an error cut it short. The two child formatters first
// derive the child's expression from the parent's expression and the child's old line, then pass
// it to FormatValueLine. They share the remembered child name, which placeholder lines print.
// InspectScope decides whose locals the expressions see.
uint32_t InspectScope = kInspectScopeAtPc;

namespace {

constexpr uint8_t kNormalAttribute = 7;
// Child expressions are cut to 1023 characters, one below this size.
constexpr size_t kExpressionSize = 1024;

struct ValueLinesState {
  char child_name[kChildNameSize];  // for placeholder lines
};
ValueLinesState g_lines = {};

void Deliver(char* buffer, size_t size, const CaptureLine& line) {
  if (size == 0) return;
  CopyText(buffer, size, line);
}

// A name followed only by bracketed indexes ("p", "a[1][2]"): such a parent needs no brackets
// around it in a child expression.
bool IsIndexedName(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' ||
                             static_cast<unsigned char>(text[i]) >= 0x80))
    ++i;
  // Text that starts with an operator or a bracket, such as "*p", is no name.
  if (i == 0) return false;
  while (i < text.size()) {
    if (text[i] != '[') return false;
    // Counting depth keeps a nested index together: in "a[b[1]]" the first ']' does not end the
    // group. A group left open makes the text no indexed name.
    int depth = 0;
    for (; i < text.size(); ++i) {
      if (text[i] == '[') ++depth;
      if (text[i] == ']' && --depth == 0) break;
    }
    if (i >= text.size()) return false;
    ++i;
  }
  return true;
}

// The index text of an element line "  [i] = ...": what stands between its '[' and ']'.
std::string IndexText(const char* line) {
  const char* open = std::strchr(line, '[');
  // A line without a complete index, such as one cut short by an error, counts as element 0.
  if (!open) return "0";
  const char* close = std::strchr(open, ']');
  if (!close) return "0";
  return std::string(open + 1, close);
}

// The member name of a member line "  (type)base::name = ...".
std::string MemberNameOf(const char* line) {
  const char* p = line;
  while (*p == ' ') ++p;
  if (*p == '(') {
    // The type may hold brackets of its own, as in "(int (*)())f", so the name starts after the
    // one that matches the first.
    int depth = 0;
    for (; *p; ++p) {
      if (*p == '(') ++depth;
      if (*p == ')' && --depth == 0) {
        ++p;
        break;
      }
    }
  }
  // The first " = " ends the name, so one inside the printed value does no harm. Without any, the
  // rest of the line is taken.
  const char* end = std::strstr(p, " = ");
  std::string name = end ? std::string(p, end) : std::string(p);
  // Inherited members carry their base tag: "(int )base::count = 3" gives "count".
  const size_t scope = name.rfind("::");
  if (scope != std::string::npos) name.erase(0, scope + 2);
  return name;
}

void Remember(uint16_t flags, const std::string& child) {
  if (flags & kLinePlaceholder)
    CopyText(g_lines.child_name, sizeof g_lines.child_name, child.c_str());
}

void StoreExpression(char* expression, size_t size, const std::string& child) {
  if (size) CopyText(expression, size, child.c_str());
}

}  // namespace

bool CaptureLineUnderTrap(CaptureLine& line, const std::function<void()>& work) {
  // Saved because captures can nest: the line may be built while a caller is capturing output
  // itself.
  const LineCaptureType saved_capture = LineCapture;
  const int16_t command_error = CommandError;
  const bool finished = RunUnderOwnTrap([&] {
    BeginOutputCapture(line);
    work();
  });
  // Stands outside the trapped work, since an abort skips the rest of that. The caller's capture
  // is put back last, after this one has ended.
  EndOutputCapture();
  CommandError = command_error;
  LineCapture = saved_capture;
  return finished;
}

uint32_t InspectScopeAddress() {
  // The PC is read anew at each call, so the default scope follows the program as it runs.
  return InspectScope == kInspectScopeAtPc ? RegisterValues[kRegisterSlotPc] : InspectScope;
}

int FormatValueLine(uint16_t flags, ValueRecord* value, char* buffer, size_t size,
                    const char* expression) {
  CaptureLine line;
  // Nothing is evaluated here and `value` is not touched. Flags of 0x2080 mean level 2, so the
  // name comes after 4 + 2 * 2 = 8 blanks.
  if (flags & kLinePlaceholder) {
    // Four blanks, two more per nesting level, and the child's name.
    std::string text(4 + 2 * (flags >> kLineLevelShift), ' ');
    text += g_lines.child_name;
    CopyText(line, sizeof line, text.c_str());
    Deliver(buffer, size, line);
    return 0;
  }
  // Set as the last step of the work, so an abort at any point before leaves it false and the
  // result 0.
  bool shown = false;
  CaptureLineUnderTrap(line, [&] {
    if (!(flags & kLineValueGiven)) {
      EvaluateExpression(value, InspectScopeAddress(), expression, false);
      // An evaluation that failed without an abort ends the line before its type and name are
      // printed.
      if (CommandError) {
        CommandError = 0;
        return;
      }
    }
    // An untyped result is shown as an int.
    if (value->type == kNoType) value->type = kEvalTypeInt;
    ConsolePutChar(' ');
    PrintTypeName(*value);
    ConsolePutString(expression);
    ConsolePutString(" = ");
    PrintValue(value, kPrintListing);
    shown = true;
  });
  Deliver(buffer, size, line);
  return shown ? 1 : 0;
}

int FormatArrayElementLine(uint16_t flags, const ValueRecord& value, char* buffer, size_t size,
                           int32_t index, uint32_t element_size) {
  CaptureLine line;
  bool shown = false;
  CaptureLineUnderTrap(line, [&] {
    // A copy, since IndexValue changes its argument and the caller's value is const.
    ValueRecord element = value;
    if ((flags & kLineKindMask) != kInspectPointer) {
      // An array's element 0 stays a located object of the array's storage.
      element.kind &= ~(kValueAddressHeld | kValueScalarHeld);
      // A value without storage carries the array's address in `immediate`; IndexValue needs it as
      // a location.
      if ((element.kind & kValueStorageMask) == kValueNone) {
        element.kind = kValueAbsolute;
        element.location = value.immediate;
      }
    }
    // Element 0 is found first, which follows a pointer once; the index is then applied with the
    // caller's element size. At 0x2000 with 4-byte elements, index -1 gives 0x1FFC.
    if (!IndexValue(&element, 0)) return;
    element.location += static_cast<uint32_t>(index) * element_size;
    ConsolePrintf("  [%ld] = ", index);
    PrintValue(&element, kPrintListing);
    shown = true;
  });
  Deliver(buffer, size, line);
  return shown ? 1 : 0;
}

int FormatAggregateLine(const ValueRecord& value, char* buffer, size_t size, uint32_t member,
                        const MemberListPosition& position) {
  CaptureLine line;
  bool shown = false;
  PushScreenContext(kNormalAttribute, 0);
  CaptureLineUnderTrap(line, [&] {
    // A position without a record means the members of the value's own type.
    const TypeIndex record = position.record ? position.record : ResolveTypeIndex(value.type);
    MemberInfo info;
    uint32_t named = 0;
    for (uint32_t n = 0; WalkToMember(record, n, &info); ++n) {
      // `n` counts all members but `named` just those with a name. With a, a nameless one and b,
      // member 1 is b, found at n = 2.
      if (info.name_length == 0) continue;
      if (named++ != member) continue;
      ValueRecord item = value;
      // The held-value bits belong to the whole struct. Left in, they would make the member look
      // as if its value were already fetched.
      item.kind &= kValueStorageMask;
      if (info.is_static) {
        item.kind = kValueStatic;
        item.location = info.static_address;
        // A register kept from the parent could be added to the static address by ValueAddress.
        item.base_register = 0;
      } else {
        if (item.kind == kValueNone) {
          item.kind = kValueAbsolute;
          item.location = value.immediate;
        }
        item.location += info.offset;
      }
      item.type = info.type;
      item.bit_field = info.bit_field;
      item.immediate = 0;
      ConsolePutString("  ");
      PrintTypeName(item);
      if (info.base_tag) {
        for (uint8_t i = 0; i < info.base_tag_length; ++i) ConsolePutChar(info.base_tag[i]);
        ConsolePutString("::");
      }
      for (uint8_t i = 0; i < info.name_length; ++i) ConsolePutChar(info.name[i]);
      ConsolePutString(" = ");
      PrintValue(&item, kPrintListing);
      shown = true;
      return;
    }
    // Reached when the walk ends without the member. A bad record aborts here, which ends just
    // this line; a list that is simply too short leaves the line empty and the result 0.
    AbortOnTypeRecordError();
  });
  // Pairs with the call before the capture. The trap returns here after an abort too, so the pair
  // stays complete.
  PushScreenContext(kNormalAttribute, 1);
  Deliver(buffer, size, line);
  return shown ? 1 : 0;
}

int FormatPointerChildLine(uint16_t flags, ValueRecord* value, char* line, size_t line_size,
                           char* expression, size_t expression_size, bool element) {
  // Copied first, because `expression` is overwritten with the child's text.
  const std::string parent = expression;
  std::string child;
  if ((flags & kLineKindMask) == kInspectPointer) {
    if (element) {
      std::string index = IndexText(line);
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal put in front of
      // a temporary string, as in "-" + index.substr(1).
      child = "*(" + parent;
      // The index brings its own sign: parent "p" with "[-1]" gives "*(p-1)", with "[2]" it gives
      // "*(p+2)".
      if (!index.empty() && index[0] == '-')
        child.append("-").append(index, 1, std::string::npos);
      else
        child.append("+").append(index);
      child += ")";
    } else {
      // "p" becomes "*p", but "p->next" becomes "*(p->next)".
      child = IsIndexedName(parent) ? "*" + parent : "*(" + parent + ")";
    }
  } else {
    // An index binds tighter than a star, so "*p" has to become "(*p)[2]", while "a[1]" can simply
    // become "a[1][2]".
    const bool bracket = !parent.empty() && (parent[0] == '*' || !IsIndexedName(parent));
    child = (bracket ? "(" + parent + ")" : parent) + "[" + IndexText(line) + "]";
  }
  if (child.size() >= kExpressionSize) child.resize(kExpressionSize - 1);
  // Has to come before FormatValueLine, whose placeholder branch prints the remembered name.
  Remember(flags, child);
  StoreExpression(expression, expression_size, child);
  // The kind bits are dropped; value-given, placeholder and level still apply. `child` is passed,
  // not `expression`, so a small caller's buffer does not shorten what is evaluated.
  return FormatValueLine(flags & ~kLineKindMask, value, line, line_size, child.c_str());
}

int FormatMemberChildLine(uint16_t flags, ValueRecord* value, char* line, size_t line_size,
                          char* expression, size_t expression_size) {
  const std::string parent = expression;
  // Read before FormatValueLine overwrites `line` with the new text.
  const std::string name = MemberNameOf(line);
  std::string child;
  // A leading star and a member become an arrow: "**pp" gives "(*pp)->x", "*p" gives "p->x" and
  // "*(p+2)" gives "(p+2)->x". Other parents take a dot: "a[1]" gives "a[1].x".
  if (parent.size() >= 2 && parent[0] == '*' && parent[1] == '*')  // appended: see above
    child.append("(").append(parent, 1, std::string::npos).append(")->").append(name);
  else if (!parent.empty() && parent[0] == '*')
    child = parent.substr(1) + "->" + name;
  else
    child = parent + "." + name;
  if (child.size() >= kExpressionSize) child.resize(kExpressionSize - 1);
  Remember(flags, child);
  StoreExpression(expression, expression_size, child);
  return FormatValueLine(flags & ~kLineKindMask, value, line, line_size, child.c_str());
}

void FormatDecimal16(char* buffer, size_t size, uint16_t n) {
  if (size == 0) return;
  // Five digits at most, as the largest value is 65535.
  char digits[6];
  int count = 0;
  // Runs at least once, so 0 gives "0". The digits come out lowest first.
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n = static_cast<uint16_t>(n / 10);
  } while (n);
  // Copying from the back puts the highest digit first, and one place is kept for the NUL: 1234
  // with size 3 gives "12".
  size_t out = 0;
  while (count > 0 && out + 1 < size) buffer[out++] = digits[--count];
  buffer[out] = '\0';
}

void ResetValueLines() {
  // Forgets the remembered child name, so a placeholder line shows no name until a new one is
  // stored.
  g_lines = {};
  InspectScope = kInspectScopeAtPc;
}
