// The monitor link's state record.
#include "target/link/link_state.h"

#include <cstring>

namespace {

// Builds the zeroed power-on record with the expected identity word, both for LinkState at start
// and for every reset.
LinkStateType PowerOnLinkState() {
  LinkStateType state;
  std::memset(&state, 0, sizeof state);
  state.ExpectedMonitorIdentity = kExpectedMonitorIdentity;
  return state;
}

}  // namespace

LinkStateType LinkState = PowerOnLinkState();

void ResetLinkState() { LinkState = PowerOnLinkState(); }
