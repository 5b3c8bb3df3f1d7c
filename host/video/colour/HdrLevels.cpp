/*
 * Reads HDR10 static metadata for a clip into an HdrLevels, checks it, and writes it back out.
 * ReadHdrLevels takes each part (mastering display, content light level) from the first picture's
 * side data, or from the stream's when the picture has none. It converts that part to whole units
 * with InUnits and keeps it only if ReadDisplay or ReadLight accepts it. The other functions read
 * only the parts whose hasDisplay and hasLight flags are set. They render those parts as x264 or
 * x265 options, or store them as stream side data in the same units, so values read in come back
 * out unchanged.
 */
#include "HdrLevels.h"

extern "C" {
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/mathematics.h>
}

#include <cstdio>
#include <cstring>

namespace video {

namespace {

// Chromaticities are counted in 1/50000 and luminance in 1/10000 cd/m2, here and in the side data
// AddHdrSideData writes. A white point x of 0.3127 becomes 15635, and a 1000 cd/m2 peak becomes
// 10000000.
constexpr int cChromaUnits = 50000;
constexpr int cLumaUnits = 10000;
// Brighter than any display made or planned, and PQ's own ceiling.
constexpr int cLargestLevel = 10000;

// theValue in 1/theUnits, rounded; -1 for no value.
SInt64 InUnits(AVRational theValue, int theUnits)
{
    // A negative numerator or a zero or negative denominator gives -1, which every caller rejects.
    // Otherwise av_rescale rounds to the nearest unit: 1/3 in 50000ths gives 16667.
    if (theValue.den <= 0 || theValue.num < 0) return -1;
    return av_rescale(theValue.num, theUnits, theValue.den);
}

// Fills ioLevels field by field and sets hasDisplay only at the end. A rejection can leave some
// primaries already written, which ReadHdrLevels then clears.
bool ReadDisplay(const AVMasteringDisplayMetadata& theDisplay, HdrLevels& ioLevels, std::string& outWhyNot)
{
    if (!theDisplay.has_primaries || !theDisplay.has_luminance) {
        outWhyNot = "gives a mastering display without its " +
                    std::string(theDisplay.has_primaries ? "luminance" : "primaries");
        return false;
    }
    const auto theChromaticity = [&](AVRational theValue, int& outValue) {
        const SInt64 theUnits = InUnits(theValue, cChromaUnits);
        // Only values strictly between 0 and 1 pass, so a zero, missing (-1) or whole-unit
        // chromaticity fails.
        if (theUnits <= 0 || theUnits >= cChromaUnits) return false;
        outValue = int(theUnits);
        return true;
    };
    // c follows libavutil's primary order (red, green, blue) and i is x then y.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 2; ++i)
            if (!theChromaticity(theDisplay.display_primaries[c][i], ioLevels.primaries[c][i])) {
                outWhyNot = "gives a mastering display whose primaries lie outside the colour diagram";
                return false;
            }
    if (!theChromaticity(theDisplay.white_point[0], ioLevels.whitePoint[0]) ||
        !theChromaticity(theDisplay.white_point[1], ioLevels.whitePoint[1])) {
        outWhyNot = "gives a mastering display whose white point lies outside the colour diagram";
        return false;
    }
    ioLevels.maxLuminance = InUnits(theDisplay.max_luminance, cLumaUnits);
    ioLevels.minLuminance = InUnits(theDisplay.min_luminance, cLumaUnits);
    // The peak must be positive and at most 10000 cd/m2, which is 100000000 units and fits the int
    // AddHdrSideData casts to. The minimum may be zero but must stay below the peak.
    if (ioLevels.maxLuminance <= 0 || ioLevels.maxLuminance > SInt64(cLargestLevel) * cLumaUnits ||
        ioLevels.minLuminance < 0 || ioLevels.minLuminance >= ioLevels.maxLuminance) {
        char theText[160];
        // The text uses the clip's own rationals rather than the rounded units, so it shows the
        // figures as stored, even absurd ones.
        std::snprintf(theText, sizeof theText, "gives a mastering display of %.4g to %.4g cd/m2",
                      av_q2d(theDisplay.min_luminance), av_q2d(theDisplay.max_luminance));
        outWhyNot = theText;
        return false;
    }
    ioLevels.hasDisplay = true;
    return true;
}

bool ReadLight(const AVContentLightMetadata& theLight, HdrLevels& ioLevels, std::string& outWhyNot)
{
    const unsigned theMax = theLight.MaxCLL, theAverage = theLight.MaxFALL;
    // A MaxCLL of zero means no peak and is refused. A MaxFALL of zero is allowed, but it may not
    // exceed MaxCLL.
    if (theMax == 0 || theMax > unsigned(cLargestLevel) || theAverage > theMax) {
        outWhyNot = "gives light levels of " + std::to_string(theMax) + " cd/m2 at most and " +
                    std::to_string(theAverage) + " on average";
        return false;
    }
    ioLevels.maxContent = int(theMax);
    ioLevels.maxAverage = int(theAverage);
    ioLevels.hasLight = true;
    return true;
}

std::string DisplayText(const HdrLevels& theLevels)
{
    // Green, blue, red: the order of the SEI and of both encoders' option.
    char theText[192];
    // primaries[1], [2] and [0] are green, blue and red in libavutil's order. A 1000 to 0.005
    // cd/m2 display ends the text with L(10000000,50).
    std::snprintf(theText, sizeof theText, "G(%d,%d)B(%d,%d)R(%d,%d)WP(%d,%d)L(%lld,%lld)", theLevels.primaries[1][0],
                  theLevels.primaries[1][1], theLevels.primaries[2][0], theLevels.primaries[2][1],
                  theLevels.primaries[0][0], theLevels.primaries[0][1], theLevels.whitePoint[0],
                  theLevels.whitePoint[1], static_cast<long long>(theLevels.maxLuminance),
                  static_cast<long long>(theLevels.minLuminance));
    return theText;
}

std::string JoinParams(const std::string& theDisplayName, const std::string& theLightName, const HdrLevels& theLevels)
{
    std::string theParams;
    // Either part may appear alone, and both are joined by ':', as in "max-cll=1000,400" for a
    // light-only clip.
    if (theLevels.hasDisplay) theParams = theDisplayName + "=" + DisplayText(theLevels);
    if (theLevels.hasLight) {
        if (!theParams.empty()) theParams += ":";
        theParams += theLightName + "=" + std::to_string(theLevels.maxContent) + "," + std::to_string(theLevels.maxAverage);
    }
    return theParams;
}

} // namespace

void ReadHdrLevels(const AVStream* theStream, const AVFrame* theFirst, HdrLevels& outLevels, std::string& outWhyLeftOut)
{
    // Both outputs are reset first, so the function's result never depends on what the caller
    // passed in.
    outLevels = HdrLevels{};
    outWhyLeftOut.clear();
    const AVMasteringDisplayMetadata* theDisplay = nullptr;
    const AVContentLightMetadata* theLight = nullptr;
    // Each part is looked up on its own, so the display may come from the picture while the light
    // level comes from the stream.
    if (const AVFrameSideData* theData = theFirst ? av_frame_get_side_data(theFirst, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA) : nullptr)
        theDisplay = reinterpret_cast<const AVMasteringDisplayMetadata*>(theData->data);
    else if (theStream)
        theDisplay = reinterpret_cast<const AVMasteringDisplayMetadata*>(
            av_stream_get_side_data(theStream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, nullptr));
    if (const AVFrameSideData* theData = theFirst ? av_frame_get_side_data(theFirst, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL) : nullptr)
        theLight = reinterpret_cast<const AVContentLightMetadata*>(theData->data);
    else if (theStream)
        theLight = reinterpret_cast<const AVContentLightMetadata*>(
            av_stream_get_side_data(theStream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, nullptr));
    std::string theWhy;
    if (theDisplay && !ReadDisplay(*theDisplay, outLevels, theWhy)) outWhyLeftOut = theWhy;
    // The same theWhy string is reused, and a second reason is appended after " and ", giving one
    // phrase for both parts.
    if (theLight && !ReadLight(*theLight, outLevels, theWhy)) {
        outLevels.hasLight = false;
        outWhyLeftOut += (outWhyLeftOut.empty() ? "" : " and ") + theWhy;
    }
    // A rejected display may have left partial values behind. Zeroing them means only accepted
    // parts carry numbers.
    if (!outLevels.hasDisplay) {
        std::memset(outLevels.primaries, 0, sizeof outLevels.primaries);
        std::memset(outLevels.whitePoint, 0, sizeof outLevels.whitePoint);
        outLevels.maxLuminance = outLevels.minLuminance = 0;
    }
    if (!outLevels.hasLight) outLevels.maxContent = outLevels.maxAverage = 0;
}

std::string X265HdrParams(const HdrLevels& theLevels)
{
    return JoinParams("master-display", "max-cll", theLevels);
}

std::string X264HdrParams(const HdrLevels& theLevels)
{
    return JoinParams("mastering-display", "cll", theLevels);
}

bool AddHdrSideData(AVStream* theStream, const HdrLevels& theLevels)
{
    // The fields are refilled from HdrLevels units, so the values are in range only when they
    // passed ReadDisplay and ReadLight.
    if (theLevels.hasDisplay) {
        auto* theDisplay = reinterpret_cast<AVMasteringDisplayMetadata*>(
            av_stream_new_side_data(theStream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, sizeof(AVMasteringDisplayMetadata)));
        // A failure here returns before the light part is added. A failure on the light part
        // leaves any display side data already attached to the stream.
        if (!theDisplay) return false;
        std::memset(theDisplay, 0, sizeof *theDisplay);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 2; ++i) theDisplay->display_primaries[c][i] = AVRational{theLevels.primaries[c][i], cChromaUnits};
        theDisplay->white_point[0] = AVRational{theLevels.whitePoint[0], cChromaUnits};
        theDisplay->white_point[1] = AVRational{theLevels.whitePoint[1], cChromaUnits};
        theDisplay->max_luminance = AVRational{int(theLevels.maxLuminance), cLumaUnits};
        theDisplay->min_luminance = AVRational{int(theLevels.minLuminance), cLumaUnits};
        theDisplay->has_primaries = 1;
        theDisplay->has_luminance = 1;
    }
    if (theLevels.hasLight) {
        auto* theLight = reinterpret_cast<AVContentLightMetadata*>(
            av_stream_new_side_data(theStream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, sizeof(AVContentLightMetadata)));
        if (!theLight) return false;
        theLight->MaxCLL = unsigned(theLevels.maxContent);
        theLight->MaxFALL = unsigned(theLevels.maxAverage);
    }
    return true;
}

const char* DynamicRangeName(int theTransfer)
{
    if (theTransfer == AVCOL_TRC_ARIB_STD_B67) return "HLG";
    if (theTransfer == AVCOL_TRC_SMPTE2084) return "PQ";
    // Every other transfer, including an unspecified one, is reported as SDR.
    return "SDR";
}

} // namespace video
