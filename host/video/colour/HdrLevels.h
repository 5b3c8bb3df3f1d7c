// HDR10's static metadata (mastering display colour volume, content light level): read from a
// clip, checked, and handed to the encoders and the muxer of a movie that carries it.
#pragma once

#include "AvSupport.h"
#include "VideoTypes.h"

#include <string>

namespace video {

// The clip's metadata, from its first picture's side data, else its stream's. A part with zero
// or absurd values (no peak, chromaticities outside the diagram, a light level above
// 10000 cd/m2) is left out, and outWhyLeftOut says which, as a phrase about the clip.
void ReadHdrLevels(const AVStream* theStream, const AVFrame* theFirst, HdrLevels& outLevels,
                   std::string& outWhyLeftOut);

// The options of x265 and x264 that put the metadata into their SEI; empty for none.
std::string X265HdrParams(const HdrLevels& theLevels);
std::string X264HdrParams(const HdrLevels& theLevels);

// The metadata as the stream's side data, which the .mp4 and .mov muxers write as their mdcv
// and clli boxes. False on a failed allocation.
bool AddHdrSideData(AVStream* theStream, const HdrLevels& theLevels);

// "HLG", "PQ" or "SDR" for a transfer characteristic, for people.
const char* DynamicRangeName(int theTransfer);

} // namespace video
