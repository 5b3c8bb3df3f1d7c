#include "FrameCount.h"

#include <cmath>
#include <cstdlib>

namespace video {

namespace {

bool IsUsableRate(AVRational theRate)
{
    return theRate.num > 0 && theRate.den > 0 && av_q2d(theRate) >= 0.1 && av_q2d(theRate) <= 1000.0;
}

// The header's idea of the length; zero when it has none.
SInt64 ClaimedFrameCount(const MediaInput& theInput, const FrameNumbering& theNumbering)
{
    const AVStream* theStream = theInput.Stream();
    if (theStream->nb_frames > 0) return theStream->nb_frames;
    if (theStream->duration > 0) return theNumbering.NumberOf(theNumbering.origin + theStream->duration);
    int64_t theDuration = theInput.Format()->duration;
    if (theDuration > 0) return av_rescale_q(theDuration, AV_TIME_BASE_Q, av_inv_q(theNumbering.rate));
    return 0;
}

struct PacketScan {
    SInt64 packets = 0;
    SInt64 lastNumber = -1; // of the latest timestamp seen; -1 when packets carry none
    SInt64 untimed = 0;     // packets since the last one with a timestamp
    bool reordered = false; // some packets carry only a decoding time, earlier than their picture's

    // Pictures without timestamps follow the last one that had one (MPEG program streams
    // stamp only some packets).
    SInt64 Count() const { return lastNumber >= 0 ? lastNumber + 1 + untimed : packets; }
};

PacketScan ScanToEnd(MediaInput& theInput, const FrameNumbering& theNumbering, AVPacket* thePacket)
{
    PacketScan theScan;
    while (theInput.ReadPacket(thePacket)) {
        int64_t theTimestamp = thePacket->pts != AV_NOPTS_VALUE ? thePacket->pts : thePacket->dts;
        theScan.reordered = theScan.reordered || (thePacket->pts == AV_NOPTS_VALUE && thePacket->dts != AV_NOPTS_VALUE);
        if (theTimestamp != AV_NOPTS_VALUE) {
            theScan.lastNumber = std::max(theScan.lastNumber, theNumbering.NumberOf(theTimestamp));
            theScan.untimed = 0;
        } else {
            ++theScan.untimed;
        }
        ++theScan.packets;
        av_packet_unref(thePacket);
    }
    return theScan;
}

// Decodes from the current position to the end: one past the last picture's number, or 0 when
// no picture tells its time.
SInt64 DecodeToEnd(MediaInput& theInput, const FrameNumbering& theNumbering)
{
    FramePtr theFrame(av_frame_alloc());
    SInt64 theLast = -1;
    std::string theIgnored;
    while (theFrame && theInput.ReceiveFrame(theFrame.get(), theIgnored) == MediaInput::Result::frame) {
        int64_t theTimestamp = theFrame->best_effort_timestamp;
        if (theTimestamp != AV_NOPTS_VALUE) theLast = std::max(theLast, theNumbering.NumberOf(theTimestamp));
        else if (theLast >= 0) ++theLast;
        av_frame_unref(theFrame.get());
    }
    return theLast + 1;
}

// Whether the picture k-th in time (theSorted[k]) lies within a quarter of a frame of
// theOrigin + k frames of theRate, counted exactly in units of 1 / (time base den * rate num)
// seconds, where a frame is rate den * time base den of them.
bool FitsEveryTime(const std::vector<int64_t>& theSorted, int64_t theOrigin, AVRational theTimeBase, AVRational theRate)
{
    const int64_t theFrame = int64_t(theRate.den) * theTimeBase.den;
    const int64_t theScale = int64_t(theTimeBase.num) * theRate.num;
    for (size_t k = 0; k < theSorted.size(); ++k) {
        const int64_t theTicks = theSorted[k] - theOrigin;
        if (theTicks < 0 || theTicks > INT64_MAX / 4 / theScale || int64_t(k) > INT64_MAX / 4 / theFrame) return false;
        if (4 * std::llabs(theTicks * theScale - int64_t(k) * theFrame) > theFrame) return false;
    }
    return true;
}

bool ToStart(MediaInput& theInput, const FrameNumbering& theNumbering, std::string& outError)
{
    return theInput.Seek(theNumbering.origin) || theInput.Rewind(outError);
}

} // namespace

FrameNumbering NumberingOf(const AVStream* theStream)
{
    FrameNumbering theNumbering;
    theNumbering.timeBase = theStream->time_base;
    theNumbering.origin = theStream->start_time != AV_NOPTS_VALUE ? theStream->start_time : 0;
    // The base rate is exact for constant-rate files; a variable-rate file whose base rate
    // merely fits all its timestamps (often far above the average) is numbered at its average.
    AVRational theBase = theStream->r_frame_rate;
    AVRational theAverage = theStream->avg_frame_rate;
    bool theBaseFits = IsUsableRate(theBase) &&
                       (!IsUsableRate(theAverage) || std::fabs(av_q2d(theBase) / av_q2d(theAverage) - 1.0) < 0.01);
    if (theBaseFits) theNumbering.rate = theBase;
    else if (IsUsableRate(theAverage)) theNumbering.rate = theAverage;
    else if (IsUsableRate(theBase)) theNumbering.rate = theBase;
    theNumbering.varies = IsUsableRate(theBase) && IsUsableRate(theAverage) && !theBaseFits;
    return theNumbering;
}

void SettleNumbering(std::vector<int64_t> theTimes, FrameNumbering& ioNumbering)
{
    static constexpr AVRational cCommonRates[] = {{24000, 1001}, {24, 1}, {25, 1},    {30000, 1001}, {30, 1},
                                                  {48, 1},       {50, 1}, {60000, 1001}, {60, 1},    {120, 1}};
    const AVRational theTimeBase = ioNumbering.timeBase;
    if (!ioNumbering.varies || theTimes.size() < 2 || theTimeBase.num <= 0 || theTimeBase.den <= 0) return;
    std::sort(theTimes.begin(), theTimes.end());
    const int64_t theSpan = theTimes.back() - ioNumbering.origin;
    const int64_t theSteps = int64_t(theTimes.size() - 1);
    if (theSpan <= 0 || theSpan > INT64_MAX / theTimeBase.num || theSteps > INT64_MAX / theTimeBase.den) return;
    // The rate that puts the first and the last picture on their places.
    AVRational theAverage;
    if (!av_reduce(&theAverage.num, &theAverage.den, theSteps * theTimeBase.den, theSpan * theTimeBase.num, INT32_MAX) ||
        !IsUsableRate(theAverage))
        return;
    // The common rates nearest the slope fitted through every picture first: the first and the
    // last picture's own wander can outweigh the 0.1 % between 30 and 29.97 in a short clip.
    const double theMiddle = double(theSteps) / 2;
    double theMeanTicks = 0;
    for (int64_t theTime : theTimes) theMeanTicks += double(theTime - ioNumbering.origin);
    theMeanTicks /= double(theTimes.size());
    double theCovariance = 0, theVariance = 0;
    for (size_t k = 0; k < theTimes.size(); ++k) {
        const double theOffset = double(k) - theMiddle;
        theCovariance += theOffset * (double(theTimes[k] - ioNumbering.origin) - theMeanTicks);
        theVariance += theOffset * theOffset;
    }
    const double theFitted = theCovariance > 0 ? theVariance * theTimeBase.den / (theCovariance * theTimeBase.num) : av_q2d(theAverage);
    std::vector<AVRational> theCandidates(std::begin(cCommonRates), std::end(cCommonRates));
    std::stable_sort(theCandidates.begin(), theCandidates.end(), [&](AVRational theOne, AVRational theOther) {
        return std::fabs(av_q2d(theOne) - theFitted) < std::fabs(av_q2d(theOther) - theFitted);
    });
    theCandidates.push_back(theAverage);
    for (AVRational theRate : theCandidates) {
        if (!FitsEveryTime(theTimes, ioNumbering.origin, theTimeBase, theRate)) continue;
        ioNumbering.rate = theRate;
        ioNumbering.steady = theRate;
        ioNumbering.varies = false;
        return;
    }
}

bool NumberingOf(MediaInput& theInput, FrameNumbering& outNumbering, std::string& outError)
{
    outNumbering = NumberingOf(theInput.Stream());
    if (!outNumbering.varies) return true;
    PacketPtr thePacket(av_packet_alloc());
    if (!thePacket) {
        outError = "out of memory";
        return false;
    }
    std::vector<int64_t> theTimes;
    bool theTimed = true;
    while (theInput.ReadPacket(thePacket.get())) {
        // Pictures an edit list hides are never shown.
        if (!(thePacket->flags & AV_PKT_FLAG_DISCARD)) {
            theTimed = theTimed && thePacket->pts != AV_NOPTS_VALUE;
            theTimes.push_back(thePacket->pts);
        }
        av_packet_unref(thePacket.get());
    }
    if (theTimed) SettleNumbering(std::move(theTimes), outNumbering);
    return ToStart(theInput, outNumbering, outError);
}

void ConformNumbering(AVRational theRate, FrameNumbering& theNumbering, SInt64& theCount)
{
    if (av_cmp_q(theRate, theNumbering.rate) == 0) return;
    theCount = av_rescale_q_rnd(theCount, av_inv_q(theNumbering.rate), av_inv_q(theRate), AV_ROUND_UP);
    theNumbering.rate = theRate;
    theNumbering.byPresentation = true;
}

bool CountFrames(MediaInput& theInput, const FrameNumbering& theNumbering, SInt64& theCount, std::string& outError)
{
    PacketPtr thePacket(av_packet_alloc());
    if (!thePacket) {
        outError = "out of memory";
        return false;
    }
    theCount = 0;
    SInt64 theClaimed = ClaimedFrameCount(theInput, theNumbering);
    if (theClaimed > 0 && theInput.Seek(theNumbering.TimestampOf(theClaimed - 1))) {
        PacketScan theTail = ScanToEnd(theInput, theNumbering, thePacket.get());
        if (theTail.lastNumber >= 0) theCount = theTail.Count();
        // Only decoding tells where a reordered picture without its own time stands. Seeks in
        // such files (MPEG program streams) may land after the last key frame: step back.
        for (SInt64 theBack = 0; theTail.reordered; theBack = std::max<SInt64>(16, 2 * theBack)) {
            SInt64 theStart = std::max<SInt64>(theClaimed - 1 - theBack, 0);
            if (!theInput.Seek(theNumbering.TimestampOf(theStart))) break;
            SInt64 theDecoded = DecodeToEnd(theInput, theNumbering);
            theCount = std::max(theCount, theDecoded);
            if (theDecoded > 0 || theStart == 0) break;
        }
    }
    if (theCount == 0) {
        if (!ToStart(theInput, theNumbering, outError)) return false;
        theCount = ScanToEnd(theInput, theNumbering, thePacket.get()).Count();
    }
    if (theCount == 0) {
        outError = Quoted(FileNameOf(theInput.Path())) + " holds no video frames";
        return false;
    }
    return ToStart(theInput, theNumbering, outError);
}

} // namespace video
