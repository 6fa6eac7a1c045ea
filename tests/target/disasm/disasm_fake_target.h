// A fake target for the disassembler tests: a little memory, the register copy and a few
// symbols behind the disassembler's service slots.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/symbol_services.h"
#include "target/disasm/disasm_services.h"
#include "target/state/target_state.h"

struct FakeTarget {
  struct Symbol {
    std::string name;
    uint32_t address;
  };

  std::map<uint32_t, uint16_t> memory;    // halfwords by address; anything else is outside the map
  uint32_t unreadable_from = 0xFFFFFFFF;  // reads at or above this address fail in the driver
  uint16_t read_failed = 0;               // TargetReadFailed
  int reads = 0;
  int begin_read_hooks = 0;
  uint32_t registers[33 + 32] = {};
  std::vector<Symbol> globals, statics, static_locals, register_variables;

  static FakeTarget*& Current() {
    static FakeTarget* current = nullptr;
    return current;
  }

  // Installs this target behind every service slot.
  void Install() {
    Current() = this;
    DisasmServices = {};
    Symbols = kNoSymbols;
    // As the target access layer reads: 0 when the driver fails, 0xFFFF outside the map.
    DisasmServices.read_target_half = [](uint32_t address, uint16_t* value) {
      FakeTarget& t = *Current();
      ++t.reads;
      if (address >= t.unreadable_from) {
        t.read_failed = 1;
        *value = 0;
        return false;
      }
      t.read_failed = 0;
      auto it = t.memory.find(address);
      if (it == t.memory.end()) {
        *value = 0xFFFF;
        return false;
      }
      *value = it->second;
      return true;
    };
    DisasmServices.target_read_failed = [] { return Current()->read_failed; };
    DisasmServices.begin_target_read = [] { ++Current()->begin_read_hooks; };
    DisasmServices.register_value = [](int slot) { return Current()->registers[slot]; };
    DisasmServices.target_runs = [] { return (TargetRunState & kRunStateRunning) != 0; };
    Symbols.NearestGlobalSymbol = [](uint32_t address, DisasmSymbol* found) {
      return Below(Current()->globals, address, found);
    };
    Symbols.StaticVariableAt = [](uint32_t, uint32_t address, DisasmSymbol* found) {
      return Below(Current()->statics, address, found);
    };
    Symbols.LocalVariable = [](uint32_t, uint32_t value, uint16_t selector, DisasmSymbol* found) {
      if (selector == 129) return Below(Current()->static_locals, value, found);
      for (const Symbol& s : Current()->register_variables) {
        if (s.address == selector) {
          *found = {s.name.c_str(), s.address, 0};
          return true;
        }
      }
      return false;
    };
    Symbols.SymbolLabelForAddress = [](uint32_t address, bool allow_offset) {
      DisasmSymbol found;
      if (!Below(Current()->globals, address, &found)) return static_cast<const char*>(nullptr);
      if (found.address != address && !allow_offset) return static_cast<const char*>(nullptr);
      return found.name;
    };
  }

  // Halfwords stored from `address` upwards.
  void Store(uint32_t address, std::vector<uint16_t> halfwords) {
    for (uint16_t h : halfwords) {
      memory[address] = h;
      address += 2;
    }
  }

  static bool Below(const std::vector<Symbol>& table, uint32_t address, DisasmSymbol* found) {
    const Symbol* best = nullptr;
    for (const Symbol& s : table) {
      if (s.address <= address && (!best || s.address > best->address)) best = &s;
    }
    if (!best) return false;
    *found = {best->name.c_str(), best->address, 0};
    return true;
  }
};
