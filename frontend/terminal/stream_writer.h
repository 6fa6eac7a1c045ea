// The console as a stream of lines, for standard output that is no terminal.
//
// A pipe gets the console stream as the engine writes it (engine/console_output.h), without
// colours. Some commands write straight to the screen instead, rewriting a line in place (the
// same-line readings of PI ,/C): such a line is written out once it has settled, that is when
// the console moves past it. It is recognised on the screen while a command runs: the console
// cursor stands on the fresh row that the last scroll opened, the stream has put nothing there
// and the row holds text; or the row holds the stream's text and more behind it. The row is
// taken as it stands when the console scrolls it away, or when the stream goes on below it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class HeadlessHost;

class ConsoleStreamWriter {
 public:
  using Writer = std::function<void(std::string_view)>;
  ConsoleStreamWriter(const HeadlessHost& host, Writer write);

  // The host's output (UTF-8, colours already dropped).
  void Output(const std::string& text);
  // After every yield of the engine, before its request is carried out.
  void Refresh(uint16_t request);
  // The end: a line still being rewritten is written out as it stands.
  void Finish();
  // The text written behind the last line feed (the prompt while the engine waits for a line).
  const std::string& PartialLine() const { return line_; }

 private:
  void Settle(int row);

  const HeadlessHost& host_;
  Writer write_;
  std::string line_;       // the stream's text behind its last line feed, as the screen has it
  bool returned_ = false;  // a carriage return came: the text behind it starts the line again
  int fresh_row_ = -1;     // the blank row the console's last scroll opened, or -1
  int in_place_row_ = -1;  // the console row being rewritten in place, or -1
};
