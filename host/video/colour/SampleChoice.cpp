/*
 * Builds a transition frame by copying, for each pixel, the samples of whichever of three
 * same-format pictures a byte map of choices names. Every check, including a full scan of the map,
 * runs before any write, so a false return leaves theTarget untouched. The copy then goes plane by
 * plane with Matches-checked pictures, at one or two bytes a sample.
 */
#include "SampleChoice.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace video {

namespace {

bool Matches(const AVFrame* thePicture, const AVFrame* theTarget)
{
    // A null picture counts as matching here. Whether a null one is actually named is checked
    // later against the choices.
    return !thePicture || (thePicture->format == theTarget->format && thePicture->width == theTarget->width &&
                           thePicture->height == theTarget->height);
}

} // namespace

bool ChooseSamples(const AVFrame* theA, const AVFrame* theB, const AVFrame* theFill, const uint8_t* theChoices,
                   int theChoiceStride, AVFrame* theTarget)
{
    const AVPixFmtDescriptor* theLayout = av_pix_fmt_desc_get(AVPixelFormat(theTarget->format));
    // Only planar formats of at most 16 bits a sample are taken, so each sample is one or two
    // whole bytes in its own plane.
    if (!theLayout || !(theLayout->flags & AV_PIX_FMT_FLAG_PLANAR) || theLayout->comp[0].depth > 16 ||
        !Matches(theA, theTarget) || !Matches(theB, theTarget) || !Matches(theFill, theTarget))
        return false;
    const AVFrame* const theSources[3] = {theA, theB, theFill};
    // Every picture the choices name must be there.
    bool theNamed[3] = {false, false, false};
    for (int y = 0; y < theTarget->height; ++y) {
        const uint8_t* theRow = theChoices + std::ptrdiff_t(y) * theChoiceStride;
        for (int x = 0; x < theTarget->width; ++x) {
            // Any choice above kFromFill fails before theNamed is indexed with it, which keeps
            // that index within 0 to 2.
            if (theRow[x] > kFromFill) return false;
            theNamed[theRow[x]] = true;
        }
    }
    for (int i = 0; i < 3; ++i)
        if (theNamed[i] && !theSources[i]) return false;
    // Any depth above 8 bits, such as 10, is stored in two bytes a sample.
    const int theBytes = theLayout->comp[0].depth > 8 ? 2 : 1;
    const int thePlanes = av_pix_fmt_count_planes(AVPixelFormat(theTarget->format));
    for (int thePlane = 0; thePlane < thePlanes; ++thePlane) {
        // Only planes 1 and 2 of a YUV format are subsampled. Planar RGB planes and an alpha plane
        // stay full size.
        const bool theChroma = (thePlane == 1 || thePlane == 2) && !(theLayout->flags & AV_PIX_FMT_FLAG_RGB);
        const int theShiftX = theChroma ? theLayout->log2_chroma_w : 0, theShiftY = theChroma ? theLayout->log2_chroma_h : 0;
        // The sizes round up, so a 1919-wide 4:2:0 picture has 960 chroma samples a row.
        const int theWidth = AV_CEIL_RSHIFT(theTarget->width, theShiftX), theHeight = AV_CEIL_RSHIFT(theTarget->height, theShiftY);
        for (int y = 0; y < theHeight; ++y) {
            // A subsampled sample reads the choice of the top-left pixel it covers. In 4:2:0,
            // chroma sample (3,2) follows choice (6,4), and the rounded-up sizes never reach past
            // the map.
            const uint8_t* theRow = theChoices + std::ptrdiff_t(y << theShiftY) * theChoiceStride;
            uint8_t* theOut = theTarget->data[thePlane] + std::ptrdiff_t(y) * theTarget->linesize[thePlane];
            for (int x = 0; x < theWidth; ++x) {
                const AVFrame* theSource = theSources[theRow[x << theShiftX]];
                std::memcpy(theOut + x * theBytes,
                            theSource->data[thePlane] + std::ptrdiff_t(y) * theSource->linesize[thePlane] + x * theBytes,
                            size_t(theBytes));
            }
        }
    }
    return true;
}

} // namespace video
