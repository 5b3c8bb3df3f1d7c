/*
 * Turns pictures tagged with one set of colours into another by running them through an FFmpeg
 * filter graph (a buffer source, a zscale chain, a buffer sink), and settles, compares and
 * describes clips' colours for that. Convert calls Build on every picture; Build keeps the graph
 * while the picture's format, size and range stay those it was built for, and rebuilds it
 * otherwise. Convert then pushes one reference to the picture, retagged with mFrom, pulls one
 * picture out and tags it with mTo. mFrom, mTo and mFormat are fixed at construction, so only the
 * picture's shape can change the graph.
 */
#include "ColourConverter.h"

#include "ColourTags.h"
#include "HdrLevels.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace video {

namespace {

// zscale's names for the tags.
const char* ZimgTransfer(int theTransfer)
{
    // Several SDR curves share zscale's "601" name, and any tag not listed here, including BT.709
    // itself, goes as "709".
    switch (theTransfer) {
    case AVCOL_TRC_SMPTE170M:
    case AVCOL_TRC_GAMMA22:
    case AVCOL_TRC_GAMMA28:
    case AVCOL_TRC_SMPTE240M:
        return "601";
    case AVCOL_TRC_BT2020_10:
        return "2020_10";
    case AVCOL_TRC_BT2020_12:
        return "2020_12";
    case AVCOL_TRC_SMPTE2084:
        return "smpte2084";
    case AVCOL_TRC_ARIB_STD_B67:
        return "arib-std-b67";
    case AVCOL_TRC_IEC61966_2_1:
        return "iec61966-2-1";
    case AVCOL_TRC_LINEAR:
        return "linear";
    default:
        return "709";
    }
}

const char* ZimgPrimaries(int thePrimaries)
{
    // Primaries not listed here, including BT.709 and untagged values, go as "709".
    switch (thePrimaries) {
    case AVCOL_PRI_SMPTE170M:
        return "170m";
    case AVCOL_PRI_BT470BG:
        return "bt470bg";
    case AVCOL_PRI_BT470M:
        return "bt470m";
    case AVCOL_PRI_SMPTE240M:
        return "240m";
    case AVCOL_PRI_FILM:
        return "film";
    case AVCOL_PRI_BT2020:
        return "2020";
    case AVCOL_PRI_SMPTE431:
        return "smpte431";
    case AVCOL_PRI_SMPTE432:
        return "smpte432";
    case AVCOL_PRI_JEDEC_P22:
        return "jedec-p22";
    default:
        return "709";
    }
}

const char* ZimgMatrix(int theMatrix)
{
    switch (theMatrix) {
    case AVCOL_SPC_BT470BG:
        return "470bg";
    case AVCOL_SPC_SMPTE170M:
        return "170m";
    case AVCOL_SPC_BT2020_NCL:
        return "2020_ncl";
    case AVCOL_SPC_BT2020_CL:
        return "2020_cl";
    default:
        return "709";
    }
}

// Only PQ and HLG count as HDR; every other transfer, linear included, is treated as SDR.
bool IsHdr(int theTransfer)
{
    return theTransfer == AVCOL_TRC_SMPTE2084 || theTransfer == AVCOL_TRC_ARIB_STD_B67;
}

// Any primaries other than BT.2020 are named BT.709 here, as they are in NeedsColourConversion.
std::string GamutName(int thePrimaries)
{
    return thePrimaries == AVCOL_PRI_BT2020 ? "BT.2020" : "BT.709";
}

} // namespace

PictureColours ClipColours(const ClipInfo& theInfo)
{
    // Width and height are as drawn, so an odd number of quarter turns swaps them back. A portrait
    // movie drawn 1080x1920 with quarterTurns 1 is stored 1920x1080, so its untagged tags are
    // settled by its 1080 lines, giving BT.709.
    const int theStoredHeight = theInfo.quarterTurns % 2 ? theInfo.width : theInfo.height;
    return PictureColours{SettledPrimaries(theInfo.primaries, theStoredHeight),
                          SettledTransfer(theInfo.transfer, theStoredHeight),
                          SettledMatrix(theInfo.colorSpace, theStoredHeight, false)};
}

bool NeedsColourConversion(const PictureColours& theFrom, const PictureColours& theTo)
{
    // Only the dynamic range name and whether the gamut is BT.2020 decide this: SMPTE 170M
    // pictures going into a BT.709 movie compare equal and are left to the scaler.
    return std::strcmp(DynamicRangeName(theFrom.transfer), DynamicRangeName(theTo.transfer)) != 0 ||
           (theFrom.primaries == AVCOL_PRI_BT2020) != (theTo.primaries == AVCOL_PRI_BT2020);
}

std::string DescribeColourConversion(const PictureColours& theFrom, const PictureColours& theTo)
{
    // "tone mapped" is added only going from PQ or HLG to a transfer that is neither.
    return std::string(DynamicRangeName(theFrom.transfer)) + " " + GamutName(theFrom.primaries) + " to " +
           DynamicRangeName(theTo.transfer) + " " + GamutName(theTo.primaries) +
           (IsHdr(theFrom.transfer) && !IsHdr(theTo.transfer) ? ", tone mapped" : "");
}

bool ColourConverter::Build(const AVFrame* thePicture, std::string& outError)
{
    // Full range is read from the frame's range tag alone.
    const bool theFullRange = thePicture->color_range == AVCOL_RANGE_JPEG;
    // The cache key is the picture's format, size and range; nothing else about the picture
    // changes the graph.
    if (mGraph && thePicture->format == mBuiltFormat && thePicture->width == mBuiltWidth &&
        thePicture->height == mBuiltHeight && theFullRange == mBuiltFullRange)
        return true;
    mGraph.reset(avfilter_graph_alloc());
    if (!mGraph) {
        outError = "out of memory";
        return false;
    }
    mGraph->nb_threads = CodecThreadCount();
    // The pixel format goes as its number, which the buffer filter takes as well as a name.
    const std::string theArguments = "video_size=" + std::to_string(thePicture->width) + "x" +
                                     std::to_string(thePicture->height) + ":pix_fmt=" + std::to_string(thePicture->format) +
                                     ":time_base=1/25:pixel_aspect=1/1";
    int theResult = avfilter_graph_create_filter(&mSource, avfilter_get_by_name("buffer"), "in", theArguments.c_str(),
                                                 nullptr, mGraph.get());
    // Each step runs only while theResult is still non-negative, so every failure reaches the
    // single error path after configuring.
    if (theResult >= 0)
        theResult = avfilter_graph_create_filter(&mSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, mGraph.get());
    // In: the clip's tags, whatever the frames say. HDR to SDR goes through linear light, where
    // the tone mapping works on the peak; the rest is one zscale.
    const std::string theIn = std::string("zscale=tin=") + ZimgTransfer(mFrom.transfer) + ":pin=" +
                              ZimgPrimaries(mFrom.primaries) + ":min=" + ZimgMatrix(mFrom.matrix) + ":rin=" +
                              (theFullRange ? "full" : "limited");
    // A format with no name falls back to yuv420p.
    const char* theFormatName = av_get_pix_fmt_name(AVPixelFormat(mFormat));
    // For a PQ BT.2020 target in yuv420p10le this is
    // "t=smpte2084:p=2020:m=2020_ncl:r=limited,format=yuv420p10le"; it has no "zscale=" of its
    // own, so each chain below puts one in front.
    const std::string theOut = std::string("t=") + ZimgTransfer(mTo.transfer) + ":p=" + ZimgPrimaries(mTo.primaries) +
                               ":m=" + ZimgMatrix(mTo.matrix) + ":r=limited,format=" + (theFormatName ? theFormatName : "yuv420p");
    std::string theChain;
    // HDR to SDR: the first zscale goes to linear light with a nominal peak of 100, the pictures
    // become planar float RGB, a second zscale changes the primaries while still linear, hable
    // tone mapping runs without desaturation, and a last zscale applies the target transfer,
    // matrix, range and format.
    if (IsHdr(mFrom.transfer) && !IsHdr(mTo.transfer))
        theChain = theIn + ":t=linear:npl=100,format=gbrpf32le,zscale=p=" + std::string(ZimgPrimaries(mTo.primaries)) +
                   ",tonemap=tonemap=hable:desat=0,zscale=" + theOut;
    else
        // SDR white at HDR's reference white (BT.2408: 203 cd/m2) in a PQ movie.
        theChain = theIn + (mTo.transfer == AVCOL_TRC_SMPTE2084 ? ":npl=203:" : ":") + theOut;
    // In parse's terms the source's open output is labelled "in" and the sink's open input "out",
    // matching the unlabelled ends of theChain.
    AVFilterInOut* theOutputs = avfilter_inout_alloc();
    AVFilterInOut* theInputs = avfilter_inout_alloc();
    if (theResult >= 0 && (!theOutputs || !theInputs)) theResult = AVERROR(ENOMEM);
    if (theResult >= 0) {
        theOutputs->name = av_strdup("in");
        theOutputs->filter_ctx = mSource;
        theInputs->name = av_strdup("out");
        theInputs->filter_ctx = mSink;
        theResult = avfilter_graph_parse_ptr(mGraph.get(), theChain.c_str(), &theInputs, &theOutputs, nullptr);
    }
    // Parsing may consume or change the lists, so both are freed on every path, allocated or not.
    avfilter_inout_free(&theInputs);
    avfilter_inout_free(&theOutputs);
    if (theResult >= 0) theResult = avfilter_graph_config(mGraph.get(), nullptr);
    if (theResult < 0) {
        // Dropping the graph makes the check at the top fail next time, so the next picture
        // rebuilds it instead of using a half-built one.
        mGraph.reset();
        outError = "cannot convert colours (" + DescribeColourConversion(mFrom, mTo) + "): " + ErrorText(theResult);
        return false;
    }
    // The key is recorded only once the graph is configured.
    mBuiltFormat = thePicture->format;
    mBuiltWidth = thePicture->width;
    mBuiltHeight = thePicture->height;
    mBuiltFullRange = theFullRange;
    return true;
}

bool ColourConverter::Convert(const AVFrame* thePicture, AVFrame* outPicture, std::string& outError)
{
    if (!Build(thePicture, outError)) return false;
    // The input frame is allocated once and reused for every picture.
    if (!mInput) mInput.reset(av_frame_alloc());
    // A new reference leaves the caller's picture and its tags untouched while the copy is
    // retagged; av_buffersrc_add_frame takes the reference and resets mInput, leaving it empty for
    // the next call.
    int theResult = mInput ? av_frame_ref(mInput.get(), thePicture) : AVERROR(ENOMEM);
    if (theResult >= 0) {
        // The graph is told the clip's colours; what the decoder tagged does not count.
        mInput->colorspace = AVColorSpace(mFrom.matrix);
        mInput->color_primaries = AVColorPrimaries(mFrom.primaries);
        mInput->color_trc = AVColorTransferCharacteristic(mFrom.transfer);
        theResult = av_buffersrc_add_frame(mSource, mInput.get());
    }
    // Emptied first, so on failure outPicture holds nothing.
    av_frame_unref(outPicture);
    if (theResult >= 0) theResult = av_buffersink_get_frame(mSink, outPicture);
    if (theResult < 0) {
        outError = "cannot convert colours (" + DescribeColourConversion(mFrom, mTo) + "): " + ErrorText(theResult);
        return false;
    }
    // The output is tagged from mTo and as limited range, matching the zscale chain's r=limited.
    outPicture->colorspace = AVColorSpace(mTo.matrix);
    outPicture->color_primaries = AVColorPrimaries(mTo.primaries);
    outPicture->color_trc = AVColorTransferCharacteristic(mTo.transfer);
    outPicture->color_range = AVCOL_RANGE_MPEG;
    return true;
}

} // namespace video
