// The Memory window: one memory-map range of the target dumped line by line in a chosen unit
// (byte, word, double word, short or long float, ASCII) and radix, with a cursor that is one
// unit, an address dialog and a data-entry dialog that changes memory unit after unit.
//
// The lines come from the engine's dump formatter over the window's own layout record; every
// line is "address, two blanks, a blank" (11 columns) and then the units, each followed by its
// separator, with one blank more before the middle unit of an even count. Writes go back as
// one-line requests of the memory-entry kind.
#pragma once
#include <QString>
#include <cstdint>
#include <string>

#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/windows/sub_window.h"
#include "frontend/window_side/line_sources.h"

// The Memory window (kind 1).
class TMemoryWindow : public TSubWindow {
 public:
  // Unit kinds (the formatter's size letters "BWDSLTA" are indexed by them).
  static constexpr uint16_t kByte = 0, kWord = 1, kDoubleWord = 2, kShortFloat = 3,
                            kLongFloat = 4, kAscii = 6;
  static constexpr uint16_t kRadixHex = 0, kRadixDecimal = 3;
  static constexpr uint16_t kAddressColumns = 11;
  static constexpr uint16_t kNoMiddleUnit = 0xFFFF;

  TMemoryWindow(QWidget* client, const QString& title, WindowServices& services);

  int GetLineText(int row, int line, char* buffer, size_t size) override;
  int FormatLine(int row) override;
  void Refresh(int recount) override;
  int ScrollColumns(int recompute) override;
  void GoToHitLine() override;
  void ClickLine(QPoint point) override;
  void SelectLine(QPoint point, int key = 0) override;
  void KeyF6() override { RunCommand(440); }
  void KeyF7() override { RunCommand(439); }
  void HandleChar(const QString& text) override;

  // Shows the line holding `address`, with `units` per line (0 keeps the count): 1 done, 0
  // refused (no memory-map range holds the address, or the count does not fit the unit).
  int SetAddress(uint32_t address, uint32_t units);
  // The unit or the radix changed, keeping the top line's address; only with the target stopped.
  void SetUnit(uint16_t unit);
  void SetRadix(uint16_t radix);
  // The address of the unit under the cursor ("%08lX") and its text as the line shows it; the
  // address becomes the last entered one. Returns the address.
  uint32_t CurrentUnitText(std::string* address_text, std::string* value_text);
  // One entry of the data-entry dialog: the value text written at `address` in the window's
  // unit and radix. 0 written (the cursor has moved on by the units written and the outputs
  // hold the next address and its value), 1 not.
  int MemoryEnter(uint32_t address, const std::string& value_text, std::string* next_address,
                  std::string* next_value);
  // The window column of the unit under the cursor.
  int MemoryCursorColumn() const;

  uint16_t unit() const { return unit_; }
  uint16_t radix() const { return view_.radix; }
  uint32_t base_address() const { return view_.address; }
  uint32_t units_per_line() const { return view_.units; }
  uint32_t line_bytes() const;
  uint32_t unit_bytes() const;
  // The address of the line shown in the first row.
  uint32_t TopAddress() const;
  uint16_t digits() const { return digits_; }
  uint16_t separator() const { return separator_; }
  uint16_t visible_units() const { return visible_units_; }
  uint16_t middle_unit() const { return middle_unit_; }

  // The two text holders the dialogs show: addresses and values.
  ComboHistory address_holder;
  ComboHistory value_holder;

 private:
  // The digits, separator, middle unit and reachable units of the unit and radix.
  void Layout();
  // The column of unit `u` in a whole line.
  int UnitColumn(uint32_t u) const;
  // The whole text of list line `line`.
  std::string WholeLine(uint32_t line);
  // The text of the cursor unit in a whole line, blanks trimmed.
  std::string UnitText(const std::string& line) const;
  // The cells the cursor unit takes in a whole line: its column and width.
  int UnitWidth(const std::string& line) const;
  void Recount();
  void AskAddress();
  void EnterData();
  // The address and count of "address,count" (RunLineRequest kind 4): false on an error.
  bool ParseAddressAndCount(const std::string& text, uint32_t* address, uint32_t* count);

  DumpViewState view_{0, kRadixHex, nullptr, 16, 'B'};
  MemoryWindowLines lines_{&view_};
  uint16_t unit_ = kByte;
  uint16_t digits_ = 2;
  uint16_t separator_ = 1;
  uint16_t middle_unit_ = 8;
  uint16_t visible_units_ = 1;
  bool has_address_ = false;
  uint32_t last_entered_ = 0;
};
