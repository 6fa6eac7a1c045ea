// The built-in back end: the simulated board in this process, called directly.
//
// On a virtual clock (tests) the board works only inside the driver's calls: while the driver
// waits for a byte a running target executes a bounded number of instructions per turn, and
// each turn counts as one millisecond, so runs repeat exactly, never sleep for real and still
// see time-outs when the target does not stop.
//
// On the real clock a running target runs at full speed on a thread of its own, also while the
// caller does something else (the engine waiting for keys between two polls of a background
// run). Every call into the board, from the driver's caller and from that thread, holds one
// lock; the thread gives way between two slices of instructions whenever a caller waits for it,
// so a driver call never waits longer than one slice. Stops, break bytes and the break signal
// are the board's as before: only the time at which the instructions run has changed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/driver/builtin_board.h"
#include "platform/driver/common_driver.h"
#include "platform/driver/driver_backend.h"

namespace vplatform {
namespace {

// Neither is ever destroyed: a target thread still running while the program ends must not
// find its board or its lock gone.
vboard::Board* g_board = nullptr;
std::mutex& BoardMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

}  // namespace

vboard::Board& BuiltInBoard() {
  if (!g_board) g_board = new vboard::Board();
  return *g_board;
}

void ResetBuiltInBoard() {
  std::lock_guard<std::mutex> lock(BoardMutex());
  delete g_board;
  g_board = new vboard::Board();
}

}  // namespace vplatform

namespace vdriver {
namespace {

// Instructions the target thread runs between two looks at the callers waiting for the board.
constexpr uint64_t kThreadSliceInstructions = 100000;

bool ClockIsVirtual() {
  return dynamic_cast<vplatform::VirtualClock*>(&vplatform::CurrentClock()) != nullptr;
}

class BoardBackend final : public DriverBackend {
 public:
  BoardBackend() : threaded_(!ClockIsVirtual()) {
    if (threaded_) target_thread_ = std::thread([this] { RunTarget(); });
  }

  ~BoardBackend() override {
    if (!target_thread_.joinable()) return;
    {
      Hold hold(*this);
      stop_ = true;
    }
    target_thread_.join();
  }

  // The board is looked up at each call, so a test may replace it while the driver is open.
  static vboard::Board& board() { return vplatform::BuiltInBoard(); }

  int32_t Put(const uint8_t* data, uint32_t length) override {
    vplatform::Clock& clock = vplatform::CurrentClock();
    uint32_t start = clock.NowMs();
    uint32_t sent = 0;
    for (;;) {
      {
        Hold hold(*this);
        sent += static_cast<uint32_t>(board().Write(data + sent, length - sent));
      }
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
      bool idle = false;
      {
        Hold hold(*this);
        got += static_cast<uint32_t>(board().Read(buffer + got, length - got));
        idle = board().Idle();
      }
      if (got == length) return kDriverOk;
      uint32_t elapsed = clock.NowMs() - start;
      if (elapsed >= timeout_ms) return kDriverReceiveTimeout;
      if (idle) {
        clock.SleepMs(timeout_ms - elapsed);  // nothing can arrive before the host sends
        continue;
      }
      Turn();
    }
  }

  int32_t Waiting() override {
    Hold hold(*this);
    // Without the target thread a running target moves on with every look (one millisecond of
    // virtual time), so that a host polling for the stop sees it, or sees its own time-out come.
    if (!threaded_ && board().Running()) {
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
    Hold hold(*this);
    board().Break();
    return kDriverOk;
  }

  // The link's fixed waits are for the board alone: they pass on its own clock at once.
  bool PassTime(uint32_t ms) override {
    Hold hold(*this);
    board().LetTimePass(ms);
    return true;
  }

 private:
  // A caller's hold on the board. The target thread sees the caller waiting and gives way after
  // its current slice; releasing the hold wakes the thread (the call may have started the
  // target).
  class Hold {
   public:
    explicit Hold(BoardBackend& backend) : backend_(backend) {
      backend_.callers_waiting_.fetch_add(1);
      lock_ = std::unique_lock<std::mutex>(vplatform::BoardMutex());
      backend_.callers_waiting_.fetch_sub(1);
    }
    ~Hold() {
      lock_.unlock();
      backend_.wake_.notify_all();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    BoardBackend& backend_;
    std::unique_lock<std::mutex> lock_;
  };

  // One turn while a call waits for the board. Without the target thread the target runs its
  // instructions here (real time passes while it does; one millisecond on a virtual clock); a
  // board with nothing to run, or whose target runs on its thread, is given a millisecond.
  void Turn() {
    bool target_ran = false;
    {
      Hold hold(*this);
      board().Poll(threaded_ ? 0 : vboard::Board::kInstructionsPerPoll);
      target_ran = !threaded_ && !ClockIsVirtual() && board().Running() && !board().Idle();
    }
    if (!target_ran) vplatform::CurrentClock().SleepMs(1);
  }

  // The target thread: runs a running target slice by slice, gives way to every caller that
  // waits, and sleeps while the target is stopped or waits in HALT (only a call can change
  // that). Its time is the real clock's, read here without the installed clock.
  void RunTarget() {
    vplatform::RealClock clock;
    std::unique_lock<std::mutex> lock(vplatform::BoardMutex());
    while (!stop_) {
      vboard::Board& b = board();
      if (b.Running() && !b.cpu().halted()) {
        b.Poll(kThreadSliceInstructions, b.TimeAt(clock.NowMs()));
        if (callers_waiting_.load() > 0)
          wake_.wait(lock, [this] { return stop_ || callers_waiting_.load() == 0; });
      } else {
        wake_.wait(lock);
      }
    }
  }

  const bool threaded_;
  std::thread target_thread_;
  std::condition_variable wake_;
  std::atomic<int> callers_waiting_{0};
  bool stop_ = false;  // under the board's lock
};

}  // namespace

int32_t OpenBoardBackend(std::unique_ptr<DriverBackend>* backend) {
  {
    std::lock_guard<std::mutex> lock(vplatform::BoardMutex());
    vplatform::BuiltInBoard().Disconnect();  // a fresh line: nothing half-sent from before
  }
  backend->reset(new BoardBackend());
  return kDriverOk;
}

}  // namespace vdriver
