// Reading a clip's AAC packets for the movie's sound track: whether they can be copied, and
// the packets of a copied stretch (see SoundCopyFacts.h for where they go).
#pragma once

#include "SoundCopyFacts.h"
#include "MediaInput.h"

#include <string>

namespace video {

// Reads the clip's sound packets (not decoding them). False with the reason as a phrase about
// the clip's sound ("is mp3, not AAC") when they cannot go into the movie's track: AAC-LC at
// 48 kHz in stereo, in packets that follow each other without gap, none hidden.
bool ExamineSoundForCopy(const std::string& thePath, SoundCopyFacts& outFacts, std::string& outWhyNot) noexcept;

// A copied stretch's packets in order, timed in movie samples.
class ClipSoundPackets {
public:
    bool Open(const SoundCopy& theCopy, std::string& outError);
    // The next packet, or false with the reason when the file no longer holds what it was
    // examined to hold. Done() after the last.
    bool Next(AVPacket* outPacket, std::string& outError);
    bool Done() const { return mNext >= mCopy.end; }
    SInt64 NextSample() const { return mNext; }

private:
    bool ReadSample(AVPacket* outPacket, SInt64& outSample);

    SoundCopy mCopy;
    MediaInput mInput;
    PacketPtr mPending; // the first packet, read while looking for it
    SInt64 mOrigin = 0; // the clip's first picture, in samples of the stream's times
    SInt64 mNext = 0;
};

} // namespace video
