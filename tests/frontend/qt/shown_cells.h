// What a window shows as one text the window tests compare: each row's cells, then each cell's
// attribute (the selected bit included), a row a line.
#pragma once
#include <string>

#include "frontend/qt/window_dump/window_dump.h"

namespace qttest {

inline std::string ShownCells(const DumpWindow& dump) {
  std::string text;
  for (size_t row = 0; row < dump.rows.size(); ++row) {
    text += dump.rows[row] + "|";
    if (row < dump.attributes.size())
      for (uint16_t attribute : dump.attributes[row]) text += std::to_string(attribute) + ",";
    text += "\n";
  }
  return text;
}

}  // namespace qttest
