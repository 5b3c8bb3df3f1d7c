// AAC sound encoded in parts on threads of their own; see the header for why the joins hold.
#include "ParallelAudioEncoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <exception>
#include <limits>

namespace video {

namespace {

constexpr int64_t cFrameSamples = cAacFrame;
// A part of about 5.5 s at 48 kHz: few joins, and 2 % of the sound encoded twice. The parts not
// yet written then lag the pictures by up to some 16 s.
constexpr int64_t cPartSamples = 256 * cFrameSamples;
// Frames encoded before a part and thrown away, so that its encoder's window choice and rate
// follow the sound as a single encoder's would (around the joins 2 frames measured 0.25 dB
// worse than 8 or 16, and 4 within 0.1 dB of them); and frames after, for its last packet's
// overlap.
constexpr int64_t cLeadSamples = cMixLeadSamples;
constexpr int64_t cTailSamples = cMixTailSamples;
constexpr size_t cPartsEncoding = 2; // one a core

} // namespace

ParallelAudioEncoder::ParallelAudioEncoder(std::string theMovie, EncoderOpener theOpener, PacketWriter theWriter,
                                           std::vector<SoundCopy> theCopies)
    : mMovie(std::move(theMovie)), mOpener(std::move(theOpener)), mWriter(std::move(theWriter)),
      mCopies(std::move(theCopies))
{
}

int64_t ParallelAudioEncoder::LagMicroseconds(int theSampleRate)
{
    // The parts encoding, and the one filling.
    return int64_t(cPartsEncoding + 1) * cPartSamples * 1000000 / theSampleRate;
}

ParallelAudioEncoder::~ParallelAudioEncoder()
{
    for (Pending& thePart : mPending)
        if (thePart.encoded.valid()) thePart.encoded.wait();
}

bool ParallelAudioEncoder::Write(const float* theSamples, int64_t theCount, std::string& outError)
{
    mSamples.insert(mSamples.end(), theSamples, theSamples + theCount * 2);
    return StartParts(false, outError);
}

bool ParallelAudioEncoder::Finish(std::string& outError)
{
    return StartParts(true, outError) && WriteFinishedParts(0, true, outError);
}

// Gives the track's next packets to copies and parts, as far as the sound written allows (all of
// them when finishing), and lets go of the sound no part needs any more.
bool ParallelAudioEncoder::StartParts(bool theFinishing, std::string& outError)
{
    while (mNext != std::numeric_limits<int64_t>::max()) {
        // Stretches past the sound written, when it ends, are none of the movie's.
        if (theFinishing && mNextCopy < mCopies.size() && mCopies[mNextCopy].first >= SamplesEnd()) mNextCopy = mCopies.size();
        if (mNextCopy < mCopies.size() && mNext >= mCopies[mNextCopy].first) {
            if (!mCopyPacket) mCopyPacket.reset(av_packet_alloc());
            Pending theCopy;
            theCopy.copied = std::make_unique<ClipSoundPackets>();
            if (!mCopyPacket || !theCopy.copied->Open(mCopies[mNextCopy], outError)) {
                if (!mCopyPacket) outError = "cannot copy the sound of " + mMovie + ": out of memory";
                return false;
            }
            mPending.push_back(std::move(theCopy));
            mNext = mCopies[mNextCopy++].end;
            continue;
        }
        const bool theCopyAhead = mNextCopy < mCopies.size();
        // The first part takes the priming packet besides its own.
        const int64_t thePartEnd = mNext == -cAacFrame ? cPartSamples : mNext + cPartSamples;
        const int64_t theStop = theCopyAhead ? std::min(thePartEnd, mCopies[mNextCopy].first) : thePartEnd;
        if (SamplesEnd() >= theStop + cTailSamples || (theFinishing && theCopyAhead)) {
            if (!StartPart(mNext, theStop, false, outError)) return false;
            mNext = theStop;
            continue;
        }
        if (theFinishing && (SamplesEnd() > mNext || mNext == -cAacFrame)) {
            if (!StartPart(mNext, std::numeric_limits<int64_t>::max(), true, outError)) return false;
            mNext = std::numeric_limits<int64_t>::max();
        }
        break;
    }
    const int64_t theNeeded = std::min(std::max<int64_t>(0, mNext - cLeadSamples), SamplesEnd());
    if (theNeeded > mSamplesStart) {
        mSamples.erase(mSamples.begin(), mSamples.begin() + (theNeeded - mSamplesStart) * 2);
        mSamplesStart = theNeeded;
    }
    return WriteFinishedParts(cPartsEncoding, theFinishing, outError);
}

bool ParallelAudioEncoder::StartPart(int64_t theKeepFrom, int64_t theKeepTo, bool theLast, std::string& outError)
{
    const int64_t theEnd = SamplesEnd();
    const int64_t theFirst = std::min(std::max<int64_t>(mSamplesStart, theKeepFrom - cLeadSamples), theEnd);
    const int64_t theStop = theLast ? theEnd : std::max(theFirst, std::min(theEnd, theKeepTo + cTailSamples));
    // The first part keeps the encoder's priming packet, which comes before sample 0.
    const int64_t theKeepFromPacket = theKeepFrom <= -cAacFrame ? std::numeric_limits<int64_t>::min() : theKeepFrom;
    try {
        std::vector<float> thePart(mSamples.begin() + (theFirst - mSamplesStart) * 2,
                                   mSamples.begin() + (theStop - mSamplesStart) * 2);
        Pending thePending;
        thePending.encoded = std::async(std::launch::async, &ParallelAudioEncoder::EncodePart, this, std::move(thePart),
                                        theFirst, theKeepFromPacket, theKeepTo);
        mPending.push_back(std::move(thePending));
        ++mEncoding;
    } catch (const std::exception& theFailure) { // no thread, or no memory for the part
        outError = "cannot encode the sound of " + mMovie + ": " + theFailure.what();
        return false;
    }
    return true;
}

bool ParallelAudioEncoder::WriteCopied(ClipSoundPackets& theCopy, int64_t theBefore, std::string& outError)
{
    while (!theCopy.Done() && theCopy.NextSample() < theBefore) {
        if (!theCopy.Next(mCopyPacket.get(), outError)) return false;
        const bool theWritten = mWriter(mCopyPacket.get(), outError);
        av_packet_unref(mCopyPacket.get());
        if (!theWritten) return false;
    }
    return true;
}

// Writes the parts done and the copied packets the sound has reached, in order, and waits while
// more than theMostWaiting parts are encoding.
bool ParallelAudioEncoder::WriteFinishedParts(size_t theMostWaiting, bool theFinishing, std::string& outError)
{
    while (!mPending.empty()) {
        Pending& theFront = mPending.front();
        if (theFront.copied) {
            if (!WriteCopied(*theFront.copied, theFinishing ? std::numeric_limits<int64_t>::max() : SamplesEnd(), outError))
                return false;
            if (!theFront.copied->Done()) return true;
            mPending.pop_front();
            continue;
        }
        if (mEncoding <= theMostWaiting && theFront.encoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return true;
        Part thePart = theFront.encoded.get();
        mPending.pop_front();
        --mEncoding;
        if (!thePart.error.empty()) {
            outError = thePart.error;
            return false;
        }
        for (PacketPtr& thePacket : thePart.packets)
            if (!mWriter(thePacket.get(), outError)) return false;
    }
    return true;
}

// Runs on a thread of its own: reads nothing of this but what stays fixed.
ParallelAudioEncoder::Part ParallelAudioEncoder::EncodePart(std::vector<float> theSamples, int64_t theFirstSample,
                                                            int64_t theKeepFrom, int64_t theKeepTo) const
{
    Part thePart;
    CodecPtr theEncoder = mOpener(thePart.error);
    if (!theEncoder) return thePart;
    FramePtr theFrame(av_frame_alloc());
    PacketPtr thePacket(av_packet_alloc());
    int theResult = theFrame && thePacket ? 0 : AVERROR(ENOMEM);
    if (theResult >= 0 && (theEncoder->sample_fmt != AV_SAMPLE_FMT_FLTP || theEncoder->frame_size != cFrameSamples ||
                           theEncoder->initial_padding != cFrameSamples ||
                           theEncoder->ch_layout.nb_channels != 2))
        theResult = AVERROR_BUG;
    if (theResult >= 0) {
        theFrame->format = AV_SAMPLE_FMT_FLTP;
        theFrame->sample_rate = theEncoder->sample_rate;
        theFrame->nb_samples = int(cFrameSamples);
        theResult = av_channel_layout_copy(&theFrame->ch_layout, &theEncoder->ch_layout);
    }
    if (theResult >= 0) theResult = av_frame_get_buffer(theFrame.get(), 0);

    const int64_t theCount = int64_t(theSamples.size() / 2);
    auto theReceive = [&]() {
        for (;;) {
            const int theReceived = avcodec_receive_packet(theEncoder.get(), thePacket.get());
            if (theReceived == AVERROR(EAGAIN) || theReceived == AVERROR_EOF) return 0;
            if (theReceived < 0) return theReceived;
            if (thePacket->pts >= theKeepFrom && thePacket->pts < theKeepTo) {
                thePart.packets.emplace_back(av_packet_alloc());
                if (!thePart.packets.back()) return AVERROR(ENOMEM);
                av_packet_move_ref(thePart.packets.back().get(), thePacket.get());
            }
            av_packet_unref(thePacket.get());
        }
    };
    for (int64_t theAt = 0; theResult >= 0 && theAt < theCount; theAt += cFrameSamples) {
        const int theLength = int(std::min(cFrameSamples, theCount - theAt));
        theResult = av_frame_make_writable(theFrame.get());
        if (theResult < 0) break;
        float* theLeft = reinterpret_cast<float*>(theFrame->data[0]);
        float* theRight = reinterpret_cast<float*>(theFrame->data[1]);
        for (int i = 0; i < theLength; ++i) {
            theLeft[i] = theSamples[size_t(theAt + i) * 2];
            theRight[i] = theSamples[size_t(theAt + i) * 2 + 1];
        }
        theFrame->nb_samples = theLength;
        theFrame->pts = theFirstSample + theAt;
        theResult = avcodec_send_frame(theEncoder.get(), theFrame.get());
        if (theResult >= 0) theResult = theReceive();
    }
    if (theResult >= 0) theResult = avcodec_send_frame(theEncoder.get(), nullptr);
    if (theResult >= 0) theResult = theReceive();
    if (theResult < 0) thePart.error = "cannot encode the sound of " + mMovie + ": " + ErrorText(theResult);
    return thePart;
}

} // namespace video
