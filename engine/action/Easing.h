// Easing curves: stateless maps of linear progress to eased progress, 0 -> 0 and 1 -> 1.
#pragma once

namespace engine {

// Slow, fast, slow: (2t)^rate / 2 in the first half, mirrored in the second.
double easeInOut(double t, double rate);

// Overshoots the end and settles on it in decaying swings; `period` is the swing length in
// units of the duration (0.3 is the usual one).
double easeElasticOut(double t, double period);

}  // namespace engine
