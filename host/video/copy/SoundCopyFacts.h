// A clip's AAC sound copied into an .mp4's sound track packet for packet, where the movie's
// sound is the clip's as it is: where the packets go (the reading is in SoundCopy.h).
//
// An AAC packet codes a window of two frames (2048 samples) and decodes, overlapped with the
// packet before it, to the first of them: the track's packet at movie sample P sounds
// [P, P + 1024) and needs its neighbours to code the same sound where their windows overlap.
// So a packet is copied only when its whole window lies where the movie's sound is the clip's,
// and the encoder that makes the packets between copied stretches is fed the movie's sound
// from some frames before its first packet (its window choice and rate then follow the sound)
// to a frame past its last: its packets meet the copied ones on sound they both code, and a join
// adds no more error than the codec makes anyway. The track's packets sit every 1024 samples
// from -1024 (the encoder's priming, which the edit list hides), as FFmpeg's encoder lays them.
#pragma once

#include "MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace video {

constexpr SInt64 cAacFrame = 1024;
// The movie's sound an encoded stretch is fed before its first packet and after its last.
constexpr SInt64 cMixLeadSamples = 4 * cAacFrame;
constexpr SInt64 cMixTailSamples = 2 * cAacFrame;

struct SoundCopyFacts {
    std::string path;
    // The sample, at 48 kHz from the clip's first picture as its sound is read (AudioTrack),
    // that the first packet sounds from; the others follow every cAacFrame.
    SInt64 firstSample = 0;
    SInt64 packetCount = 0;
    // Per packet: 1 when it codes one long window (ONLY_LONG_SEQUENCE). A join is placed only
    // between such packets: an encoder fed steady sound codes it in long windows too, and a long
    // window cannot overlap a short one's edge.
    std::vector<uint8_t> longWindow;

    SInt64 EndSample() const { return firstSample + packetCount * cAacFrame; }
};

// Packets of a clip copied into the movie: those that sound from movie samples [first, end),
// every cAacFrame, the clip's sample s on the movie's s + offset.
struct SoundCopy {
    SoundCopyFacts clip;
    SInt64 offset = 0;
    SInt64 first = 0;
    SInt64 end = 0;
};

// How far (-512..511 samples) to move the clip's sound, placed at theOffset, so that its packets
// fall on the track's.
SInt64 SoundShiftOntoTrack(const SoundCopyFacts& theClip, SInt64 theOffset);

// The packets of theClip at theOffset (on the track's) whose windows lie within movie samples
// [theLow, theHigh), within the sound the clip gives and before theMovieEnd; theLow -1024 for a
// clip that starts the movie, whose priming packet then starts the track, and theHigh
// theMovieEnd for one that ends it, which then gives the track's last packets too where it has
// them. False when there are none.
bool PlaceSoundCopy(const SoundCopyFacts& theClip, SInt64 theOffset, SInt64 theLow, SInt64 theHigh, SInt64 theMovieEnd,
                    SoundCopy& outCopy);

// Whether the encoder needs the movie's mixed sound anywhere in samples [theFirst, theEnd):
// false only within copied stretches, away from the encoded ones around them.
bool MixNeeded(const std::vector<SoundCopy>& theCopies, SInt64 theFirst, SInt64 theEnd);

} // namespace video
