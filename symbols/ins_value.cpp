// The data inspector's value record and its line formatters.
#include "symbols/ins_value.h"

#include <cstring>

#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "engine/messages.h"
#include "symbols/storage/type_records.h"
#include "symbols/type_values.h"
#include "symbols/value_lines.h"
#include "symbols/value_printing.h"

// InspectedValueShape hands the request's mode number to the window unconverted, so the two sets
// of constants must stay equal; a change to only one of them stops the build here.
static_assert(kInspectedScalar == kInspectScalar && kInspectedPointer == kInspectPointer &&
              kInspectedStruct == kInspectStruct && kInspectedArray == kInspectArray);

struct InspectedValue {
  InspectRequestType request;
  LastInspectedItemType item;
  uint32_t scope;
  // Stays 0 for the other modes, and for a pointer whose target has no size.
  uint32_t pointed_size;  // a pointer: the size of the object it points to
  char location[32];
};

namespace {

// The size of the object a pointer value points to; 0 when it has none (void, a function).
uint32_t PointedSize(const ValueRecord& pointer) {
  uint32_t size = 0;
  RunUnderOwnTrap([&] {
    // IndexValue works on a copy, so the caller's pointer record stays as it was. If the trap ends
    // the step early, size is still 0.
    ValueRecord target = pointer;
    if (IndexValue(&target, 0)) size = TypeSize(target.type);
  });
  // A pointer that cannot be followed is a normal case here, so its error must not linger for
  // whoever reads CommandError next.
  CommandError = 0;
  return size;
}

}  // namespace

InspectedValue* TakeInspectedValue() {
  if (InspectRequest.mode == kInspectNone) return nullptr;
  auto* value = new InspectedValue{};
  value->request = InspectRequest;
  value->item = LastInspectedItem;
  value->scope = InspectScope;
  FormatValueLocation(value->location, sizeof value->location);
  // Measured once, after the record is zeroed and filled, because FormatInspectedElement needs the
  // size for each line of a pointer; an array takes its size from the request instead.
  if (value->request.mode == kInspectPointer) value->pointed_size = PointedSize(InspectRequest.value);
  return value;
}

void DeleteInspectedValue(InspectedValue* value) { delete value; }

// An array of total_size 40 and element_size 4 gives element_count 10. In the other modes, and for
// null, element_count keeps its default.
InspectedShape InspectedValueShape(const InspectedValue* value) {
  InspectedShape shape;
  if (!value) return shape;
  shape.mode = value->request.mode;
  shape.count = value->request.count;
  // Elements of size 0 (GCC gives `struct {}` no size) make no lines: nothing divides by it.
  if (value->request.mode == kInspectArray && value->request.element_size != 0)
    shape.element_count = value->request.total_size / value->request.element_size;
  return shape;
}

const char* InspectedValueLocation(const InspectedValue* value) {
  return value ? value->location : "";
}

void UseInspectedScope(const InspectedValue* value) {
  if (value) InspectScope = value->scope;
}

int FormatInspectedHeader(const InspectedValue* value, const char* expression, char* buffer,
                          size_t size) {
  if (!value) return 0;
  // The formatter takes a record it may write to; the copy keeps the stored request unchanged for
  // later calls.
  ValueRecord shown = value->request.value;
  return FormatValueLine(kLineValueGiven, &shown, buffer, size, expression);
}

int FormatInspectedMember(const InspectedValue* value, uint32_t member, char* buffer,
                          size_t size) {
  if (!value || value->request.mode != kInspectStruct) return 0;
  return FormatAggregateLine(value->request.value, buffer, size, member, value->request.members);
}

int FormatInspectedElement(const InspectedValue* value, int32_t index, char* buffer, size_t size) {
  if (!value) return 0;
  const uint16_t mode = value->request.mode;
  if (mode != kInspectPointer && mode != kInspectArray) return 0;
  const uint32_t element_size =
      mode == kInspectPointer ? value->pointed_size : value->request.element_size;
  return FormatArrayElementLine(mode, value->request.value, buffer, size, index, element_size);
}

// The final flag asks for an indexed expression: a pointer passes false at index 0 and true at
// index 2, while an array passes true even at index 0.
int InspectChildLine(const InspectedValue* value, int32_t index, char* line, size_t line_size,
                     char* expression, size_t expression_size) {
  if (!value) return 0;
  const uint16_t mode = value->request.mode;
  if (mode != kInspectPointer && mode != kInspectStruct && mode != kInspectArray) return 0;
  // The child must be evaluated with the parent's locals visible. The scope is not put back
  // afterwards, so later evaluations in InspectScope use it too.
  InspectScope = value->scope;
  ValueRecord child{};
  if (mode == kInspectStruct)
    return FormatMemberChildLine(0, &child, line, line_size, expression, expression_size);
  // A pointer's own object is "*p"; the objects after it are indexed from it.
  return FormatPointerChildLine(mode, &child, line, line_size, expression, expression_size,
                                mode == kInspectArray || index != 0);
}
