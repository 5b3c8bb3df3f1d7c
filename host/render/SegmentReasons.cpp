/*
 * Builds the one-line reasons, for people, why pictures or sound are encoded rather than copied
 * and why frames are drawn rather than passed on as decoded. Each reason is empty when nothing
 * stands in the way, so callers test for emptiness. Checks run in a fixed order and only the first
 * that applies is reported. WhyClipNotCopied asks WhyMovieNotCopied before looking at the clip's
 * own facts, and WhyClipDrawn falls through to WhyClipReshaped and WhyClipConverted. All of them
 * read the plan's settings, format and per-clip infos, so PlanRender must have filled those first.
 */
#include "SegmentReasons.h"

#include "ClipCopy.h"
#include "AvSupport.h"
#include "FrameScaler.h"
#include "OutputFormats.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstdio>

namespace {

std::string ClipText(size_t theIndex)
{
    // Clips are numbered from 1 for people, so index 0 reads "clip 1".
    return "clip " + std::to_string(theIndex + 1);
}

std::string SizeText(SInt32 theWidth, SInt32 theHeight)
{
    return std::to_string(theWidth) + "x" + std::to_string(theHeight);
}

std::string RateText(video::FrameRate theRate)
{
    char theText[32];
    // A whole rate prints bare ("25"); any other prints to three decimals, so 30000/1001 gives
    // "29.970".
    if (theRate.den == 1) std::snprintf(theText, sizeof theText, "%d", int(theRate.num));
    else std::snprintf(theText, sizeof theText, "%.3f", double(theRate.num) / theRate.den);
    return theText;
}

SInt32 ShownWidth(const video::ClipInfo& theInfo)
{
    // Stored width scaled by the pixel aspect and rounded to nearest by adding half the
    // denominator: 720 wide at 64/45 gives (92160 + 45) / 90 = 1024.
    return SInt32((2 * SInt64(theInfo.width) * theInfo.pixelAspectNum + theInfo.pixelAspectDen) /
                  (2 * SInt64(theInfo.pixelAspectDen)));
}

// As FrameSource fits a picture: a shape within 1 % of the frame's fills it.
bool FillsFrame(const video::ClipInfo& theInfo, SInt32 theWidth, SInt32 theHeight)
{
    // Shown shape kept as a cross-multiplied width and height, so the comparison needs no
    // division.
    const SInt64 theShownWidth = SInt64(theInfo.width) * theInfo.pixelAspectNum;
    const SInt64 theShownHeight = SInt64(theInfo.height) * theInfo.pixelAspectDen;
    // An unknown aspect or size counts as filling, so it is never reported as fitted.
    if (theShownWidth <= 0 || theShownHeight <= 0) return true;
    SInt64 theFitWidth = theWidth, theFitHeight = theHeight;
    // A shape wider than the frame fits by width and loses height; otherwise it fits by height.
    // Either way the result is rounded to nearest.
    if (theShownWidth * theHeight > theShownHeight * theWidth)
        theFitHeight = (2 * theWidth * theShownHeight + theShownWidth) / (2 * theShownWidth);
    else
        theFitWidth = (2 * theHeight * theShownWidth + theShownHeight) / (2 * theShownHeight);
    // Both gaps must stay under 1 %. A square-pixel 1440x1080 clip in 1920x1080 fits at width
    // 1440, and 480 * 100 is not under 1920, so it is fitted on black.
    return (theWidth - theFitWidth) * 100 < theWidth && (theHeight - theFitHeight) * 100 < theHeight;
}

const char* MatrixName(int theSpace)
{
    const char* theName = av_color_space_name(AVColorSpace(theSpace));
    // av_color_space_name gives null for a value it does not know, and "unknown" keeps the message
    // whole.
    return theName ? theName : "unknown";
}

// What the movie's encoder is given: the plan's choice, else the format's own.
int MoviePixelFormat(const RenderPlan& thePlan)
{
    // A negative pixelFormat means the plan made no choice; thePlan.format is then dereferenced,
    // so it must be set.
    return thePlan.settings.pixelFormat >= 0 ? thePlan.settings.pixelFormat : thePlan.format->pixelFormat;
}

} // namespace

std::string WhyMovieNotCopied(const RenderJob& theJob, const RenderPlan& thePlan)
{
    const video::OutputFormat* theFormat = thePlan.format;
    const std::string theKind = theFormat ? theFormat->extension : "";
    // Only .mp4, .mov and .mkv outputs take copied pictures; a plan with no format (play) gets its
    // own wording.
    if (theKind != ".mp4" && theKind != ".mov" && theKind != ".mkv")
        return theKind.empty() ? "only a movie file takes copied pictures"
                               : "the output is " + theKind + ", which takes no copied pictures";
    // Job options that touch every frame are checked before the container is asked.
    if (theJob.reencode) return "--reencode: every frame is encoded";
    if (theJob.proxy) return "--proxy: every frame is made smaller";
    if (theJob.width > 0) return "--size " + SizeText(theJob.width, theJob.height) + ": every frame is scaled";
    std::string theWhyNot;
    // MovieTakesCopies fills theWhyNot, and that text follows "the output ".
    if (!video::MovieTakesCopies(theJob.output, theWhyNot)) return "the output " + theWhyNot;
    // Only the format's own encoder's pictures sit beside copied ones.
    const std::string& theEncoder = thePlan.settings.videoCodec;
    // An encoder other than the format's own is named for people (libx265 as HEVC, ffv1 as FFV1),
    // or else by its codec name.
    if (!theEncoder.empty() && theEncoder != theFormat->videoCodec)
        return "the movie is " + std::string(theEncoder == "libx265" ? "HEVC" : theEncoder == "ffv1" ? "FFV1" : theEncoder.c_str()) +
               ", whose pictures are all encoded";
    // The lossless check applies to .mp4 only; .mov and .mkv pass here.
    if (theKind == ".mp4") return WhyLosslessNotCopied(theJob);
    return "";
}

std::string WhyLosslessNotCopied(const RenderJob& theJob)
{
    // x264's lossless pictures are High 4:4:4 Predictive, which the clips' pictures are not: one
    // track would mix two profiles that many players do not decode together.
    if (theJob.crf != 0) return "";
    return "--crf 0: lossless pictures cannot sit beside copied ones, so every frame is encoded";
}

std::string WhyClipNotCopied(const RenderJob& theJob, const RenderPlan& thePlan, size_t theIndex)
{
    // A clip's own reason appears only when the whole movie could take copies.
    const std::string theMovieWide = WhyMovieNotCopied(theJob, thePlan);
    if (!theMovieWide.empty()) return theMovieWide;
    const video::ClipInfo& theInfo = thePlan.infos[theIndex];
    const video::MovieSettings& theMovie = thePlan.settings;
    if (theInfo.still) return ClipText(theIndex) + " is a still picture";
    // whyUpright is appended after a comma only when the plan gives one.
    if (theInfo.quarterTurns != 0)
        return ClipText(theIndex) + " is turned upright" + (thePlan.whyUpright.empty() ? "" : ", " + thePlan.whyUpright);
    // Size is compared by shown width, so an anamorphic clip whose shown size is the movie's
    // passes this check.
    const SInt32 theWidth = ShownWidth(theInfo);
    if (theWidth != theMovie.width || theInfo.height != theMovie.height)
        return ClipText(theIndex) + " is " + SizeText(theWidth, theInfo.height) + ", the movie " +
               SizeText(theMovie.width, theMovie.height);
    if (theInfo.rateVaries)
        return ClipText(theIndex) + " varies its frame rate (" + RateText(theInfo.ownRate) + " fps on average)";
    // Rates are compared by cross-multiplying in 64 bits, so 30000/1001 and 60000/2002 count as
    // equal.
    if (SInt64(theInfo.ownRate.num) * theMovie.rate.den != SInt64(theMovie.rate.num) * theInfo.ownRate.den)
        return ClipText(theIndex) + " runs at " + RateText(theInfo.ownRate) + " fps, the movie at " +
               RateText(theMovie.rate);
    return "";
}

std::string WhyClipFailsExamination(size_t theIndex, const std::string& theWhyNot)
{
    return ClipText(theIndex) + " " + theWhyNot;
}

std::string WhyClipChanged(size_t theIndex, const std::string& theWhyConverted)
{
    return ClipText(theIndex) + " is changed on its way: " + theWhyConverted;
}

std::string WhyClipCopied()
{
    return "no transition touches them, and they lie between clean splits";
}

std::string WhyCopyStartsLater(size_t theIndex, SInt32 theStart, SInt32 theFrameCount)
{
    // A start at or past the frame count means no clean split remains.
    if (theStart >= theFrameCount) return ClipText(theIndex) + " has no clean split to start a copy from here on";
    return "a copy starts on a clean split; " + ClipText(theIndex) + "'s next is frame " + std::to_string(theStart);
}

std::string WhyCopyEndsEarlier(size_t theIndex, SInt32 theEnd, bool theTransitionAfter)
{
    // The phrase names what the copy stops before: the transition when one follows, else the
    // clip's --out.
    return "a copy ends on a clean split; " + ClipText(theIndex) + "'s last before " +
           (theTransitionAfter ? "the transition" : "its --out") + " is frame " + std::to_string(theEnd);
}

namespace {

// Why the clip's pictures are reshaped on their way (a still, turned, fitted, of other pixels
// than the movie's), which only drawing does; empty when they keep their shape.
std::string WhyClipReshaped(const RenderPlan& thePlan, size_t theIndex)
{
    const video::OutputFormat* theFormat = thePlan.format;
    // With no format there is no layout, and the movie then counts as not RGB.
    const AVPixFmtDescriptor* theLayout = theFormat ? av_pix_fmt_desc_get(AVPixelFormat(MoviePixelFormat(thePlan))) : nullptr;
    const bool theRgb = theLayout && (theLayout->flags & AV_PIX_FMT_FLAG_RGB);
    const video::ClipInfo& theInfo = thePlan.infos[theIndex];
    const video::MovieSettings& theMovie = thePlan.settings;
    if (theInfo.still) return "a still is drawn once for all its frames";
    if (theInfo.quarterTurns != 0) return "turned upright";
    if (!FillsFrame(theInfo, theMovie.width, theMovie.height)) return "fitted on black";
    // An RGB movie reshapes a clip that is not RGB, and a YUV movie reshapes an RGB clip.
    if (theRgb) return theInfo.colorSpace == AVCOL_SPC_RGB ? "" : "its pictures are not RGB";
    if (theInfo.colorSpace == AVCOL_SPC_RGB) return "its pictures are not YUV";
    return "";
}

// The colour library's conversion of the clip's dynamic range or gamut, for people.
std::string ColourLibraryConversion(const RenderPlan& thePlan, size_t theIndex)
{
    // colourConversions may be shorter than the clip list; a missing or empty entry means no
    // conversion.
    if (theIndex >= thePlan.colourConversions.size() || thePlan.colourConversions[theIndex].empty()) return "";
    return "its colours are converted by zscale, " + thePlan.colourConversions[theIndex];
}

} // namespace

std::string WhyClipDrawn(const RenderPlan& thePlan, size_t theIndex)
{
    const video::OutputFormat* theFormat = thePlan.format;
    if (!theFormat) return "the player shows drawn frames";
    const AVPixFmtDescriptor* theLayout = av_pix_fmt_desc_get(AVPixelFormat(MoviePixelFormat(thePlan)));
    // Deep RGB movies (components over 8 bits) draw only clips that are still, turned, fitted or
    // already RGB.
    if (theLayout && (theLayout->flags & AV_PIX_FMT_FLAG_RGB) && theLayout->comp[0].depth > 8) {
        // 16-bit RGB is converted from the decoded picture, which keeps a deep clip's levels.
        const video::ClipInfo& theInfo = thePlan.infos[theIndex];
        if (theInfo.still) return "a still is drawn once for all its frames";
        if (theInfo.quarterTurns != 0) return "turned upright";
        if (!FillsFrame(theInfo, thePlan.settings.width, thePlan.settings.height)) return "fitted on black";
        return theInfo.colorSpace == AVCOL_SPC_RGB ? "its pictures are RGB" : "";
    }
    // Any other RGB movie, or an unknown pixel format, draws every clip.
    if (!theLayout || (theLayout->flags & AV_PIX_FMT_FLAG_RGB)) return std::string(theFormat->extension) + " is encoded from RGB";
    // The colour library hands over pictures in the movie's colours: they need no drawing.
    if (!ColourLibraryConversion(thePlan, theIndex).empty()) return WhyClipReshaped(thePlan, theIndex);
    return WhyClipConverted(thePlan, theIndex);
}

std::string WhyClipConverted(const RenderPlan& thePlan, size_t theIndex)
{
    // Reshaping outranks any colour reason.
    const std::string theReshaped = WhyClipReshaped(thePlan, theIndex);
    if (!theReshaped.empty()) return theReshaped;
    const video::ClipInfo& theInfo = thePlan.infos[theIndex];
    const video::MovieSettings& theMovie = thePlan.settings;
    const std::string theLibrary = ColourLibraryConversion(thePlan, theIndex);
    if (!theLibrary.empty()) return theLibrary;
    // An RGB clip has no YUV matrix to compare.
    if (theInfo.colorSpace == AVCOL_SPC_RGB) return "";
    // The movie's matrix is settled against its height rounded down to even, and a clip on another
    // matrix is converted to it.
    const int theMovieSpace = video::SettledMatrix(theMovie.matrix, theMovie.height & ~1, false);
    if (theInfo.colorSpace != theMovieSpace)
        return std::string("its colours are converted from ") + MatrixName(theInfo.colorSpace) + " to " +
               MatrixName(theMovieSpace);
    // Even on the movie's matrix, full-range levels still differ from the movie's and are
    // converted.
    if (theInfo.fullRange) return "its full-range levels are converted";
    return "";
}

std::string WhySoundNotCopied(const RenderJob& theJob, const RenderPlan& thePlan)
{
    const video::OutputFormat* theFormat = thePlan.format;
    // No format (play) or a format with no audio codec carries no sound.
    if (!theFormat || !theFormat->audioCodec) return "the output carries no sound";
    if (std::string(theFormat->audioCodec) != "aac")
        return std::string(theFormat->extension) + " carries " + theFormat->audioCodec + " sound, which takes no copied AAC";
    if (theJob.reencode) return "--reencode: all of it is encoded";
    const video::FrameRate theRate = thePlan.settings.rate;
    // Samples per frame are cAudioSampleRate * den / num and must come out whole. At 48000 samples
    // a second, 25 fps gives 1920 a frame, while 30000/1001 gives 1601.6.
    if ((SInt64(video::cAudioSampleRate) * theRate.den) % theRate.num != 0)
        return "at " + RateText(theRate) + " fps a frame holds no whole number of samples, so a clip's sound does not "
               "keep one place on the track";
    return "";
}

std::string WhyClipSoundNotCopied(size_t theIndex, const std::string& theWhyNot)
{
    return ClipText(theIndex) + "'s sound " + theWhyNot;
}

std::string WhySoundCopied()
{
    return "nothing changes it, and it is AAC-LC at 48 kHz in stereo, as the movie's";
}

std::string WhyTransitionSoundEncoded(SInt32 theWhich, size_t theClip, size_t theClipB)
{
    // theWhich 3 is the Cross over two clips, 2 the In, and any other value the Out.
    if (theWhich == 3)
        return "the Cross mixes " + ClipText(theClip) + " and " + ClipText(theClipB) + " at the plug-in's levels";
    return std::string("the ") + (theWhich == 2 ? "In" : "Out") + " fades " + ClipText(theClip) + " at the plug-in's levels";
}

std::string WhyJoinSoundEncoded()
{
    return "whole AAC frames from a copied stretch's edge, so that the joins overlap sound both sides code";
}
