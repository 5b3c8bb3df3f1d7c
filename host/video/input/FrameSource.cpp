/*
 * Opens a video file and hands out its pictures by frame number, scaled to 32-bit ARGB, turned
 * upright, optionally fitted with black bars, and converted to the movie's colours. It also hands
 * out each frame's sound. State::Open works out the numbering and the true frame count, then
 * decodes frame 0 to fill ClipInfo. Every later request goes through Decoded, which decodes
 * forward from the held picture or seeks, and then through Shown and ScaleUpright. The scaled
 * result lands in the FrameCache, keyed by frame and size, before it is copied into the GWorld.
 * All of the state lives in one State object that the public methods share.
 */
#include "FrameSource.h"

#include "AudioTrack.h"
#include "FrameCache.h"
#include "FrameCount.h"
#include "FrameScaler.h"
#include "HdrLevels.h"
#include "MediaInput.h"

extern "C" {
#include <libavutil/dovi_meta.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace video {

namespace {

// Scrubbing happens at preview sizes, where 12 frames fit; the byte limit keeps two at 1080p.
// A render reads in order and turns the cache off.
constexpr int cCacheFrames = 12;
// 16 << 20 is 16,777,216 bytes. A 1920x1080 ARGB picture is 8,294,400 bytes, so two fit and a
// third does not.
constexpr SInt64 cCacheBytes = SInt64(16) << 20;
// A seek costs about as much as decoding this many frames.
constexpr SInt64 cSeekCostFrames = 2;
// Without an index to tell where key frames are, jumps up to this far decode forward.
constexpr SInt64 cForwardWithoutIndex = 64;
// Seeks that land past their target before the reader starts over from the top of the file.
constexpr int cMaxLateLandings = 6;

// Where a picture of theInfo's shape goes in a destination of theWidth x theHeight, with
// FrameSource::SetFitting.
ArgbPixels FittedTarget(const ArgbPixels& theWhole, const ClipInfo& theInfo)
{
    // The picture's shown shape as two products, so that non-square pixels count. If either is
    // zero or negative, the aspect is unknown and the whole destination is used.
    const SInt64 theShownWidth = SInt64(theInfo.width) * theInfo.pixelAspectNum;
    const SInt64 theShownHeight = SInt64(theInfo.height) * theInfo.pixelAspectDen;
    if (theShownWidth <= 0 || theShownHeight <= 0) return theWhole;
    SInt64 theWidth = theWhole.width, theHeight = theWhole.height;
    // Rounded to the nearest pixel, in whole numbers so that every machine agrees.
    if (theShownWidth * theWhole.height > theShownHeight * theWhole.width)
        theHeight = (2 * theWhole.width * theShownHeight + theShownWidth) / (2 * theShownWidth);
    else
        theWidth = (2 * theWhole.height * theShownWidth + theShownHeight) / (2 * theShownHeight);
    // A fit that loses under 1% in both directions draws to the whole destination, with no bars.
    // For example, a 640x480 square-pixel clip in 1920x1080 takes the else branch: width =
    // (2*1080*640 + 480) / 960 = 1440. The width loss is 480*100, which is not under 1920, so it
    // is fitted.
    if ((theWhole.width - theWidth) * 100 < theWhole.width && (theWhole.height - theHeight) * 100 < theWhole.height)
        return theWhole;
    ArgbPixels theFitted = theWhole;
    theFitted.width = int(std::max<SInt64>(1, theWidth));
    theFitted.height = int(std::max<SInt64>(1, theHeight));
    // Centres the fitted area by moving its base address, with 4 bytes per pixel. For the
    // 1440x1080 example, that is 240 pixels, or 960 bytes, into each row, and the rowBytes stays
    // the whole one.
    theFitted.base += SInt64((theWhole.height - theFitted.height) / 2) * theWhole.rowBytes +
                      SInt64((theWhole.width - theFitted.width) / 2) * 4;
    return theFitted;
}

// Opaque black wherever theWhole is not theInside.
void FillAround(const ArgbPixels& theWhole, const ArgbPixels& theInside)
{
    // Recovers the inside's top row and left pixel from its byte offset. This holds only because
    // theInside shares theWhole's rowBytes and lies within it, as FittedTarget makes it.
    const SInt64 theOffset = theInside.base - theWhole.base;
    const int theTop = int(theOffset / theWhole.rowBytes), theLeft = int(theOffset % theWhole.rowBytes / 4);
    const auto theFill = [](uint8_t* theStart, int thePixels) {
        for (int i = 0; i < thePixels; ++i) {
            // The first byte of each ARGB pixel is alpha, set to 0xFF. The three colour bytes are
            // zeroed.
            theStart[4 * i] = 0xFF;
            std::memset(theStart + 4 * i + 1, 0, 3);
        }
    };
    // Rows above or below the inside are filled across. Rows that cross it get only the left and
    // right bands.
    for (int theRow = 0; theRow < theWhole.height; ++theRow) {
        uint8_t* theLine = theWhole.base + SInt64(theRow) * theWhole.rowBytes;
        if (theRow < theTop || theRow >= theTop + theInside.height) {
            theFill(theLine, theWhole.width);
        } else {
            theFill(theLine, theLeft);
            theFill(theLine + 4 * size_t(theLeft + theInside.width), theWhole.width - theLeft - theInside.width);
        }
    }
}

// theTo is theFrom turned theTurns quarter turns clockwise.
void TurnPixels(const ArgbPixels& theFrom, const ArgbPixels& theTo, int theTurns)
{
    // Walks the destination and fetches each pixel from the source. For one turn, destination (x,
    // y) takes source (y, height-1-x). For odd turns, the caller must give theTo the source's
    // width and height swapped. With theTurns 0, the copy is straight.
    for (int y = 0; y < theTo.height; ++y) {
        uint8_t* theLine = theTo.base + SInt64(y) * theTo.rowBytes;
        for (int x = 0; x < theTo.width; ++x) {
            int theX = x, theY = y;
            if (theTurns == 1) theX = y, theY = theFrom.height - 1 - x;
            else if (theTurns == 2) theX = theFrom.width - 1 - x, theY = theFrom.height - 1 - y;
            else if (theTurns == 3) theX = theFrom.width - 1 - y, theY = x;
            std::memcpy(theLine + 4 * size_t(x), theFrom.base + SInt64(theY) * theFrom.rowBytes + 4 * SInt64(theX), 4);
        }
    }
}

// Whole rates print as integers, for example "25". Others print with three decimals, so 30000/1001
// gives "29.970".
std::string RateText(FrameRate theRate)
{
    char theText[32];
    if (theRate.den == 1) std::snprintf(theText, sizeof theText, "%" PRId32, theRate.num);
    else std::snprintf(theText, sizeof theText, "%.3f", double(theRate.num) / theRate.den);
    return theText;
}

} // namespace

// Brings the clip's own turns relative to the movie's into 0..3, even when the difference is
// negative. For example, own 1 and movie 3 gives -2, then 2.
void TurnForMovie(ClipInfo& ioInfo, int theMovieTurns)
{
    const int theTurns = (((ioInfo.ownTurns - theMovieTurns) % 4) + 4) % 4;
    // Width, height and pixel aspect swap only when the number of turns changes parity from what
    // info already holds. Repeated calls therefore keep info describing the upright picture.
    if ((theTurns - ioInfo.quarterTurns) % 2) {
        std::swap(ioInfo.width, ioInfo.height);
        std::swap(ioInfo.pixelAspectNum, ioInfo.pixelAspectDen);
    }
    ioInfo.quarterTurns = theTurns;
}

// Everything about one open file. FrameSource's public methods only reach it through mState.
struct FrameSource::State {
    enum class Outcome { found, late, failed };

    std::string path;
    MediaInput input;
    FrameNumbering numbering;
    ClipInfo info;
    FrameScaler scaler;
    FrameCache cache;
    // Opened on the first request for sound, not by Open.
    std::unique_ptr<AudioTrack> audio;
    // In audio samples, subtracted from each frame's first sample.
    SInt64 soundDelay = 0;
    Statistics statistics;
    bool fitting = false;
    // Reused between calls, so a turned picture allocates only when its size grows.
    std::vector<uint8_t> turning; // the picture before it is turned upright

    // Pictures of the clip's colours become the movie's, when they differ in range or gamut.
    std::unique_ptr<ColourConverter> converter;
    // Reused by every conversion, which is why Shown's result lasts only until the next call.
    FramePtr converted;
    // theDecoded as it is shown: converted, valid until the next call; null with the reason.
    const AVFrame* Shown(const AVFrame* theDecoded, std::string& outError);

    // Scales a decoded picture, turned upright, to the whole of theTarget.
    bool ScaleUpright(const AVFrame* theDecoded, const ArgbPixels& theTarget, std::string& outError);

    // The latest picture decoded at or before the last frame asked for, and one decoded past it.
    FramePtr held;
    // A picture decoded past the frame last asked for, kept so that a later request does not
    // decode it again.
    FramePtr pending;
    // Takes each picture from the decoder before it is kept as held or pending, or dropped.
    FramePtr scratch;
    // -1 means no picture is held; pendingNumber uses -1 the same way.
    SInt64 heldNumber = -1;
    SInt64 pendingNumber = -1;
    SInt64 lastNumber = -1;        // of the last picture decoded; -1 right after a seek
    // Set by Restart, so that after rewinding, the first picture without a timestamp counts as
    // frame 0.
    bool countFromStart = false;   // the next picture is frame lastNumber + 1 even without a timestamp
    bool ended = false;            // the decoder has given its last picture
    // Once set, stays set: numbering counts pictures from the top, and seeking is given up.
    bool timestampsMissing = false;

    bool Open(const std::string& thePath, FrameRate theRate, std::string& outError);
    const AVFrame* Decoded(SInt64 theNumber, std::string& outError);
    Outcome DecodeForwardTo(SInt64 theNumber, bool theFromStart, const AVFrame*& theFound, std::string& outError);
    SInt64 NumberOf(const AVFrame* theFrame);
    bool ShouldSeek(SInt64 theNumber) const;
    bool SeekToFrame(SInt64 theNumber, std::string& outError);
    bool Restart(std::string& outError);
    void ForgetDecoded();
    // The file as it is, whatever rate it is conformed to.
    std::string Describe(FrameRate theRate, SInt64 theCount) const;
};

// The order matters. NumberingOf and CountFrames each read the input and leave it at its start,
// and only then is frame 0 decoded for the clip's properties.
bool FrameSource::State::Open(const std::string& thePath, FrameRate theRate, std::string& outError)
{
    path = thePath;
    held.reset(av_frame_alloc());
    pending.reset(av_frame_alloc());
    scratch.reset(av_frame_alloc());
    if (!held || !pending || !scratch) {
        outError = "out of memory opening " + Quoted(FileNameOf(thePath));
        return false;
    }
    if (!input.Open(thePath, AVMEDIA_TYPE_VIDEO, outError)) return false;
    if (!NumberingOf(input, numbering, outError)) return false;
    SInt64 theCount = 0;
    if (!CountFrames(input, numbering, theCount, outError)) return false;
    // The file's own rate and count, kept before conforming for the description and the still
    // test.
    const FrameRate theOwnRate{numbering.rate.num, numbering.rate.den};
    const SInt64 theOwnCount = theCount;
    // A rate of {0, 0}, as the one-argument Open passes, leaves the clip at its own rate.
    if (theRate.num > 0 && theRate.den > 0) ConformNumbering(AVRational{theRate.num, theRate.den}, numbering, theCount);
    // ClipInfo keeps the count as SInt32.
    if (theCount > INT32_MAX) {
        outError = Quoted(FileNameOf(thePath)) + " is too long";
        return false;
    }
    cache.SetLimits(cCacheFrames, cCacheBytes);

    // Decoding frame 0 gives the size and colours, and leaves it held for the first draw.
    const AVFrame* theFirst = Decoded(0, outError);
    if (!theFirst) {
        if (outError.empty()) outError = Quoted(FileNameOf(thePath)) + " holds no picture that can be decoded";
        return false;
    }
    info.width = theFirst->width;
    info.height = theFirst->height;
    info.rate = FrameRate{numbering.rate.num, numbering.rate.den};
    info.ownRate = theOwnRate;
    info.rateVaries = numbering.varies;
    info.frameCount = static_cast<SInt32>(theCount);
    info.primaries = theFirst->color_primaries;
    info.transfer = theFirst->color_trc;
    const AVPixFmtDescriptor* theLayout = av_pix_fmt_desc_get(AVPixelFormat(theFirst->format));
    // Only a non-RGB layout with at least three components is YUV. A one-component grey layout is
    // treated as RGB.
    const bool theYuv = theLayout && !(theLayout->flags & AV_PIX_FMT_FLAG_RGB) && theLayout->nb_components >= 3;
    info.colorSpace = theYuv ? InputColorSpace(theFirst) : AVCOL_SPC_RGB;
    info.fullRange = IsFullRangeYuv(theFirst);
    info.pixelFormat = theFirst->format;
    // The first component's depth, or 8 when FFmpeg has no descriptor for the format.
    info.bitDepth = theLayout ? theLayout->comp[0].depth : 8;
    info.chromaLocation = theFirst->chroma_location;
    info.codec = input.Stream()->codecpar->codec_id;
    ReadHdrLevels(input.Stream(), theFirst, info.hdr, info.hdrNote);
    size_t theDoviSize = 0;
    const uint8_t* theDovi = av_stream_get_side_data(input.Stream(), AV_PKT_DATA_DOVI_CONF, &theDoviSize);
    // The side data is read as a Dolby Vision record only when it is at least that large.
    if (theDovi && theDoviSize >= sizeof(AVDOVIDecoderConfigurationRecord))
        info.dolbyVisionBase = reinterpret_cast<const AVDOVIDecoderConfigurationRecord*>(theDovi)->dv_bl_signal_compatibility_id;
    // av_guess_sample_aspect_ratio weighs the stream's and the picture's aspect. An invalid guess
    // leaves info's aspect as it was.
    const AVRational theAspect = av_guess_sample_aspect_ratio(input.Format(), input.Stream(), const_cast<AVFrame*>(theFirst));
    if (theAspect.num > 0 && theAspect.den > 0) {
        info.pixelAspectNum = theAspect.num;
        info.pixelAspectDen = theAspect.den;
    }
    // Judged by the file's own count, so a single picture stays a still whatever rate it is
    // conformed to.
    info.still = theOwnCount == 1;
    // The stream's display matrix wins over the first picture's. Without either, null is passed.
    const uint8_t* theStreamMatrix = av_stream_get_side_data(input.Stream(), AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    const AVFrameSideData* theFrameMatrix = av_frame_get_side_data(theFirst, AV_FRAME_DATA_DISPLAYMATRIX);
    info.ownTurns = QuarterTurnsOf(reinterpret_cast<const int32_t*>(
        theStreamMatrix ? theStreamMatrix : theFrameMatrix ? theFrameMatrix->data : nullptr));
    // With no movie turns, quarterTurns becomes the clip's own turns, and the size is swapped for
    // odd ones.
    TurnForMovie(info, 0);
    const AVCodec* theAudioCodec = nullptr;
    // Asking for a decoder makes this false when an audio stream exists but cannot be decoded.
    // Describe then adds "(no decoder)".
    info.hasAudio = av_find_best_stream(input.Format(), AVMEDIA_TYPE_AUDIO, -1, -1, &theAudioCodec, 0) >= 0;
    info.description = Describe(theOwnRate, theOwnCount);
    // Reset last, so that the decoding done while opening is not counted.
    statistics = Statistics{};
    return true;
}

std::string FrameSource::State::Describe(FrameRate theRate, SInt64 theCount) const
{
    // Keeps the first of the demuxer's comma-separated names.
    std::string theContainer = input.Format()->iformat->name;
    theContainer = theContainer.substr(0, theContainer.find(','));
    char theLength[32];
    // Length in seconds. For example, 250 frames at 25/1 gives "10.00". info's width and height
    // are already upright here.
    std::snprintf(theLength, sizeof theLength, "%.2f", theCount * double(theRate.den) / theRate.num);
    std::string theText = theContainer + ": " + avcodec_get_name(input.Stream()->codecpar->codec_id) + " " +
                          std::to_string(info.width) + "x" + std::to_string(info.height) + ", " + RateText(theRate) +
                          " fps, " + std::to_string(theCount) + " frames (" + theLength + " s)";
    int theAudio = av_find_best_stream(input.Format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (theAudio >= 0) {
        const AVCodecParameters* theParameters = input.Format()->streams[theAudio]->codecpar;
        theText += std::string(", audio ") + avcodec_get_name(theParameters->codec_id) + " " +
                   std::to_string(theParameters->sample_rate) + " Hz " +
                   std::to_string(theParameters->ch_layout.nb_channels) + " ch";
        if (!info.hasAudio) theText += " (no decoder)";
    } else {
        theText += ", no audio";
    }
    return theText;
}

// Leaves lastNumber and ended alone. Each caller resets them itself.
void FrameSource::State::ForgetDecoded()
{
    av_frame_unref(held.get());
    av_frame_unref(pending.get());
    heldNumber = -1;
    pendingNumber = -1;
}

// Has a side effect: each decoded picture must pass through once, in decoding order, since it
// advances lastNumber.
SInt64 FrameSource::State::NumberOf(const AVFrame* theFrame)
{
    int64_t theTimestamp = theFrame->best_effort_timestamp;
    SInt64 theNumber;
    if (theTimestamp != AV_NOPTS_VALUE && !timestampsMissing) {
        theNumber = numbering.NumberOf(theTimestamp);
        // Timestamps that step back belong to a damaged file; keep the numbering in order.
        if (lastNumber >= 0 && theNumber < lastNumber) theNumber = lastNumber;
    } else if (lastNumber >= 0 || countFromStart) {
        // Without a timestamp, a picture is the one after the last. The first picture after a seek
        // has no such base, so it gets -1.
        theNumber = lastNumber + 1;
    } else {
        return -1;
    }
    lastNumber = theNumber;
    return theNumber;
}

// Rewinds to the top of the file. With countFromStart set, frame numbers can be counted even
// without timestamps.
bool FrameSource::State::Restart(std::string& outError)
{
    ForgetDecoded();
    ended = false;
    lastNumber = -1;
    countFromStart = true;
    return input.Rewind(outError);
}

// Falls back to Restart when timestamps are missing or the seek fails. Either way, the held and
// pending pictures are dropped.
bool FrameSource::State::SeekToFrame(SInt64 theNumber, std::string& outError)
{
    ++statistics.seeks;
    ForgetDecoded();
    ended = false;
    lastNumber = -1;
    countFromStart = false;
    if (timestampsMissing || !input.Seek(numbering.TimestampOf(theNumber))) return Restart(outError);
    return true;
}

// Seeks only when the index's key frame at or before the target lies past the held picture and
// saves decoding. For example, with held 10, target 100 and key frame 96, (100-96)+2 = 6 < 90, so
// it seeks. With key frame 8, it decodes forward.
bool FrameSource::State::ShouldSeek(SInt64 theNumber) const
{
    SInt64 theDistance = theNumber - heldNumber;
    if (theDistance <= 1 || timestampsMissing) return false;
    const AVIndexEntry* theEntry = avformat_index_get_entry_from_timestamp(input.Stream(), numbering.TimestampOf(theNumber),
                                                                           AVSEEK_FLAG_BACKWARD);
    if (!theEntry) return theDistance > cForwardWithoutIndex;
    SInt64 theKeyFrame = numbering.NumberOf(theEntry->timestamp);
    return theKeyFrame > heldNumber && (theNumber - theKeyFrame) + cSeekCostFrames < theDistance;
}

// Reads pictures until the one that shows theNumber. theFromStart means reading from the top,
// where the first picture is accepted even when numbered past the target. At the end of the file,
// the held picture, the last one, is the answer.
FrameSource::State::Outcome FrameSource::State::DecodeForwardTo(SInt64 theNumber, bool theFromStart,
                                                                const AVFrame*& theFound, std::string& outError)
{
    for (;;) {
        if (ended) {
            if (heldNumber >= 0) {
                theFound = held.get();
                return Outcome::found;
            }
            if (!theFromStart) return Outcome::late; // landed after the last key frame
            outError = Quoted(FileNameOf(path)) + " holds no picture that can be decoded";
            return Outcome::failed;
        }
        switch (input.ReceiveFrame(scratch.get(), outError)) {
        case MediaInput::Result::failed:
            return Outcome::failed;
        case MediaInput::Result::end:
            ended = true;
            continue;
        case MediaInput::Result::frame:
            break;
        }
        ++statistics.decoded;
        SInt64 theDecoded = NumberOf(scratch.get());
        if (theDecoded < 0) {
            // Pictures without timestamps can only be counted from the start.
            av_frame_unref(scratch.get());
            timestampsMissing = true;
            if (!Restart(outError)) return Outcome::failed;
            theFromStart = true;
            continue;
        }
        // A picture at or before the target replaces the held one. The first picture read from the
        // top is also kept, so a file whose numbering starts late still has a frame 0.
        if (theDecoded <= theNumber || (heldNumber < 0 && theFromStart)) {
            std::swap(held, scratch);
            av_frame_unref(scratch.get());
            heldNumber = theDecoded;
            // Where pictures share a number the latest wins: only the next one tells.
            if (theDecoded > theNumber || (theDecoded == theNumber && !numbering.byPresentation)) {
                theFound = held.get();
                return Outcome::found;
            }
            continue;
        }
        // The first picture after a seek is already past the target, so the seek landed too late.
        if (heldNumber < 0) {
            av_frame_unref(scratch.get());
            return Outcome::late;
        }
        // A gap in a variable-rate file: the frame asked for shows the picture before it.
        std::swap(pending, scratch);
        pendingNumber = theDecoded;
        theFound = held.get();
        return Outcome::found;
    }
}

// Answers from held and pending when it can, then decodes forward, else seeks. For example, with
// held 10 and pending 13, a request for 11 is held. A request for 13 promotes pending; when
// numbers are shared, it goes on decoding to be sure.
const AVFrame* FrameSource::State::Decoded(SInt64 theNumber, std::string& outError)
{
    // Without a picture decoded after it, the held one is known to be the latest of its number
    // only where numbers are not shared.
    const bool theLatestKnown = !numbering.byPresentation || pendingNumber >= 0 || ended;
    if (heldNumber == theNumber && heldNumber >= 0 && theLatestKnown) return held.get();
    if (pendingNumber >= 0) {
        if (heldNumber < theNumber && theNumber < pendingNumber) return held.get();
        if (pendingNumber <= theNumber) {
            std::swap(held, pending);
            av_frame_unref(pending.get());
            heldNumber = pendingNumber;
            pendingNumber = -1;
            if (heldNumber == theNumber && !numbering.byPresentation) return held.get();
        }
    }
    const AVFrame* theFound = nullptr;
    // Forward decoding only when the held picture is at or before the target and nothing is
    // pending. Targets behind the held picture always seek.
    if (heldNumber >= 0 && heldNumber <= theNumber && pendingNumber < 0) {
        if (ended) return held.get(); // past the last picture the file holds
        if (!ShouldSeek(theNumber)) {
            return DecodeForwardTo(theNumber, false, theFound, outError) == Outcome::found ? theFound : nullptr;
        }
    }
    // Seek to the key frame before the target. Some files land past it (no index, or key frames
    // indexed by decoding time); step back further, and in the end start over from the top.
    SInt64 theBackoff = 0;
    int theLateLandings = 0;
    bool theStartOver = false;
    for (;;) {
        // The backoff starts at 0, then max(16, the rate in whole frames per second), then
        // doubles. At 25 fps the seeks go to n, n-25, n-50, n-100 and so on.
        SInt64 theTarget = std::max<SInt64>(theNumber - theBackoff, 0);
        if (theStartOver) {
            ++statistics.seeks;
            if (!Restart(outError)) return nullptr;
        } else if (!SeekToFrame(theTarget, outError)) {
            return nullptr;
        }
        switch (DecodeForwardTo(theNumber, theStartOver, theFound, outError)) {
        case Outcome::found:
            return theFound;
        case Outcome::failed:
            return nullptr;
        case Outcome::late:
            // A late landing even at frame 0, or six late landings in all, switches to decoding
            // from the top.
            theStartOver = theTarget == 0 || ++theLateLandings >= cMaxLateLandings;
            theBackoff = theBackoff ? 2 * theBackoff : std::max<SInt64>(16, av_q2d(numbering.rate));
            break;
        }
    }
}

bool FrameSource::State::ScaleUpright(const AVFrame* theDecoded, const ArgbPixels& theTarget, std::string& outError)
{
    // For odd turns, the picture is scaled into a packed buffer of the target's size swapped, then
    // turned into the target.
    if (info.quarterTurns == 0) return scaler.ToArgb(theDecoded, theTarget, outError);
    ArgbPixels theStored;
    theStored.width = info.quarterTurns % 2 ? theTarget.height : theTarget.width;
    theStored.height = info.quarterTurns % 2 ? theTarget.width : theTarget.height;
    theStored.rowBytes = theStored.width * 4;
    turning.resize(size_t(theStored.rowBytes) * size_t(theStored.height));
    theStored.base = turning.data();
    if (!scaler.ToArgb(theDecoded, theStored, outError)) return false;
    TurnPixels(theStored, theTarget, info.quarterTurns);
    return true;
}

// A null picture passes through with Decoded's error. Without a converter, the decoded picture is
// returned as is.
const AVFrame* FrameSource::State::Shown(const AVFrame* theDecoded, std::string& outError)
{
    if (!converter || !theDecoded) return theDecoded;
    if (!converted) converted.reset(av_frame_alloc());
    if (!converted) {
        outError = "out of memory converting a picture of " + Quoted(FileNameOf(path));
        return nullptr;
    }
    return converter->Convert(theDecoded, converted.get(), outError) ? converted.get() : nullptr;
}

FrameSource::FrameSource(std::unique_ptr<State> theState) : mState(std::move(theState)) {}

FrameSource::~FrameSource() = default;

// FrameRate{0, 0} keeps the clip at its own rate.
std::unique_ptr<FrameSource> FrameSource::Open(const std::string& thePath, std::string& outError) noexcept
{
    return Open(thePath, FrameRate{0, 0}, outError);
}

// Out-of-memory exceptions become an error string, since these methods are noexcept.
std::unique_ptr<FrameSource> FrameSource::Open(const std::string& thePath, FrameRate theRate, std::string& outError) noexcept
{
    try {
        auto theState = std::make_unique<State>();
        if (!theState->Open(thePath, theRate, outError)) return nullptr;
        return std::unique_ptr<FrameSource>(new FrameSource(std::move(theState)));
    } catch (const std::bad_alloc&) {
        outError = "out of memory opening " + Quoted(FileNameOf(thePath));
        return nullptr;
    }
}

const ClipInfo& FrameSource::Info() const noexcept
{
    return mState->info;
}

// The destination must be a non-empty 32-bit GWorld and the frame within 0..frameCount-1. Bars are
// filled before the picture is drawn.
bool FrameSource::DrawFrame(SInt32 theFrame, GWorldPtr theDestination, std::string& outError) noexcept
{
    try {
        State& theState = *mState;
        PixMapHandle thePixMap = GetGWorldPixMap(theDestination);
        if (!thePixMap || GetPixDepth(thePixMap) != 32) {
            outError = "frames are drawn only into 32-bit GWorlds";
            return false;
        }
        Rect theBounds;
        GetPixBounds(thePixMap, &theBounds);
        const int theWholeWidth = theBounds.right - theBounds.left;
        const int theWholeHeight = theBounds.bottom - theBounds.top;
        if (theWholeWidth <= 0 || theWholeHeight <= 0) {
            outError = "cannot draw a frame into an empty GWorld";
            return false;
        }
        if (theFrame < 0 || theFrame >= theState.info.frameCount) {
            outError = "frame " + std::to_string(theFrame) + " is outside " + Quoted(FileNameOf(theState.path)) +
                       ", which has frames 0 to " + std::to_string(theState.info.frameCount - 1);
            return false;
        }
        const ArgbPixels theWhole{reinterpret_cast<uint8_t*>(GetPixBaseAddr(thePixMap)), GetPixRowBytes(thePixMap),
                                  theWholeWidth, theWholeHeight};
        // Fitting changes the target's size, and the cache lookup below is keyed by that size.
        const ArgbPixels theTarget = theState.fitting ? FittedTarget(theWhole, theState.info) : theWhole;
        if (theTarget.base != theWhole.base || theTarget.width != theWhole.width || theTarget.height != theWhole.height)
            FillAround(theWhole, theTarget);
        const int theWidth = theTarget.width, theHeight = theTarget.height;
        const ArgbPixels* thePixels = theState.cache.Find(theFrame, theWidth, theHeight);
        if (thePixels) {
            ++theState.statistics.cacheHits;
        } else {
            const AVFrame* theDecoded = theState.Shown(theState.Decoded(theFrame, outError), outError);
            if (!theDecoded) return false;
            // With the cache off, as during a render, the picture is scaled straight into the
            // GWorld.
            if (!theState.cache.Keeps()) return theState.ScaleUpright(theDecoded, theTarget, outError);
            thePixels = theState.cache.Store(theFrame, theWidth, theHeight);
            if (!thePixels) {
                outError = "out of memory for a frame of " + std::to_string(theWidth) + "x" + std::to_string(theHeight);
                return false;
            }
            if (!theState.ScaleUpright(theDecoded, *thePixels, outError)) {
                // Drops the half-written entry so that a later draw does not find it.
                theState.cache.Forget(theFrame, theWidth, theHeight);
                return false;
            }
        }
        // Row by row, because the GWorld's rowBytes can differ from the cached picture's.
        for (int theRow = 0; theRow < theHeight; ++theRow) {
            std::memcpy(theTarget.base + SInt64(theRow) * theTarget.rowBytes,
                        thePixels->base + SInt64(theRow) * thePixels->rowBytes, size_t(theWidth) * 4);
        }
        return true;
    } catch (const std::bad_alloc&) {
        outError = "out of memory decoding frame " + std::to_string(theFrame);
        return false;
    }
}

// The picture returned belongs to State and lasts only until the next call that decodes or
// converts.
const AVFrame* FrameSource::DecodedFrame(SInt32 theFrame, std::string& outError) noexcept
{
    try {
        State& theState = *mState;
        if (theFrame < 0 || theFrame >= theState.info.frameCount) {
            outError = "frame " + std::to_string(theFrame) + " is outside " + Quoted(FileNameOf(theState.path));
            return nullptr;
        }
        return theState.Shown(theState.Decoded(theFrame, outError), outError);
    } catch (const std::bad_alloc&) {
        outError = "out of memory decoding frame " + std::to_string(theFrame);
        return nullptr;
    }
}

// The block is always the frame's length at info.rate, filled with silence first. A clip without
// decodable sound still succeeds with silence.
bool FrameSource::GetFrameAudio(SInt32 theFrame, AudioBlock& theAudio, std::string& outError) noexcept
{
    try {
        State& theState = *mState;
        if (theFrame < 0) {
            outError = "frame " + std::to_string(theFrame) + " has no sound";
            return false;
        }
        SInt32 theLength = AudioSamplesInFrame(theFrame, theState.info.rate);
        theAudio.samples.assign(size_t(theLength) * cAudioChannels, 0.0f);
        if (!theState.info.hasAudio) return true;
        if (!theState.audio) {
            auto theTrack = std::make_unique<AudioTrack>();
            // The video's origin in microseconds, so that the sound lines up with the first
            // picture.
            int64_t theOrigin = av_rescale_q(theState.numbering.origin, theState.numbering.timeBase, AV_TIME_BASE_Q);
            if (!theTrack->Open(theState.path, theOrigin, outError)) return false;
            theState.audio = std::move(theTrack);
        }
        // A positive delay reads earlier samples for each frame, so the sound plays later.
        return theState.audio->Read(FirstAudioSampleOfFrame(theFrame, theState.info.rate) - theState.soundDelay, theLength,
                                    theAudio.samples.data(), outError);
    } catch (const std::bad_alloc&) {
        outError = "out of memory decoding the sound of frame " + std::to_string(theFrame);
        return false;
    }
}

void FrameSource::SetSoundDelay(SInt64 theSamples) noexcept
{
    mState->soundDelay = theSamples;
}

void FrameSource::SetCacheLimits(SInt32 theFrames, SInt64 theBytes) noexcept
{
    try {
        mState->cache.SetLimits(theFrames, theBytes);
    } catch (const std::bad_alloc&) {
        // The old limits stay; the cache is only emptied.
    }
}

// Cached pictures were scaled at the old orientation.
void FrameSource::SetMovieTurns(int theMovieTurns) noexcept
{
    TurnForMovie(mState->info, theMovieTurns);
    mState->cache.Clear();
}

// The cache is not cleared; entries are keyed by size, and fitting changes the target size.
void FrameSource::SetFitting(bool theFitting) noexcept
{
    mState->fitting = theFitting;
}

// Pictures already cached keep the scaling they were made with.
void FrameSource::SetQuickScaling(bool theQuick) noexcept
{
    mState->scaler.SetQuick(theQuick);
}

PictureColours FrameSource::OwnColours() const noexcept
{
    return ClipColours(mState->info);
}

// Converts only YUV clips whose colours differ from the movie's. When memory runs out, the
// converter is dropped and the clip's own colours are shown.
void FrameSource::SetShownColours(const PictureColours& theColours, int theFormat) noexcept
{
    try {
        State& theState = *mState;
        const PictureColours theOwn = OwnColours();
        const bool theYuv = theState.info.colorSpace != AVCOL_SPC_RGB;
        if (theYuv && NeedsColourConversion(theOwn, theColours))
            theState.converter = std::make_unique<ColourConverter>(theOwn, theColours, theFormat);
        else
            theState.converter.reset();
        // Pictures kept from before show the old colours.
        theState.cache.Clear();
    } catch (const std::bad_alloc&) {
        mState->converter.reset();
    }
}

FrameSource::Statistics FrameSource::GetStatistics() const noexcept
{
    return mState->statistics;
}

} // namespace video
