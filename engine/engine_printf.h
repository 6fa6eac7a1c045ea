// The engine's own formatter: every formatted line of engine output is made here.
//
// Conversions d u o x X c s with '-' or '0', a width, a precision ('.' digits or '*') and an
// 'l' that is skipped. Every argument is one 32-bit word (a long is 32 bits too); x prints upper
// case like X; the precision cuts every conversion, numbers included, and is 32767 when none is
// given; zero padding goes in front of the sign. Any other letter after the escape character is
// printed and takes no argument.
//
// Arguments travel as an explicit list of PrintfArg (a 32-bit word, or a host text for s), built
// by the templates below from the caller's typed arguments, so the formatter never reads an
// argument that was not passed: a conversion beyond the list reads 0 (or no text).
//
// PRINTF mode (PrintfMode 1, the PRINTF macro command): '&' is the escape character, '%' an
// ordinary one, and s takes a target address whose bytes are read up to the first zero byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

extern uint16_t PrintfMode;  // 0 normally, 1 while the PRINTF command formats

constexpr int kPrintfDefaultPrecision = 32767;
constexpr int kPrintfMaxWidth = 32767;  // larger widths and precisions are cut to this

// One argument: a 32-bit word, or a host text (only s reads the text).
struct PrintfArg {
  uint32_t word = 0;
  const char* text = nullptr;

  constexpr PrintfArg() = default;
  template <typename T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
  constexpr PrintfArg(T value) : word(static_cast<uint32_t>(value)) {}
  constexpr PrintfArg(const char* value) : text(value) {}
  PrintfArg(const unsigned char* value) : text(reinterpret_cast<const char*>(value)) {}
  PrintfArg(const std::string& value) : text(value.c_str()) {}
  constexpr PrintfArg(std::nullptr_t) {}
  // No floating point and no other pointers: they have no conversion here.
  PrintfArg(double) = delete;
  template <typename T>
  PrintfArg(const T*) = delete;
};

// Receives each formatted character.
using PrintfSink = void (*)(uint8_t c, void* context);

// Formats into the sink; returns the number of characters sent.
int EngineFormat(PrintfSink sink, void* context, const char* format, const PrintfArg* args,
                 size_t count);
// The list form of EngineSprintf: at most size - 1 characters and a NUL (nothing when size is
// 0). Returns the number of characters stored, without the NUL.
int EngineVsprintf(char* buffer, size_t size, const char* format, const PrintfArg* args,
                   size_t count);

// Target memory for s in PRINTF mode: reads one byte, false when it cannot be read (the text
// ends there). The formatter sits below the target layer, so InstallDefaultServices puts the
// target access layer's reader here; null reads nothing (test seam).
extern bool (*PrintfReadTargetByte)(uint32_t address, uint8_t* value);

// The PRINTF command: formats with PrintfMode 1 ('&', target texts) and the evaluated words.
int FormatPrintfCommand(PrintfSink sink, void* context, const char* format, const uint32_t* words,
                        size_t count);

template <typename... Args>
int EngineFormatTo(PrintfSink sink, void* context, const char* format, const Args&... args) {
  const PrintfArg list[] = {PrintfArg(args)..., PrintfArg()};
  return EngineFormat(sink, context, format, list, sizeof...(Args));
}

template <typename... Args>
int EngineSprintf(char* buffer, size_t size, const char* format, const Args&... args) {
  const PrintfArg list[] = {PrintfArg(args)..., PrintfArg()};
  return EngineVsprintf(buffer, size, format, list, sizeof...(Args));
}

template <size_t N, typename... Args>
int EngineSprintf(char (&buffer)[N], const char* format, const Args&... args) {
  return EngineSprintf(static_cast<char*>(buffer), N, format, args...);
}
