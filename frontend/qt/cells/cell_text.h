// CP932 cells and Unicode at the widget boundary. The conversion is the platform's one
// (platform/text_encoding.h); the glyph of a cell is cached, since a window draws every cell
// one by one at its own position.
#pragma once
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

std::string CellTextToUtf8(std::string_view cp932);
// Characters without a CP932 form become '?'.
std::string CellTextFromUtf8(std::string_view utf8);
bool IsCellLeadByte(uint8_t byte);
// The character of a one-byte cell (ASCII or half-width katakana) or of a double-byte pair; a
// byte or pair without a Unicode form shows U+FFFD.
QString CellGlyph(uint8_t byte);
QString CellGlyph(uint8_t lead, uint8_t trail);
