// Pictures of one set of colours converted to another by a real colour library: libzimg through
// FFmpeg's zscale filter, and FFmpeg's tonemap filter from HDR down to SDR. For clips of
// another dynamic range or gamut than the movie (SDR into an HLG or PQ movie, HDR into an SDR
// one), and for showing HDR clips on an 8-bit display.
#pragma once

#include "AvSupport.h"
#include "VideoTypes.h"

#include <string>

namespace video {

// Settled tags (ColourTags): AVColorPrimaries, AVColorTransferCharacteristic, AVColorSpace.
struct PictureColours {
    int primaries = AVCOL_PRI_BT709;
    int transfer = AVCOL_TRC_BT709;
    int matrix = AVCOL_SPC_BT709;
    bool operator==(const PictureColours&) const = default;
};

// The colours an 8-bit display shows: SDR BT.709.
constexpr PictureColours cDisplayColours{AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709};

// A clip's own colours as players read it (untagged: by its height, see ColourTags).
PictureColours ClipColours(const ClipInfo& theInfo);

// True when pictures of theFrom must go through the colour library to look right as theTo:
// another dynamic range (SDR, HLG, PQ) or gamut (BT.2020 or not).
bool NeedsColourConversion(const PictureColours& theFrom, const PictureColours& theTo);

// For a note: "HLG BT.2020 to SDR BT.709, tone mapped".
std::string DescribeColourConversion(const PictureColours& theFrom, const PictureColours& theTo);

class ColourConverter {
public:
    // theFrom's pictures (YUV of any depth, limited or full range) become pictures of theTo in
    // theFormat (planar YUV, limited range) at the same size.
    ColourConverter(const PictureColours& theFrom, const PictureColours& theTo, int theFormat)
        : mFrom(theFrom), mTo(theTo), mFormat(theFormat)
    {
    }

    // outPicture is unreferenced, then holds the converted picture, tagged with theTo.
    bool Convert(const AVFrame* thePicture, AVFrame* outPicture, std::string& outError);

private:
    bool Build(const AVFrame* thePicture, std::string& outError);

    PictureColours mFrom, mTo;
    int mFormat;
    GraphPtr mGraph;
    AVFilterContext* mSource = nullptr;
    AVFilterContext* mSink = nullptr;
    int mBuiltFormat = -1, mBuiltWidth = 0, mBuiltHeight = 0;
    bool mBuiltFullRange = false;
    FramePtr mInput;
};

} // namespace video
