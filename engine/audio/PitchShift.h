// Pitch by resampling: a sound played faster is higher and shorter, as a tape would play it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// Pitches this far apart from each other or from 1 sound the same; the cache of pitched sounds
// keys on pitches rounded to this step.
inline constexpr float kPitchStep = 0.01f;

// Resamples interleaved 16-bit frames of `channels` channels so that played at the same rate
// they sound `pitch` times higher: about frames / pitch frames, each channel interpolated
// linearly on its own. A pitch outside [0.25, 4] is clamped; not a number counts as 1.
std::vector<int16_t> resampleForPitch(std::span<const int16_t> samples, int channels, float pitch);

}  // namespace engine
