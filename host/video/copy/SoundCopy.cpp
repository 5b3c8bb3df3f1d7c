/*
 * Copies AAC-LC packets from clip files straight onto the movie's sound track instead of
 * re-encoding them. ExamineSoundForCopy checks a clip's codec and that its packets run without
 * gaps, and records for each packet whether it codes one long window. SoundShiftOntoTrack and
 * PlaceSoundCopy then fit the clip onto the frame grid and choose the stretch whose joins fall
 * between long windows. MixNeeded tells which ranges no copy covers. ClipSoundPackets must be
 * opened on a placed copy before Next hands out its packets retimed onto the track.
 */
#include "SoundCopy.h"

#include "AudioFrames.h"
#include "FrameCount.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <new>

namespace video {

namespace {

// One tick per sample, so rescaling into it yields sample counts.
const AVRational cSampleTime{1, cAudioSampleRate};

// The clip's first picture in samples, as AudioTrack places its sound.
SInt64 OriginSamples(AVFormatContext* theFormat)
{
    // A clip without video has its origin at sample 0. Otherwise the origin is rescaled through
    // AV_TIME_BASE_Q into samples, and each step rounds.
    const int theVideo = av_find_best_stream(theFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (theVideo < 0) return 0;
    const FrameNumbering theNumbering = NumberingOf(theFormat->streams[theVideo]);
    return av_rescale_q(av_rescale_q(theNumbering.origin, theNumbering.timeBase, AV_TIME_BASE_Q), AV_TIME_BASE_Q,
                        cSampleTime);
}

// The timestamp in samples, counted from the clip's origin.
SInt64 SampleOf(const AVStream* theStream, int64_t theTimestamp, SInt64 theOrigin)
{
    return av_rescale_q(theTimestamp, theStream->time_base, cSampleTime) - theOrigin;
}

// Rounds down to a multiple of cAacFrame, toward negative infinity even below zero. With frames of
// 1024, 2500 gives 2048 and -1 gives -1024.
SInt64 GridFloor(SInt64 theSample)
{
    return theSample >= 0 ? theSample / cAacFrame * cAacFrame : -((-theSample + cAacFrame - 1) / cAacFrame) * cAacFrame;
}

// Whether a raw AAC frame's first channel element codes one long window: its ics_info's
// window_sequence, after the element's id and tag (and a channel pair's common_window flag, or
// the channel's global_gain).
bool CodesOneLongWindow(const AVPacket& thePacket)
{
    // The first four bytes, big-endian, with zeros past a short packet; theRead takes bits from
    // the top down. At most 19 bits are read.
    uint32_t theBits = 0;
    for (int i = 0; i < 4; ++i) theBits = theBits << 8 | (i < thePacket.size ? thePacket.data[i] : 0);
    int theAt = 32;
    const auto theRead = [&](int theCount) {
        theAt -= theCount;
        return int((theBits >> theAt) & ((1u << theCount) - 1));
    };
    if (thePacket.size < 4) return false;
    // The 3-bit id_syn_ele.
    const int theElement = theRead(3);
    if (theElement != 0 && theElement != 1 && theElement != 3) return false; // SCE, CPE, LFE
    // element_instance_tag.
    theRead(4);
    // Only a channel pair with common_window set has ics_info next. A single channel, an LFE
    // channel or a pair without a common window has an 8-bit global_gain first.
    if (theElement != 1 || theRead(1) == 0) theRead(8);
    // ics_reserved_bit.
    theRead(1);
    // window_sequence 0 is ONLY_LONG_SEQUENCE.
    return theRead(2) == 0;
}

bool CheckCodec(const AVCodecParameters* theCodec, std::string& outWhyNot)
{
    if (theCodec->codec_id != AV_CODEC_ID_AAC) {
        outWhyNot = std::string("is ") + avcodec_get_name(theCodec->codec_id) + ", not AAC";
        return false;
    }
    if (theCodec->profile != FF_PROFILE_AAC_LOW) {
        const char* theProfile = avcodec_profile_name(AV_CODEC_ID_AAC, theCodec->profile);
        outWhyNot = std::string("is AAC ") + (theProfile ? theProfile : "of an unknown profile") + ", not AAC-LC";
        return false;
    }
    if (theCodec->sample_rate != cAudioSampleRate) {
        outWhyNot = "is at " + std::to_string(theCodec->sample_rate) + " Hz, the movie at " + std::to_string(cAudioSampleRate);
        return false;
    }
    const AVChannelLayout& theLayout = theCodec->ch_layout;
    // Any two-channel layout outside native order passes. A native one must be exactly stereo.
    if (theLayout.nb_channels != 2 || (theLayout.order == AV_CHANNEL_ORDER_NATIVE && theLayout.u.mask != AV_CH_LAYOUT_STEREO)) {
        char theName[64] = "";
        av_channel_layout_describe(&theLayout, theName, sizeof theName);
        outWhyNot = std::string("is ") + theName + ", the movie stereo";
        return false;
    }
    // A frame_size of 0 leaves the frame length unstated and is accepted.
    if (theCodec->frame_size != 0 && theCodec->frame_size != cAacFrame) {
        outWhyNot = "comes in frames of " + std::to_string(theCodec->frame_size) + " samples, not 1024";
        return false;
    }
    return true;
}

} // namespace

bool ExamineSoundForCopy(const std::string& thePath, SoundCopyFacts& outFacts, std::string& outWhyNot) noexcept
{
    try {
        // Clears anything from a previous call, since facts are filled as packets are read.
        outFacts = SoundCopyFacts();
        outFacts.path = thePath;
        MediaInput theInput;
        std::string theError;
        if (!theInput.Open(thePath, AVMEDIA_TYPE_AUDIO, theError)) {
            outWhyNot = "cannot be read (" + theError + ")";
            return false;
        }
        const AVStream* theStream = theInput.Stream();
        if (!CheckCodec(theStream->codecpar, outWhyNot)) return false;
        const SInt64 theOrigin = OriginSamples(theInput.Format());
        PacketPtr thePacket(av_packet_alloc());
        if (!thePacket) throw std::bad_alloc();
        bool theShown = false;
        while (theInput.ReadPacket(thePacket.get())) {
            const int64_t theTime = thePacket->pts;
            const bool theHidden = thePacket->flags & AV_PKT_FLAG_DISCARD;
            // One entry per packet in read order, so a packet's index is its position from
            // firstSample in frames.
            outFacts.longWindow.push_back(CodesOneLongWindow(*thePacket));
            av_packet_unref(thePacket.get());
            // Packets hidden before the first shown are the encoder's priming.
            if (theHidden && theShown) {
                outWhyNot = "has an edit list that hides some of it";
                return false;
            }
            theShown = theShown || !theHidden;
            if (theTime == AV_NOPTS_VALUE) {
                outWhyNot = "has packets without a time";
                return false;
            }
            const SInt64 theSample = SampleOf(theStream, theTime, theOrigin);
            // The first packet fixes where the clip starts. Each later one must begin exactly at
            // the end of those counted so far.
            if (outFacts.packetCount == 0) outFacts.firstSample = theSample;
            else if (theSample != outFacts.EndSample()) {
                outWhyNot = "has a gap or an overlap at " + std::to_string(outFacts.EndSample()) + " samples";
                return false;
            }
            ++outFacts.packetCount;
        }
        if (outFacts.packetCount == 0) {
            outWhyNot = "has no packets";
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        outWhyNot = "cannot be examined: out of memory";
        return false;
    }
}

// Moves the start to the nearest grid line, and a tie at half a frame goes back. With 1024-sample
// frames, a start at 1500 gets -476 and lands at 1024. A start at 1600 gets +448 and lands at
// 2048.
SInt64 SoundShiftOntoTrack(const SoundCopyFacts& theClip, SInt64 theOffset)
{
    const SInt64 theStart = theClip.firstSample + theOffset;
    const SInt64 theOver = theStart - GridFloor(theStart);
    return theOver <= cAacFrame / 2 ? -theOver : cAacFrame - theOver;
}

bool PlaceSoundCopy(const SoundCopyFacts& theClip, SInt64 theOffset, SInt64 theLow, SInt64 theHigh, SInt64 theMovieEnd,
                    SoundCopy& outCopy)
{
    outCopy = SoundCopy();
    outCopy.clip = theClip;
    outCopy.offset = theOffset;
    const SInt64 theFirst = theClip.firstSample + theOffset;
    // Copied packets must start on the grid, so an unshifted clip is refused.
    if (GridFloor(theFirst) != theFirst) return false;
    // The stretch starts no earlier than the clip, and not before -cAacFrame.
    const SInt64 theLow2 = std::max({theLow, theFirst, -cAacFrame});
    // -GridFloor(-x) rounds up: a low of 100 gives 1024.
    outCopy.first = -GridFloor(-theLow2);
    // A clip that ends the movie gives the track's last packets when it has them: no join then
    // meets the sudden end of the movie's sound, which an encoder would code in short windows
    // that a copied long one cannot overlap.
    const SInt64 theTrackEnd = GridFloor(theMovieEnd - 1) + cAacFrame;
    const bool theToTheEnd = theHigh >= theMovieEnd && theClip.EndSample() + theOffset >= theTrackEnd;
    if (theToTheEnd) {
        outCopy.end = theTrackEnd;
    } else {
        // The last packet's window reaches past the sound the clip gives: it is not copied.
        const SInt64 theHigh2 = std::min({theHigh, theClip.EndSample() + theOffset, theMovieEnd});
        // With a limit of 5000 this gives GridFloor(2952) + 1024 = 3072.
        outCopy.end = GridFloor(theHigh2 - 2 * cAacFrame) + cAacFrame;
    }
    // Joins between two long windows on the copied side: the packet at the join and its
    // neighbour within the stretch.
    const auto theSteady = [&](SInt64 thePacket) {
        // The packet's index among the clip's longWindow entries. Positions outside the clip count
        // as unsteady.
        const SInt64 theIndex = (thePacket - theFirst) / cAacFrame;
        return theIndex >= 0 && theIndex < SInt64(theClip.longWindow.size()) && theClip.longWindow[size_t(theIndex)] != 0;
    };
    // A stretch starting at -cAacFrame opens the track and keeps its first packet. Otherwise the
    // start moves forward until the first two packets both code long windows.
    if (outCopy.first > -cAacFrame)
        while (outCopy.first < outCopy.end && !(theSteady(outCopy.first) && theSteady(outCopy.first + cAacFrame)))
            outCopy.first += cAacFrame;
    // Trims from the end in the same way unless the copy ends the track.
    if (!theToTheEnd)
        while (outCopy.end > outCopy.first && !(theSteady(outCopy.end - cAacFrame) && theSteady(outCopy.end - 2 * cAacFrame)))
            outCopy.end -= cAacFrame;
    return outCopy.end > outCopy.first;
}

bool MixNeeded(const std::vector<SoundCopy>& theCopies, SInt64 theFirst, SInt64 theEnd)
{
    for (const SoundCopy& theCopy : theCopies) {
        // A copy that opens the track covers from its first sample. Any other copy covers only
        // from cMixTailSamples in.
        const SInt64 theQuietFrom = theCopy.first <= -cAacFrame ? theCopy.first : theCopy.first + cMixTailSamples;
        // One copy covering the whole range, short of cMixLeadSamples before its end, makes mixing
        // unneeded.
        if (theFirst >= theQuietFrom && theEnd <= theCopy.end - cMixLeadSamples) return false;
    }
    return true;
}

bool ClipSoundPackets::ReadSample(AVPacket* outPacket, SInt64& outSample)
{
    // A packet without a time ends reading, as the stream's end does.
    if (!mInput.ReadPacket(outPacket)) return false;
    if (outPacket->pts == AV_NOPTS_VALUE) {
        av_packet_unref(outPacket);
        return false;
    }
    // The packet's position on the track: its sample in the clip shifted by the copy's offset.
    outSample = SampleOf(mInput.Stream(), outPacket->pts, mOrigin) + mCopy.offset;
    return true;
}

bool ClipSoundPackets::Open(const SoundCopy& theCopy, std::string& outError)
{
    mCopy = theCopy;
    mNext = theCopy.first;
    // Every mismatch with what ExamineSoundForCopy found reports this.
    const std::string theChanged = Quoted(FileNameOf(theCopy.clip.path)) + " changed while the movie was made";
    if (!mInput.Open(theCopy.clip.path, AVMEDIA_TYPE_AUDIO, outError)) return false;
    mOrigin = OriginSamples(mInput.Format());
    mPending.reset(av_packet_alloc());
    if (!mPending) {
        outError = "out of memory reading " + Quoted(FileNameOf(theCopy.clip.path));
        return false;
    }
    // A seek lands on a packet at or before the one wanted; one past it reads from the top.
    const SInt64 theWanted = theCopy.first - theCopy.offset + mOrigin;
    // A failed seek reads from the top instead.
    bool theFromTop = !mInput.Seek(av_rescale_q(theWanted, cSampleTime, mInput.Stream()->time_base));
    if (theFromTop && !mInput.Rewind(outError)) return false;
    // Reads forward until the packet starting at mNext, which stays in mPending for Next. Passing
    // it once rewinds to the top; passing it again means the file changed.
    for (;;) {
        SInt64 theSample = 0;
        if (!ReadSample(mPending.get(), theSample)) {
            outError = theChanged;
            return false;
        }
        if (theSample == mNext) return true;
        av_packet_unref(mPending.get());
        if (theSample > mNext) {
            if (theFromTop) {
                outError = theChanged;
                return false;
            }
            if (!mInput.Rewind(outError)) return false;
            theFromTop = true;
        }
    }
}

bool ClipSoundPackets::Next(AVPacket* outPacket, std::string& outError)
{
    SInt64 theSample = 0;
    // The packet Open found is handed out first.
    if (mPending && mPending->data) {
        av_packet_move_ref(outPacket, mPending.get());
        theSample = mNext;
    } else if (!ReadSample(outPacket, theSample)) {
        // An ended stream can never match mNext, which is never negative by this point.
        theSample = -1;
    }
    if (theSample != mNext) {
        if (outPacket->data) av_packet_unref(outPacket);
        outError = Quoted(FileNameOf(mCopy.clip.path)) + " changed while the movie was made";
        return false;
    }
    // The clip's priming or trimming says nothing of the movie's.
    av_packet_free_side_data(outPacket);
    // Packets are placed back to back on the track, one frame each, all decodable on their own.
    outPacket->pts = outPacket->dts = mNext;
    outPacket->duration = cAacFrame;
    outPacket->flags = AV_PKT_FLAG_KEY;
    outPacket->pos = -1;
    mNext += cAacFrame;
    return true;
}

} // namespace video
