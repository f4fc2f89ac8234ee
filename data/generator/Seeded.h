#pragma once

// A reproducible pseudo-random source for the drawings: the same name always gives the
// same picture, on every build.

#include <QString>

#include <cstdint>
#include <random>

namespace generator {

class Seeded
{
public:
    explicit Seeded(std::uint32_t seed) : m_engine(seed) {}
    static Seeded fromName(const QString &name)
    {
        std::uint32_t hash = 2166136261u; // FNV-1a
        for (const char c : name.toUtf8()) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        return Seeded(hash);
    }
    // Uniform in [0, 1), from the engine's raw output (distributions differ between
    // standard libraries, the engine does not).
    double unit() { return static_cast<double>(m_engine()) / 4294967296.0; }
    double range(double low, double high) { return low + (high - low) * unit(); }
    int below(int n) { return static_cast<int>(unit() * n); }

private:
    std::mt19937 m_engine;
};

} // namespace generator
