// A transition frame made of the clips' own samples, at their own depth: each pixel shows the
// outgoing picture, the incoming one or the fill, as a map of choices says.
#pragma once

#include "AvSupport.h"

#include <cstdint>

namespace video {

// What a pixel of a transition frame shows.
enum SampleSource : uint8_t { kFromA = 0, kFromB = 1, kFromFill = 2 };

// Fills theTarget, a planar picture (YUV or RGB, 8 to 16 bits a sample) whose format, size and
// buffers are set, sample by sample from the picture theChoices names for the pixel: theA, theB
// or theFill, each of theTarget's format and size (one that no pixel names may be null). A
// chroma sample goes with the top-left pixel of those it serves, whole: never a blend. False,
// doing nothing, when the pictures do not match or a picture named is missing.
bool ChooseSamples(const AVFrame* theA, const AVFrame* theB, const AVFrame* theFill, const uint8_t* theChoices,
                   int theChoiceStride, AVFrame* theTarget);

} // namespace video
