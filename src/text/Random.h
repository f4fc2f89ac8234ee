#pragma once

// The pseudo-random generator every random choice of the programs draws from. Each choice
// reseeds it with the clock in whole seconds right before drawing, so two choices within
// one second agree; that is relied upon and tested.

#include <cstdint>

namespace text {

// Reseeds with the current time in whole seconds.
void randomize();
void setRandomSeed(std::uint32_t seed);

// Next value in [0, n); 0 when n is 0.
std::uint32_t randomBelow(std::uint32_t n);

// Next non-negative 31-bit value.
std::int32_t nextRandom();

} // namespace text
