// The command phase: which part of a command the engine is in, read across the system.
//
// A word of the engine's shared words (with the settings and version texts) rather than of the
// messages, so that the link, which stops polling a running target while the program closes,
// reads it without depending on the engine.
#pragma once
#include <cstdint>

extern uint16_t CommandPhase;  // 0 idle, 1 handler runs, 0xFE bg run by G, 0xFC break, 0xFF closing

constexpr uint16_t kCommandPhaseIdle = 0;
constexpr uint16_t kCommandPhaseHandler = 1;
constexpr uint16_t kCommandPhaseBackgroundGo = 0xFE;
constexpr uint16_t kCommandPhaseBreakRequested = 0xFC;
constexpr uint16_t kCommandPhaseClosing = 0xFF;
