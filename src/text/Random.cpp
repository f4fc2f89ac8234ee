#include "text/Random.h"

#include <ctime>

namespace text {

namespace {

// A linear congruential generator: cheap, and fully determined by its seed.
std::uint32_t state = 0;

std::uint32_t step()
{
    state = state * 134775813u + 1u;
    return state;
}

} // namespace

void randomize()
{
    state = static_cast<std::uint32_t>(std::time(nullptr));
}

void setRandomSeed(std::uint32_t seed)
{
    state = seed;
}

std::uint32_t randomBelow(std::uint32_t n)
{
    const std::uint64_t wide = step();
    return static_cast<std::uint32_t>((wide * n) >> 32);
}

std::int32_t nextRandom()
{
    return static_cast<std::int32_t>(step() >> 1);
}

} // namespace text
