// The per-sample passes that go with a transform: scaling every sample by the transform's factor,
// and scaling it while multiplying it by a phase factor. Each sample takes the operations of the
// plain form, ScaledSample and then the complex product, in the same order and nothing fused, on
// every processor: several samples are worked on at once where the processor has the lanes, and
// the bits are those of the sample-by-sample loop.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// samples[i] := ScaledSample(samples[i], factor) for i < count.
void ScaleSamples(Complex* samples, int count, double factor);

// samples[i] := ScaledSample(samples[i], scale) * factors[i] for i < count, the product formed as
// (a.re b.re - a.im b.im, a.re b.im + a.im b.re).
void ScaleAndMultiply(Complex* samples, const Complex* factors, int count, double scale);

// The same with the factors taken backwards: samples[i] takes *(last - i).
void ScaleAndMultiplyReversed(Complex* samples, const Complex* last, int count, double scale);

}  // namespace lumavert
