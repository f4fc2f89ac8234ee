#include "text/Random.h"

#include <ctime>

namespace text {

Random::Random() : Random([] { return static_cast<std::int64_t>(std::time(nullptr)); }) {}

Random::Random(Clock clock) : m_clock(std::move(clock)) {}

void Random::randomize()
{
    m_state = static_cast<std::uint32_t>(m_clock());
}

// A linear congruential generator: cheap, and fully determined by its seed.
std::uint32_t Random::step()
{
    m_state = m_state * 134775813u + 1u;
    return m_state;
}

std::uint32_t Random::below(std::uint32_t n)
{
    const std::uint64_t wide = step();
    return static_cast<std::uint32_t>((wide * n) >> 32);
}

std::int32_t Random::next()
{
    return static_cast<std::int32_t>(step() >> 1);
}

} // namespace text
