#pragma once

// The search window's two sounds, synthesised as 16-bit mono PCM WAV files.

#include <string>
#include <vector>

namespace generator {

// A RIFF/WAVE file holding the samples (-1..1) at the given rate.
std::string encodeWave(const std::vector<double> &samples, int sampleRate);

std::string brightChime(); // a search found something
std::string lowTone();     // a search found nothing

} // namespace generator
