// Test support of the symbol tables: a fresh database with P = 4 and the settings at their
// start values, a capture of console output, and builders of type records through the
// loaders' encoders.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "symbols/storage/type_records.h"

namespace symtest {

// Every table empty, P = 4, settings and ObjectFormatKind at their start values.
class SymbolTablesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Collects every byte of console output while it lives.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  const std::string& text() const;
  std::string Take();
};

// One member of a struct, union or class record.
struct Member {
  uint8_t marker = kTypeEntry;  // or kBaseClassEntry, kBaseClassOnceEntry
  TypeIndex type = kNoType;
  std::string name;
  uint32_t offset = 0;
  bool bit_field = false;
  uint8_t width = 0;
  uint8_t position = 0;
  std::string static_tag;  // a static member of this class
};
Member Field(TypeIndex type, const std::string& name, uint32_t offset);
Member BitField(TypeIndex type, const std::string& name, uint32_t offset, uint8_t width,
                uint8_t position);
Member StaticField(TypeIndex type, const std::string& name, const std::string& tag);
Member Base(uint8_t marker, TypeIndex type, uint32_t offset);

// Record bytes, written with the encoders.
std::vector<uint8_t> ArrayBytes(uint32_t size_field, TypeIndex element);
std::vector<uint8_t> PointerBytes(uint8_t kind, TypeIndex target);
std::vector<uint8_t> FunctionBytes(TypeIndex result);  // kNoType: returns void
std::vector<uint8_t> EnumBytes(const std::string& tag, TypeIndex underlying,
                               const std::vector<std::pair<std::string, uint32_t>>& values);
std::vector<uint8_t> AliasBytes(TypeIndex target, NameHandle name);
std::vector<uint8_t> AggregateBytes(uint8_t tag, uint32_t size, const std::string& name,
                                    const std::vector<Member>& members, bool interleaved);

// Stores bytes under a new TypeIndex of the loaders (or under `t` when given).
TypeIndex Store(const std::vector<uint8_t>& bytes);
void StoreAt(TypeIndex t, const std::vector<uint8_t>& bytes);

}  // namespace symtest
