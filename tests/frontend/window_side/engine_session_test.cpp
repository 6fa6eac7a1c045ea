// The engine session's typed wait: each value the engine writes into EngineWaitState reads as
// its own state, and the window side's questions answer from that state alone.
#include "frontend/window_side/engine_session.h"

#include <gtest/gtest.h>

#include "engine/coroutine.h"

namespace {

struct WaitCase {
  uint16_t word;
  EngineWait state;
  bool waits_for_key;
  bool busy;
  bool finished;
  bool yielded;
};

TEST(EngineSessionTest, EachWaitWordReadsAsItsStateAndOnlyThatStatesAnswer) {
  const uint16_t saved = EngineWaitState;
  const WaitCase cases[] = {
      {kEngineWaitNone, EngineWait::kYielded, false, false, false, true},
      {kEngineWaitKey, EngineWait::kKeyWait, true, false, false, false},
      {kEngineWaitBusy, EngineWait::kBusy, false, true, false, false},
      {kEngineWaitFinished, EngineWait::kFinished, false, false, true, false},
      // Words the engine never writes: nothing waits, the window side serves and resumes.
      {8, EngineWait::kYielded, false, false, false, true},
      {3, EngineWait::kYielded, false, false, false, true},
  };
  for (const WaitCase& c : cases) {
    EngineWaitState = c.word;
    ASSERT_EQ(KeyEventRecord.EngineWaitState, c.word);  // the word the engine writes
    EXPECT_EQ(EngineSession::State(), c.state) << c.word;
    EXPECT_EQ(EngineSession::WaitsForKey(), c.waits_for_key) << c.word;
    EXPECT_EQ(EngineSession::Busy(), c.busy) << c.word;
    EXPECT_EQ(EngineSession::Finished(), c.finished) << c.word;
    EXPECT_EQ(EngineSession::Yielded(), c.yielded) << c.word;
  }
  EngineWaitState = saved;
}

}  // namespace
