#pragma once

// The pseudo-random generator every random choice of the programs draws from. Each choice
// reseeds it with the clock in whole seconds right before drawing, so two choices within
// one second agree; that is relied upon and tested. Each program owns one and hands it to
// the classes that draw; tests give theirs a fixed clock.

#include <cstdint>
#include <functional>

namespace text {

class Random
{
public:
    // Seconds since the epoch.
    using Clock = std::function<std::int64_t()>;

    Random();
    explicit Random(Clock clock);

    // Reseeds with the clock's current time in whole seconds.
    void randomize();
    void setSeed(std::uint32_t seed) { m_state = seed; }

    // Next value in [0, n); 0 when n is 0.
    std::uint32_t below(std::uint32_t n);
    // Next non-negative 31-bit value.
    std::int32_t next();

    std::int64_t nowSeconds() const { return m_clock(); }

private:
    std::uint32_t step();

    Clock m_clock;
    std::uint32_t m_state = 0;
};

} // namespace text
