// The tool chains whose rules the readers follow (the engine's CompilerKind, from the -X start-up
// option). The load command hands the value to the readers with the rest of what it tells them.
#pragma once
#include <cstdint>

inline constexpr uint16_t kToolChainC = 1;           // -XC
inline constexpr uint16_t kToolChainVdebug = 3;      // -XN: .vdebug sections
inline constexpr uint16_t kToolChainGnu = 4;         // -XG, -XGX
inline constexpr uint16_t kToolChainCw = 5;          // -XCW: ELF code by program headers
inline constexpr uint16_t kToolChainAssembler = 16;  // -X alone, and the default
