#include "Wave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace generator {

namespace {

constexpr int rate = 22050;
constexpr double twoPi = 2 * std::numbers::pi;

void putLe(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

} // namespace

std::string encodeWave(const std::vector<double> &samples, int sampleRate)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4); // chunk size
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, static_cast<std::uint32_t>(sampleRate), 4);
    putLe(out, static_cast<std::uint32_t>(sampleRate) * 2, 4); // bytes per second
    putLe(out, 2, 2);                                          // block align
    putLe(out, 16, 2);                                         // bits per sample
    out += "data";
    putLe(out, dataBytes, 4);
    for (const double s : samples) {
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
        putLe(out, static_cast<std::uint16_t>(v), 2);
    }
    return out;
}

std::string brightChime()
{
    // Two bell-like partials a fifth apart, the second struck a moment later.
    const int n = rate * 7 / 10;
    std::vector<double> samples(n);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        auto bell = [&](double f, double start) {
            if (t < start) {
                return 0.0;
            }
            const double u = t - start;
            const double env = std::exp(-u * 6.0) * std::min(1.0, u * 400);
            return env
                   * (std::sin(twoPi * f * u) + 0.35 * std::sin(twoPi * f * 2.76 * u)
                      + 0.15 * std::sin(twoPi * f * 5.4 * u));
        };
        samples[i] = 0.45 * (bell(1318.5, 0.0) + 0.8 * bell(1975.5, 0.09));
    }
    return encodeWave(samples, rate);
}

std::string lowTone()
{
    // A soft falling tone, like a short "hmm".
    const int n = rate / 2;
    std::vector<double> samples(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double f = 220.0 - 60.0 * t / 0.5;
        phase += twoPi * f / rate;
        const double env = std::min(1.0, t * 60) * std::min(1.0, (0.5 - t) * 12);
        samples[i] = 0.6 * env * (std::sin(phase) + 0.25 * std::sin(2 * phase));
    }
    return encodeWave(samples, rate);
}

} // namespace generator
