// CP932 (Shift-JIS) <-> UTF-8 at the boundary between the engine and the host's text.
//
// The engine works in CP932 bytes, as its console cells do; everything the user sees on Linux is
// UTF-8. Conversion goes through glibc's iconv. Bytes with no Unicode form become U+FFFD, so a
// damaged text never stops the output.
#pragma once
#include <string>
#include <string_view>

namespace vplatform {

std::string Cp932ToUtf8(std::string_view cp932);
// Characters with no CP932 form (and malformed bytes) become `replacement`.
std::string Utf8ToCp932(std::string_view utf8, std::string_view replacement = "?");
// Converts without replacing anything: false, with `cp932` emptied, when the UTF-8 is malformed
// or incomplete or a character has no CP932 form.
bool Utf8ToCp932Exact(std::string_view utf8, std::string* cp932);

// True for a CP932 lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsCp932LeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Tells whether a text that arrives in pieces is well-formed UTF-8 with at least one character
// beyond ASCII (a text of ASCII alone reads the same in either encoding).
class Utf8Checker {
 public:
  void Feed(std::string_view bytes);
  bool WellFormedBeyondAscii() const { return valid_ && beyond_ascii_ && pending_ == 0; }

 private:
  bool valid_ = true;
  bool beyond_ascii_ = false;
  int pending_ = 0;       // continuation bytes still expected
  unsigned char lead_ = 0;  // the lead byte of the sequence, while its second byte is due
};

// Two CP932 texts compared with ASCII letters in either case; double-byte characters (whose
// trail byte may look like a letter or a '\\') must match exactly.
bool Cp932EqualIgnoringCase(std::string_view a, std::string_view b);

// Converts a CP932 byte stream that arrives in pieces: a lead byte at the end of one piece is
// kept until its trail byte arrives with the next.
class Cp932StreamDecoder {
 public:
  std::string Feed(std::string_view bytes);
  // Flushes a dangling lead byte.
  std::string Finish();

 private:
  std::string pending_;
};

}  // namespace vplatform
