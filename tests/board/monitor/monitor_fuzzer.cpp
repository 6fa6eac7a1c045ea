// libFuzzer target: arbitrary host input to the board. Bytes 0xF0..0xF2 are taken as control
// (a 300 ms gap, a break signal, a turn of the board with output read); everything else is a
// host byte. The board must neither crash nor grow beyond its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "board/board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vboard::Board* board = new vboard::Board();
  board->PowerOn();
  uint32_t now = 1000;
  uint8_t out[512];
  for (size_t i = 0; i < size; ++i) {
    switch (data[i]) {
      case 0xF0: now += 300; break;
      case 0xF1: board->Break(now); break;
      case 0xF2:
        board->Poll(1000, now);
        board->Read(out, sizeof out, now);
        break;
      default: board->Write(&data[i], 1, now); break;
    }
    if (board->BufferedBytes() >
        vboard::Board::kInputCapacity + vboard::Monitor::kOutputHighWater + 512)
      std::abort();
  }
  return 0;
}
