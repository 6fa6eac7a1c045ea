// CP932 cells and Unicode at the widget boundary.
#include "frontend/qt/cells/cell_text.h"

#include <array>
#include <unordered_map>

#include "platform/text_encoding.h"

// Passes text conversion to the platform layer and adds two glyph caches, one indexed by byte and
// one keyed by byte pair, each filled the first time a glyph is asked for.
std::string CellTextToUtf8(std::string_view cp932) { return vplatform::Cp932ToUtf8(cp932); }
std::string CellTextFromUtf8(std::string_view utf8) { return vplatform::Utf8ToCp932(utf8); }
bool IsCellLeadByte(uint8_t byte) { return vplatform::IsCp932LeadByte(byte); }

QString CellGlyph(uint8_t byte) {
  static std::array<QString, 256> glyphs;
  static std::array<bool, 256> known{};
  // A separate flag marks converted entries, so the glyph's own value never has to signal that it
  // is missing.
  if (!known[byte]) {
    char text = static_cast<char>(byte);
    glyphs[byte] = QString::fromStdString(vplatform::Cp932ToUtf8(std::string_view(&text, 1)));
    known[byte] = true;
  }
  return glyphs[byte];
}

QString CellGlyph(uint8_t lead, uint8_t trail) {
  static std::unordered_map<uint16_t, QString> glyphs;
  // Lead byte high, trail byte low: 0x82 and 0xA0 give key 0x82A0.
  uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
  auto it = glyphs.find(code);
  if (it != glyphs.end()) return it->second;
  char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  QString glyph = QString::fromStdString(vplatform::Cp932ToUtf8(std::string_view(pair, 2)));
  glyphs.emplace(code, glyph);
  return glyph;
}
