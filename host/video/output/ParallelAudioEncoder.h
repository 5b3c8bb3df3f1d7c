// AAC sound encoded on both cores: the track is cut into parts of a few seconds, each encoded by
// an encoder of its own on a thread of its own, and their packets are joined in order.
//
// A part's encoder starts some frames early and goes on a little past the part's end, and only
// the packets of the part's own frames are kept: each kept packet then codes the same stretch of
// sound, windowed the same way, as one encoder for the whole track would have, and the decoder's
// overlap of two neighbouring packets from two encoders holds the same sound. Without the early
// start a part's first packet would code silence before it, and its window choice (long or
// short blocks) would not follow the sound before it.
//
// Stretches of the track may be copied from clips (SoundCopyFacts.h): their packets go in between
// the encoded parts, which then start and end at the copied stretches, fed the same lead and
// tail of the movie's sound around them.
#pragma once

#include "AvSupport.h"
#include "SoundCopy.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace video {

class ParallelAudioEncoder {
public:
    // Opens one part's encoder, as the track's own was opened.
    using EncoderOpener = std::function<CodecPtr(std::string& outError)>;
    // Muxes one packet; its times are samples from the start of the track.
    using PacketWriter = std::function<bool(AVPacket* thePacket, std::string& outError)>;

    // theMovie names the movie in errors. theCopies: the stretches copied, in order.
    ParallelAudioEncoder(std::string theMovie, EncoderOpener theOpener, PacketWriter theWriter,
                         std::vector<SoundCopy> theCopies = {});
    ~ParallelAudioEncoder();
    ParallelAudioEncoder(const ParallelAudioEncoder&) = delete;
    ParallelAudioEncoder& operator=(const ParallelAudioEncoder&) = delete;

    // theCount interleaved stereo float samples, in order: the whole track's, though those
    // within copied stretches (MixNeeded false) are not read.
    bool Write(const float* theSamples, int64_t theCount, std::string& outError);

    // How far, in microseconds, the sound written may lag the pictures.
    static int64_t LagMicroseconds(int theSampleRate);

    // Encodes the rest and writes every packet still waiting.
    bool Finish(std::string& outError);

private:
    struct Part {
        std::string error; // empty when the part encoded
        std::vector<PacketPtr> packets;
    };
    // A part encoding, or a copied stretch written as the movie's sound reaches it.
    struct Pending {
        std::future<Part> encoded;
        std::unique_ptr<ClipSoundPackets> copied;
    };

    bool StartParts(bool theFinishing, std::string& outError);
    bool StartPart(int64_t theKeepFrom, int64_t theKeepTo, bool theLast, std::string& outError);
    bool WriteFinishedParts(size_t theMostWaiting, bool theFinishing, std::string& outError);
    bool WriteCopied(ClipSoundPackets& theCopy, int64_t theBefore, std::string& outError);
    Part EncodePart(std::vector<float> theSamples, int64_t theFirstSample, int64_t theKeepFrom, int64_t theKeepTo) const;
    int64_t SamplesEnd() const { return mSamplesStart + int64_t(mSamples.size() / 2); }

    std::string mMovie;
    EncoderOpener mOpener;
    PacketWriter mWriter;
    std::vector<SoundCopy> mCopies;
    size_t mNextCopy = 0;
    std::vector<float> mSamples; // interleaved, from mSamplesStart on
    int64_t mSamplesStart = 0;
    int64_t mNext = -cAacFrame; // the track's first packet not yet given to a part or a copy
    std::deque<Pending> mPending;
    size_t mEncoding = 0; // parts in mPending
    PacketPtr mCopyPacket;
};

} // namespace video
