// The built-in back end: the simulated board in this process, called directly. While the
// driver waits for a byte the board works: a running target executes a bounded number of
// instructions per turn, and each turn counts as one millisecond on a virtual clock, so tests
// on virtual time never sleep for real and still see time-outs when the target does not stop.
#include <memory>

#include "platform/clock.h"
#include "platform/driver/builtin_board.h"
#include "platform/driver/common_driver.h"
#include "platform/driver/driver_backend.h"

namespace vplatform {
namespace {
std::unique_ptr<vboard::Board> g_board;
}  // namespace

vboard::Board& BuiltInBoard() {
  if (!g_board) g_board = std::make_unique<vboard::Board>();
  return *g_board;
}

void ResetBuiltInBoard() { g_board = std::make_unique<vboard::Board>(); }

}  // namespace vplatform

namespace vdriver {
namespace {

bool ClockIsVirtual() {
  return dynamic_cast<vplatform::VirtualClock*>(&vplatform::CurrentClock()) != nullptr;
}

class BoardBackend final : public DriverBackend {
 public:
  // The board is looked up at each call, so a test may replace it while the driver is open.
  static vboard::Board& board() { return vplatform::BuiltInBoard(); }

  int32_t Put(const uint8_t* data, uint32_t length) override {
    vplatform::Clock& clock = vplatform::CurrentClock();
    uint32_t start = clock.NowMs();
    uint32_t sent = 0;
    for (;;) {
      sent += static_cast<uint32_t>(board().Write(data + sent, length - sent));
      if (sent == length) return kDriverOk;
      // The board's input is full: it is sending and nobody reads. Give it turns until the
      // send time-out.
      if (clock.NowMs() - start >= kDriverSendTimeoutMs) return kDriverSendTimeout;
      Turn();
    }
  }

  int32_t Get(uint8_t* buffer, uint32_t length, uint32_t timeout_ms) override {
    vplatform::Clock& clock = vplatform::CurrentClock();
    uint32_t start = clock.NowMs();
    uint32_t got = 0;
    for (;;) {
      got += static_cast<uint32_t>(board().Read(buffer + got, length - got));
      if (got == length) return kDriverOk;
      uint32_t elapsed = clock.NowMs() - start;
      if (elapsed >= timeout_ms) return kDriverReceiveTimeout;
      if (board().Idle()) {
        clock.SleepMs(timeout_ms - elapsed);  // nothing can arrive before the host sends
        continue;
      }
      Turn();
    }
  }

  int32_t Waiting() override {
    // A running target moves on with every look (one millisecond of virtual time), so that a
    // host polling for the stop sees it, or sees its own time-out come.
    if (board().Running()) {
      board().Poll();
      if (ClockIsVirtual())
        static_cast<vplatform::VirtualClock&>(vplatform::CurrentClock()).Advance(1);
    } else {
      board().Poll(0);
    }
    size_t n = board().Available();
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
  }

  int32_t SendBreak() override {
    board().Break();
    return kDriverOk;
  }

  // The link's fixed waits are for the board alone: they pass on its own clock at once.
  bool PassTime(uint32_t ms) override {
    board().LetTimePass(ms);
    return true;
  }

 private:
  // One turn of the board: the target runs its instructions (real time passes while it does on
  // the real clock; one millisecond on a virtual clock); a board with nothing to run waits a
  // millisecond for stalled output.
  static void Turn() {
    board().Poll();
    if (ClockIsVirtual() || !board().Running() || board().Idle())
      vplatform::CurrentClock().SleepMs(1);
  }
};

}  // namespace

int32_t OpenBoardBackend(std::unique_ptr<DriverBackend>* backend) {
  vplatform::BuiltInBoard().Disconnect();  // a fresh line: nothing half-sent from before
  backend->reset(new BoardBackend());
  return kDriverOk;
}

}  // namespace vdriver
