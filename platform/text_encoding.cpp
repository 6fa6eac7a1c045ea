// CP932 <-> UTF-8 conversion through iconv.
#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace vplatform {
namespace {

// Converts with iconv, replacing each unconvertible input unit (one byte, or two for a CP932
// pair) with `replacement`.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, bool from_cp932) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  char buffer[1024];
  char* in_ptr = const_cast<char*>(in.data());
  size_t in_left = in.size();
  // Each pass starts with an empty buffer, while in_ptr and in_left carry on from where iconv
  // stopped.
  while (in_left > 0) {
    char* out_ptr = buffer;
    size_t out_left = sizeof buffer;
    size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    // Taken before the error check, because iconv may have converted good text ahead of the unit
    // it stopped at.
    out.append(buffer, static_cast<size_t>(out_ptr - buffer));
    if (r == static_cast<size_t>(-1)) {
      // Only the buffer was full; the input position has already moved on, so the next pass
      // resumes there without a replacement.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one unit of input and emit the replacement.
      size_t skip = 1;
      if (from_cp932 && in_left >= 2 && IsCp932LeadByte(static_cast<unsigned char>(*in_ptr)))
        skip = 2;
      else if (!from_cp932) {
        unsigned char lead = static_cast<unsigned char>(*in_ptr);
        // The lead byte sets the length, so an unconvertible three-byte character starting with E3
        // gives one replacement, not three.
        skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off at the end would otherwise make in_left wrap below zero.
        if (skip > in_left) skip = in_left;
      }
      in_ptr += skip;
      in_left -= skip;
      out.append(replacement);
      // Puts the converter back into its initial state before it goes on behind the skipped unit.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", true);
}

std::string Utf8ToCp932(std::string_view utf8, std::string_view replacement) {
  return Convert("CP932", "UTF-8", utf8, replacement, false);
}

// The state outlives the call, so a character may be split between pieces: E3 sets pending_ to 2,
// and 81 and 82, even in a later call, bring it back to 0. Once valid_ is false it stays so.
void Utf8Checker::Feed(std::string_view bytes) {
  for (unsigned char b : bytes) {
    if (!valid_) return;
    if (pending_ > 0) {
      // The second byte of E0, ED, F0 and F4 sequences is narrower: no overlong forms, no
      // surrogates, nothing beyond U+10FFFF.
      unsigned char low = 0x80, high = 0xBF;
      if (lead_ == 0xE0) low = 0xA0;
      if (lead_ == 0xED) high = 0x9F;
      if (lead_ == 0xF0) low = 0x90;
      if (lead_ == 0xF4) high = 0x8F;
      // Only the second byte has a narrowed range; clearing the lead gives later bytes the full 80
      // to BF.
      lead_ = 0;
      if (b < low || b > high) {
        valid_ = false;
        return;
      }
      --pending_;
      continue;
    }
    if (b < 0x80) continue;
    beyond_ascii_ = true;
    // C0 and C1 could only start overlong forms, so they fall through to the invalid case.
    if (b >= 0xC2 && b <= 0xDF) {
      pending_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      pending_ = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      pending_ = 3;
    } else {
      valid_ = false;
      return;
    }
    lead_ = b;
  }
}

// `utf8` must not view the string behind `cp932`, which is emptied before the input is read.
bool Utf8ToCp932Exact(std::string_view utf8, std::string* cp932) {
  cp932->clear();
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char buffer[256];
  char* in_ptr = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  bool ok = true;
  while (in_left > 0) {
    char* out_ptr = buffer;
    size_t out_left = sizeof buffer;
    size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    cp932->append(buffer, static_cast<size_t>(out_ptr - buffer));
    // E2BIG just means another round with an empty buffer; any other error, including a sequence
    // cut off at the end, fails the whole text.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  if (!ok) cp932->clear();
  return ok;
}

// After "A" and 82, this returns "A" and keeps 82; a next piece starting with A0 then decodes 82
// A0 as one character.
std::string Cp932StreamDecoder::Feed(std::string_view bytes) {
  std::string text = pending_;
  text.append(bytes);
  pending_.clear();
  // Hold back a trailing lead byte that has no trail byte yet.
  size_t i = 0;
  size_t keep_from = text.size();
  while (i < text.size()) {
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 >= text.size()) {
        keep_from = i;
        break;
      }
      // Stepping over whole pairs matters because a trail byte can itself lie in the lead byte
      // range.
      i += 2;
    } else {
      ++i;
    }
  }
  pending_ = text.substr(keep_from);
  text.resize(keep_from);
  return Cp932ToUtf8(text);
}

std::string Cp932StreamDecoder::Finish() {
  std::string rest = Cp932ToUtf8(pending_);
  pending_.clear();
  return rest;
}

bool Cp932EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    // 83 41 and 83 61 differ here, although 41 and 61 alone would match as letters. A lead byte at
    // the very end is compared as a single byte.
    if (IsCp932LeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

}  // namespace vplatform
