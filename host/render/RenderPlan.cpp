#include "RenderPlan.h"

#include "FrameSource.h"
#include "HostSession.h"
#include "MovieClips.h"
#include "TransitionRun.h"
#include "OutputFormats.h"
#include "AvSupport.h"
#include "ColourTags.h"
#include "HdrLevels.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

constexpr SInt32 cLargestSide = 8192;
// A movie of stills only: no clip gives a rate or a size, and photos are larger than screens.
constexpr video::FrameRate cStillsRate{30, 1};
constexpr SInt32 cStillsWidth = 1920, cStillsHeight = 1080;

// Only the plug-in's length is asked for, before the clips are opened for the render: any
// length of clip will do.
class LengthOnlyClips : public ClipFrames {
public:
    SInt32 ClipALength() const override { return INT32_MAX / 4; }
    SInt32 ClipBLength() const override { return INT32_MAX / 4; }
    bool DrawFrame(SInt32, GWorldPtr, std::string& outError) override
    {
        outError = "no frames while the render is planned";
        return false;
    }
};

std::string FramesText(SInt32 theCount)
{
    return std::to_string(theCount) + (theCount == 1 ? " frame" : " frames");
}

// "the second clip, 'b.mp4',"
std::string ClipName(size_t theIndex, const std::string& thePath)
{
    static const char* const cOrdinals[] = {"first", "second", "third", "fourth", "fifth",
                                            "sixth", "seventh", "eighth", "ninth", "tenth"};
    const std::string theWhich = theIndex < std::size(cOrdinals) ? std::string("the ") + cOrdinals[theIndex] + " clip"
                                                                 : "clip " + std::to_string(theIndex + 1);
    return theWhich + ", " + video::Quoted(thePath) + ",";
}

// The size a clip shows at: its pixels' shape applied to its width.
void ShownSize(const video::ClipInfo& theInfo, SInt32& outWidth, SInt32& outHeight)
{
    // A wide enough pixel shape leaves no SInt32 width: the largest stands for it, and is refused.
    outWidth = SInt32(std::min<SInt64>((2 * SInt64(theInfo.width) * theInfo.pixelAspectNum + theInfo.pixelAspectDen) /
                                           (2 * SInt64(theInfo.pixelAspectDen)),
                                       INT_MAX));
    outHeight = theInfo.height;
}

// Opens every clip in turn, conformed to the movie's rate (the first moving clip's unless
// given), for its facts.
bool GatherClips(const RenderJob& theJob, const std::function<bool()>& theStopped, RenderPlan& ioPlan,
                 std::vector<video::ClipInfo>& outInfos, std::string& outError)
{
    ioPlan.firstMoving = theJob.clips.size();
    video::FrameRate theRate = theJob.rate;
    for (size_t i = 0; i < theJob.clips.size(); ++i) {
        if (theStopped && theStopped()) {
            outError = "stopped";
            return false;
        }
        std::unique_ptr<video::FrameSource> theClip = OpenMovieClip(theJob.clips[i].path, theRate, outError);
        if (!theClip) return false;
        outInfos.push_back(theClip->Info());
        if (!theClip->Info().still && ioPlan.firstMoving == theJob.clips.size()) {
            ioPlan.firstMoving = i;
            if (theJob.rate.num == 0) theRate = theClip->Info().rate;
        }
    }
    return true;
}

std::string TurnText(int theTurns)
{
    static const char* const cTexts[] = {"not turned", "90° clockwise", "180°", "90° counterclockwise"};
    return cTexts[theTurns & 3];
}

// The movie keeps its moving clips' display matrix when they all have the same and its file
// carries one; every clip is then measured as the movie shows it.
void ChooseTurns(const RenderJob& theJob, std::vector<video::ClipInfo>& ioInfos, RenderPlan& ioPlan)
{
    const size_t theCount = ioInfos.size();
    if (!ioPlan.format || ioPlan.firstMoving == theCount) return; // a player turns them upright
    const int theTurns = ioInfos[ioPlan.firstMoving].ownTurns;
    bool theSame = true, theAnyTurned = false;
    for (const video::ClipInfo& theInfo : ioInfos) {
        if (theInfo.still) continue;
        theSame = theSame && theInfo.ownTurns == theTurns;
        theAnyTurned = theAnyTurned || theInfo.ownTurns != 0;
    }
    if (!theAnyTurned) return;
    if (!theSame) {
        ioPlan.whyUpright = "as the clips are turned differently";
        std::string theList;
        for (size_t i = 0; i < theCount; ++i)
            if (!ioInfos[i].still)
                theList += (theList.empty() ? "clip " : ", clip ") + std::to_string(i + 1) + " " + TurnText(ioInfos[i].ownTurns);
        ioPlan.orientation = "pictures turned upright, " + ioPlan.whyUpright + " (" + theList + ")";
        return;
    }
    if (!video::CarriesDisplayMatrix(*ioPlan.format)) {
        ioPlan.whyUpright = "as " + std::string(ioPlan.format->extension) + " carries no display matrix";
        ioPlan.orientation = "pictures turned upright, " + ioPlan.whyUpright;
        return;
    }
    ioPlan.settings.quarterTurns = theTurns;
    for (video::ClipInfo& theInfo : ioInfos) video::TurnForMovie(theInfo, theTurns);
    const bool theStills = std::any_of(ioInfos.begin(), ioInfos.end(), [](const auto& i) { return i.still; });
    ioPlan.orientation = "pictures kept as stored, shown turned " + TurnText(theTurns) +
                         " by the movie's display matrix" + (theStills ? "; stills turned to match" : "") +
                         (theJob.width > 0 ? "; --size is the shown size" : "");
}

void ChooseSettings(const RenderJob& theJob, const std::vector<video::ClipInfo>& theInfos, RenderPlan& ioPlan)
{
    video::MovieSettings& theSettings = ioPlan.settings;
    const bool theStillsOnly = ioPlan.firstMoving == theInfos.size();
    const video::ClipInfo& theModel = theInfos[theStillsOnly ? 0 : ioPlan.firstMoving];
    theSettings.rate = theJob.rate.num > 0 ? theJob.rate : theStillsOnly ? cStillsRate : theModel.rate;
    if (theJob.width > 0 && theJob.height > 0) {
        // As the movie shows it: stored across when its display matrix turns it a quarter.
        const bool theAcross = theSettings.quarterTurns % 2 != 0;
        theSettings.width = theAcross ? theJob.height : theJob.width;
        theSettings.height = theAcross ? theJob.width : theJob.height;
    } else if (theStillsOnly) {
        theSettings.width = cStillsWidth;
        theSettings.height = cStillsHeight;
    } else {
        ShownSize(theModel, theSettings.width, theSettings.height);
    }
    if (theJob.proxy) {
        theSettings.width = std::max<SInt32>(2, theSettings.width / 2);
        theSettings.height = std::max<SInt32>(2, theSettings.height / 2);
    }
    theSettings.withAudio = std::any_of(theInfos.begin(), theInfos.end(), [](const auto& i) { return i.hasAudio; });
    // One decision for all the movie's colours: the model's, as players read it. A movie of
    // stills is read by its own size.
    const int theHeight = theStillsOnly ? theSettings.height : theModel.quarterTurns % 2 ? theModel.width : theModel.height;
    theSettings.primaries = video::SettledPrimaries(theModel.primaries, theHeight);
    theSettings.transfer = video::SettledTransfer(theModel.transfer, theHeight);
    theSettings.matrix = video::SettledMatrix(theModel.colorSpace, theHeight, false);
    theSettings.chromaLocation = theModel.chromaLocation;
    theSettings.hdr = theModel.hdr;
    theSettings.preset = !theJob.preset.empty() ? theJob.preset : theJob.proxy ? "ultrafast" : "";
    theSettings.crf = theJob.crf;
}

// The movie's encoder and depth follow its model clip's, with a note for each thing of the
// model's the movie cannot keep.
void ChooseEncoding(const RenderJob& theJob, const std::vector<video::ClipInfo>& theInfos, RenderPlan& ioPlan)
{
    if (!ioPlan.format) return;
    video::MovieSettings& theSettings = ioPlan.settings;
    const bool theStillsOnly = ioPlan.firstMoving == theInfos.size();
    const size_t theIndex = theStillsOnly ? 0 : ioPlan.firstMoving;
    const video::ClipInfo& theModel = theInfos[theIndex];
    const video::VideoEncoding theEncoding =
        video::ChooseVideoEncoding(*ioPlan.format, theJob.codec, theModel.codec, theModel.pixelFormat);
    theSettings.videoCodec = theEncoding.encoder;
    theSettings.pixelFormat = theEncoding.pixelFormat;
    // Deep RGB (16-bit PNG) is made from the model's own format, which the output converts.
    const AVPixFmtDescriptor* theMovieLayout = av_pix_fmt_desc_get(AVPixelFormat(theEncoding.pixelFormat));
    const bool theRgb = theMovieLayout && (theMovieLayout->flags & AV_PIX_FMT_FLAG_RGB);
    ioPlan.composeFormat = theRgb ? theModel.pixelFormat : theEncoding.pixelFormat;
    const AVPixFmtDescriptor* theLayout = av_pix_fmt_desc_get(AVPixelFormat(ioPlan.composeFormat));
    ioPlan.deepTransitions = theMovieLayout && theMovieLayout->comp[0].depth > 8 && theLayout &&
                             (theLayout->flags & AV_PIX_FMT_FLAG_PLANAR) && !(theLayout->flags & AV_PIX_FMT_FLAG_RGB) &&
                             theLayout->comp[0].depth > 8 && theModel.bitDepth > 8;
    const std::string theName = video::Quoted(theJob.clips[theIndex].path);
    if (!theEncoding.loss.empty())
        std::fprintf(stderr, "glintweave: note: %s %s: the movie keeps what it can\n", theName.c_str(), theEncoding.loss.c_str());
    if (!theModel.hdrNote.empty())
        std::fprintf(stderr, "glintweave: note: %s %s: the movie leaves that out\n", theName.c_str(), theModel.hdrNote.c_str());
    if (theModel.dolbyVisionBase >= 0) {
        const int theBase = theModel.dolbyVisionBase;
        const char* theLayer = theBase == 1 ? "its HDR10 base layer" : theBase == 2 ? "its SDR base layer"
                               : theBase == 4 ? "its HLG base layer" : "its base layer alone";
        std::fprintf(stderr, "glintweave: note: %s is Dolby Vision: the movie carries %s, without Dolby Vision's own data\n",
                     theName.c_str(), theLayer);
    }
}

// Clips of another dynamic range or gamut than the movie (a player: SDR) are converted by the
// colour library, each with a note.
void ChooseShownColours(const RenderJob& theJob, const std::vector<video::ClipInfo>& theInfos, RenderPlan& ioPlan)
{
    const video::MovieSettings& theSettings = ioPlan.settings;
    ioPlan.shownColours = ioPlan.format ? video::PictureColours{theSettings.primaries, theSettings.transfer, theSettings.matrix}
                                        : video::cDisplayColours;
    const AVPixFmtDescriptor* theLayout = av_pix_fmt_desc_get(AVPixelFormat(theSettings.pixelFormat));
    const bool theYuv = theLayout && !(theLayout->flags & AV_PIX_FMT_FLAG_RGB) && theLayout->nb_components >= 3;
    const bool theHdr = std::string(video::DynamicRangeName(ioPlan.shownColours.transfer)) != "SDR";
    ioPlan.shownFormat = theYuv ? theSettings.pixelFormat : theHdr ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
    ioPlan.colourConversions.assign(theInfos.size(), "");
    for (size_t i = 0; i < theInfos.size(); ++i) {
        const video::PictureColours theOwn = video::ClipColours(theInfos[i]);
        if (theInfos[i].colorSpace == AVCOL_SPC_RGB || !video::NeedsColourConversion(theOwn, ioPlan.shownColours)) continue;
        ioPlan.colourConversions[i] = video::DescribeColourConversion(theOwn, ioPlan.shownColours);
        if (ioPlan.format)
            std::fprintf(stderr, "glintweave: note: %s is converted to the movie's colours by zscale: %s\n",
                         video::Quoted(theJob.clips[i].path).c_str(), ioPlan.colourConversions[i].c_str());
    }
}

std::string SizeText(SInt32 theWidth, SInt32 theHeight)
{
    return std::to_string(theWidth) + "x" + std::to_string(theHeight);
}

// 4:2:0 movies take only even sizes: an odd --size is refused, and an odd clip's size is
// rounded down, with a note.
bool CheckEvenSize(const RenderJob& theJob, const RenderPlan& thePlan, const std::vector<video::ClipInfo>& theInfos,
                   std::string& outError)
{
    const video::OutputFormat* theFormat = thePlan.format;
    if (!theFormat || !video::NeedsEvenSize(*theFormat)) return true;
    const std::string theKind = theFormat->extension;
    if (theJob.width > 0) {
        if (theJob.width % 2 == 0 && theJob.height % 2 == 0) return true;
        outError = "--size " + SizeText(theJob.width, theJob.height) + ": " + theKind +
                   " takes only an even width and height, such as " +
                   SizeText(theJob.width & ~1, theJob.height & ~1) + " or " +
                   SizeText((theJob.width + 1) & ~1, (theJob.height + 1) & ~1);
        return false;
    }
    if (thePlan.firstMoving == theInfos.size()) return true; // stills are fitted at even sizes
    const video::ClipInfo& theModel = theInfos[thePlan.firstMoving];
    if (theModel.width % 2 != 0 || theModel.height % 2 != 0) {
        std::fprintf(stderr, "glintweave: note: %s is %s; %s takes only even sizes, so the movie is %s\n",
                     video::Quoted(theJob.clips[thePlan.firstMoving].path).c_str(),
                     SizeText(theModel.width, theModel.height).c_str(), theKind.c_str(),
                     SizeText(theModel.width & ~1, theModel.height & ~1).c_str());
    }
    return true;
}

bool AskTransitionLength(HYPluginMainProc theMain, const RenderJob& theJob, RenderPlan& ioPlan, std::string& outError)
{
    LengthOnlyClips theClips;
    HostSession theSession(theMain, theClips);
    TransitionPlan thePlan{theJob.which, theJob.speed, SInt16(ioPlan.settings.width), SInt16(ioPlan.settings.height),
                           theJob.proxy};
    if (theJob.frames > 0) thePlan.frames = theJob.frames;
    else if (theJob.seconds > 0.0) thePlan.frames = std::max<SInt32>(1, SecondsToFrames(theJob.seconds, ioPlan.settings.rate));
    TransitionLayout theLayout;
    if (!AskTransitionLayout(theSession, thePlan, theLayout, outError)) return false;
    ioPlan.transitionFrames = theLayout.frameCount;
    return true;
}

// "1.5", "62.5": a time as --at and --in take it.
std::string TimeText(double theSeconds)
{
    char theText[32];
    std::snprintf(theText, sizeof theText, "%g", theSeconds);
    return theText;
}

// Hundredths of a second, rounded down, of theFrames frames of theRate.
double FloorHundredths(SInt64 theFrames, video::FrameRate theRate)
{
    return double(av_rescale_rnd(theFrames, SInt64(theRate.den) * 100, theRate.num, AV_ROUND_DOWN)) / 100.0;
}

// The first frame of theRate shown at or after theMicroseconds: frame n is shown from n / rate on.
SInt32 FrameAtOrAfter(SInt64 theMicroseconds, video::FrameRate theRate)
{
    const SInt64 theFrame = av_rescale_rnd(theMicroseconds, theRate.num, SInt64(theRate.den) * 1000000, AV_ROUND_UP);
    return SInt32(std::min<SInt64>(theFrame, INT32_MAX));
}

// Each clip's --in and --out in its frames. A still has no frames of its own in time to trim,
// and the stretch between an --in and an --out must hold a frame.
bool TrimClips(const RenderJob& theJob, RenderPlan& ioPlan, std::string& outError)
{
    const video::FrameRate theRate = ioPlan.settings.rate;
    for (size_t i = 0; i < theJob.clips.size(); ++i) {
        const TimelineClip& theClip = theJob.clips[i];
        const SInt32 theLength = ioPlan.lengths[i];
        FrameStretch theTrim{0, theLength};
        if (theClip.Trimmed() && ioPlan.stills[i]) {
            outError = ClipName(i, theClip.path) +
                       " is a still picture: --in and --out trim moving clips only; give --still-duration for how "
                       "long stills show";
            return false;
        }
        if (theClip.inTime >= 0) theTrim.first = FrameAtOrAfter(theClip.inTime, theRate);
        if (theClip.outTime >= 0) theTrim.end = std::min(theLength, FrameAtOrAfter(theClip.outTime, theRate));
        const std::string theIn = "--in " + TimeText(double(theClip.inTime) / 1e6);
        if (theTrim.first >= theLength) {
            outError = theIn + " is past the last frame of " + ClipName(i, theClip.path) + " which lasts " +
                       TimeText(FloorHundredths(theLength, theRate)) + " s: give --in " +
                       TimeText(FloorHundredths(theLength - 1, theRate)) + " or less";
            return false;
        }
        if (theTrim.end <= theTrim.first) {
            const std::string theOut = "--out " + TimeText(double(theClip.outTime) / 1e6);
            outError = ClipName(i, theClip.path) + " shows no frame from " +
                       (theClip.inTime >= 0 ? theIn : "its start") + " to before " + theOut + ": give an --out after " +
                       TimeText(double(theTrim.first) * theRate.den / theRate.num);
            return false;
        }
        ioPlan.trims.push_back(theTrim);
    }
    return true;
}

// --at narrows the first clip's trim so that the transition starts at the given time.
bool PlaceTransition(const RenderJob& theJob, RenderPlan& ioPlan, std::string& outError)
{
    const FrameStretch theTrim = ioPlan.trims[0];
    const SInt32 theLength = theTrim.Count(), theCount = ioPlan.transitionFrames;
    ioPlan.firstOfA = theTrim.first;
    ioPlan.endOfA = theTrim.end;
    if (theJob.at < 0.0) return true;
    const size_t theSingle = theJob.which == 3 ? 2 : 1;
    if (theJob.clips.size() != theSingle) {
        outError = "--at places a single transition in the first clip: give it with " +
                   std::string(theJob.which == 3 ? "two clips for cross" : "one clip for out and in") + ", not " +
                   std::to_string(theJob.clips.size());
        return false;
    }
    const SInt32 theStart = SecondsToFrames(theJob.at, ioPlan.settings.rate);
    if (theStart + theCount > theLength) {
        char theText[160];
        std::snprintf(theText, sizeof theText,
                      "--at %.3g: the first clip has %d frames%s; a transition of %d frames from frame %d runs past "
                      "its end",
                      theJob.at, int(theLength), theJob.clips[0].Trimmed() ? " as trimmed" : "", int(theCount),
                      int(theStart));
        outError = theText;
        return false;
    }
    if (theJob.which == 2) ioPlan.firstOfA = theTrim.first + theStart;
    else ioPlan.endOfA = theTrim.first + theStart + theCount;
    return true;
}

// What to give instead so that a clip too short holds its transitions: a longer still, or a
// transition of theFitting frames at most.
std::string WayOut(const RenderJob& theJob, video::FrameRate theRate, bool theStill, SInt32 theNeeded, SInt32 theFitting)
{
    char theText[96];
    const double theFrameSeconds = double(theRate.den) / theRate.num;
    if (theStill) {
        std::snprintf(theText, sizeof theText, ": give --still-duration %g or more", std::ceil(theNeeded * theFrameSeconds * 100) / 100);
    } else if (theFitting < 1) {
        return "";
    } else if (theJob.frames > 0) {
        std::snprintf(theText, sizeof theText, ": give --frames %d or fewer", int(theFitting));
    } else {
        // Rounded down, so that the time gives no more frames than fit.
        std::snprintf(theText, sizeof theText, ": give --duration %g or less", std::floor(theFitting * theFrameSeconds * 100) / 100);
    }
    return theText;
}

// Every clip holds the transitions at its ends: a Cross takes from both clips of each cut, an
// In from the first clip's head, an Out from the last clip's tail.
bool CheckLengths(const RenderJob& theJob, const RenderPlan& thePlan, std::string& outError)
{
    const size_t theCount = theJob.clips.size();
    for (size_t i = 0; i < theCount; ++i) {
        int theEnds = 0;
        if (theJob.which == 3) theEnds = (i > 0) + (i + 1 < theCount);
        else if (theJob.which == 2) theEnds = i == 0;
        else theEnds = i + 1 == theCount;
        const SInt32 theNeeded = theEnds * thePlan.transitionFrames;
        if (thePlan.lengths[i] >= theNeeded) continue;
        outError = ClipName(i, theJob.clips[i].path) + " is " + FramesText(thePlan.lengths[i]) + " long" +
                   (theJob.clips[i].Trimmed() ? " as trimmed" : "");
        if (thePlan.stills[i]) {
            char theText[64];
            std::snprintf(theText, sizeof theText, " (a still of %g s)", theJob.stillSeconds);
            outError += theText;
        }
        outError += theEnds == 2 ? "; the transitions at both of its ends need " + FramesText(theNeeded)
                                 : "; the transition needs " + FramesText(theNeeded);
        outError += WayOut(theJob, thePlan.settings.rate, thePlan.stills[i], theNeeded, thePlan.lengths[i] / theEnds);
        return false;
    }
    return true;
}

} // namespace

SInt32 SecondsToFrames(double theSeconds, video::FrameRate theRate)
{
    return SInt32(std::min(std::llround(theSeconds * theRate.num / theRate.den), (long long)(INT32_MAX / 2)));
}

bool PlanRender(HYPluginMainProc theMain, const RenderJob& theJob, RenderPlan& outPlan, std::string& outError,
                const std::function<bool()>& theStopped)
{
    outPlan = RenderPlan{};
    if (theJob.clips.empty() || (theJob.which == 3 && theJob.clips.size() < 2)) {
        outError = theJob.which == 3 ? "a Cross needs two clips or more" : "no clip to render";
        return false;
    }
    std::vector<video::ClipInfo> theInfos;
    if (!GatherClips(theJob, theStopped, outPlan, theInfos, outError)) return false;
    std::string theIgnored; // a faulty name was refused before any clip was opened
    if (!theJob.output.empty()) outPlan.format = video::OutputFormatFor(theJob.output, theIgnored);
    ChooseTurns(theJob, theInfos, outPlan);
    ChooseSettings(theJob, theInfos, outPlan);
    ChooseEncoding(theJob, theInfos, outPlan);
    ChooseShownColours(theJob, theInfos, outPlan);
    if (!CheckEvenSize(theJob, outPlan, theInfos, outError)) return false;
    if (outPlan.settings.width > cLargestSide || outPlan.settings.height > cLargestSide) {
        outError = "frames larger than " + std::to_string(cLargestSide) + " pixels a side are not supported";
        return false;
    }
    outPlan.stillFrames = std::max<SInt32>(1, SecondsToFrames(theJob.stillSeconds, outPlan.settings.rate));
    for (const video::ClipInfo& theInfo : theInfos) {
        outPlan.stills.push_back(theInfo.still);
        outPlan.lengths.push_back(theInfo.still ? outPlan.stillFrames : theInfo.frameCount);
    }
    if (!TrimClips(theJob, outPlan, outError)) return false;
    if (!AskTransitionLength(theMain, theJob, outPlan, outError)) return false;
    if (!PlaceTransition(theJob, outPlan, outError)) return false;
    std::vector<SInt32> theUsed;
    for (const FrameStretch& theTrim : outPlan.trims) theUsed.push_back(theTrim.Count());
    theUsed[0] = outPlan.endOfA - outPlan.firstOfA;
    RenderPlan theChecked = outPlan;
    theChecked.lengths = theUsed;
    if (!CheckLengths(theJob, theChecked, outError)) return false;
    outPlan.infos = std::move(theInfos);
    SInt64 theTotal = 0;
    for (SInt32 theLength : theUsed) theTotal += theLength;
    if (theJob.which == 3) theTotal -= SInt64(theUsed.size() - 1) * outPlan.transitionFrames;
    if (theJob.which == 1) theTotal += 1;
    if (theTotal > INT32_MAX / 2) {
        outError = "the movie would be too long";
        return false;
    }
    outPlan.totalFrames = SInt32(theTotal);
    return true;
}
