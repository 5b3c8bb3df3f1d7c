/*
 * Fills in the colour tags a picture leaves unspecified or reserved, as BT.709 from 720 lines up
 * and SMPTE 170M below, and folds BT.470BG's matrix into SMPTE 170M so equal matrices compare
 * equal.
 */
#include "ColourTags.h"

namespace video {

AVColorSpace ColorSpaceForHeight(int theHeight)
{
    // 720 lines gives BT.709; 576 gives SMPTE 170M.
    return theHeight >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

int SettledPrimaries(int thePrimaries, int theHeight)
{
    if (thePrimaries != AVCOL_PRI_UNSPECIFIED && thePrimaries != AVCOL_PRI_RESERVED && thePrimaries != AVCOL_PRI_RESERVED0)
        return thePrimaries;
    return theHeight >= 720 ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
}

int SettledTransfer(int theTransfer, int theHeight)
{
    if (theTransfer != AVCOL_TRC_UNSPECIFIED && theTransfer != AVCOL_TRC_RESERVED && theTransfer != AVCOL_TRC_RESERVED0)
        return theTransfer;
    return theHeight >= 720 ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
}

int SettledMatrix(int theMatrix, int theHeight, bool theRgb)
{
    // An RGB picture has no YUV matrix, whatever its tag says.
    if (theRgb) return AVCOL_SPC_RGB;
    // A YUV picture tagged RGB lies about itself: read it as an untagged one.
    if (theMatrix == AVCOL_SPC_UNSPECIFIED || theMatrix == AVCOL_SPC_RESERVED || theMatrix == AVCOL_SPC_RGB)
        return ColorSpaceForHeight(theHeight);
    return theMatrix == AVCOL_SPC_BT470BG ? AVCOL_SPC_SMPTE170M : theMatrix;
}

} // namespace video
