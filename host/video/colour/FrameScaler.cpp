/*
 * Converts and scales pictures between FFmpeg frames and ARGB pixel buffers, trying the same-size
 * 4:2:0 routines first and falling back to libswscale. Prepare keeps one swscale context keyed by
 * its Setup and rebuilds it whenever any field changes, then sets the matrix and range on
 * whichever side is YUV. ToArgb, FromArgb and Convert settle the matrix and range from the frame
 * before preparing, so untagged pictures use the matrix for their height.
 */
#include "FrameScaler.h"

#include "ArgbYuv.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace video {

namespace {

// Area averaging for reductions (as smooth as bicubic there and three times faster at 1080p
// to 360p), bicubic for enlargements; a same-size conversion only resamples the chroma planes,
// where bilinear looks the same and costs much less.
int ScaleFlagsFor(int theSourceWidth, int theSourceHeight, int theTargetWidth, int theTargetHeight, bool theQuick)
{
    // Quick mode overrides size: fast bilinear at any scale.
    if (theQuick) return SWS_FAST_BILINEAR;
    if (theTargetWidth == theSourceWidth && theTargetHeight == theSourceHeight) return SWS_BILINEAR;
    // Area averaging needs both sides smaller: 1920x1080 to 1920x720 keeps the width, so it gets
    // bicubic.
    return theTargetWidth < theSourceWidth && theTargetHeight < theSourceHeight ? SWS_AREA : SWS_BICUBIC;
}

bool IsYuv(int theFormat)
{
    const AVPixFmtDescriptor* theDescriptor = av_pix_fmt_desc_get(AVPixelFormat(theFormat));
    // Formats flagged RGB, and grey formats with fewer than three components, count as not YUV, so
    // no YUV matrix is set for them.
    return theDescriptor && !(theDescriptor->flags & AV_PIX_FMT_FLAG_RGB) && theDescriptor->nb_components >= 3;
}


std::string FormatName(int theFormat)
{
    const char* theName = av_get_pix_fmt_name(AVPixelFormat(theFormat));
    // Formats FFmpeg has no name for read "unknown" in messages.
    return theName ? theName : "unknown";
}

} // namespace

bool IsFullRangeYuv(const AVFrame* theFrame)
{
    // The J formats are full range by definition, whatever their range tag says; others go by the
    // tag.
    switch (theFrame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return theFrame->color_range == AVCOL_RANGE_JPEG;
    }
}

AVColorSpace InputColorSpace(const AVFrame* theFrame)
{
    // The frame's own matrix tag, settled by its height when missing or reserved.
    return AVColorSpace(SettledMatrix(theFrame->colorspace, theFrame->height, false));
}

SwsContext* FrameScaler::Prepare(const Setup& theSetup, std::string& outError)
{
    // The context is reused only while every field of the setup equals the one it was built for.
    if (mContext && theSetup == mSetup) return mContext.get();
    mContext.reset(sws_getContext(theSetup.sourceWidth, theSetup.sourceHeight, AVPixelFormat(theSetup.sourceFormat),
                                  theSetup.targetWidth, theSetup.targetHeight, AVPixelFormat(theSetup.targetFormat),
                                  ScaleFlagsFor(theSetup.sourceWidth, theSetup.sourceHeight, theSetup.targetWidth,
                                                theSetup.targetHeight, theSetup.quick),
                                  nullptr, nullptr, nullptr));
    if (!mContext) {
        outError = "cannot convert " + FormatName(theSetup.sourceFormat) + " pictures of " +
                   std::to_string(theSetup.sourceWidth) + "x" + std::to_string(theSetup.sourceHeight) + " to " +
                   FormatName(theSetup.targetFormat) + " at " + std::to_string(theSetup.targetWidth) + "x" +
                   std::to_string(theSetup.targetHeight);
        return nullptr;
    }
    // The settled AVColorSpace number is passed as swscale's colour space; the RGB side uses
    // swscale's default table.
    const int* theMatrix = sws_getCoefficients(theSetup.colorSpace);
    const int* theRgb = sws_getCoefficients(SWS_CS_DEFAULT);
    // YUV to YUV keeps one matrix and writes limited range; YUV to RGB and RGB to YUV take
    // full-range RGB on the RGB side. Brightness is 0, and contrast and saturation are 1.0 in
    // 16.16 fixed point. RGB to RGB keeps swscale's defaults.
    if (IsYuv(theSetup.sourceFormat) && IsYuv(theSetup.targetFormat)) {
        sws_setColorspaceDetails(mContext.get(), theMatrix, theSetup.fullRange, theMatrix, 0, 0, 1 << 16, 1 << 16);
    } else if (IsYuv(theSetup.sourceFormat)) {
        sws_setColorspaceDetails(mContext.get(), theMatrix, theSetup.fullRange, theRgb, 1, 0, 1 << 16, 1 << 16);
    } else if (IsYuv(theSetup.targetFormat)) {
        sws_setColorspaceDetails(mContext.get(), theRgb, 1, theMatrix, theSetup.fullRange, 0, 1 << 16, 1 << 16);
    }
    // Recorded only once the context exists, so a failed setup is tried again next call.
    mSetup = theSetup;
    return mContext.get();
}

bool FrameScaler::ToArgb(const AVFrame* theFrame, const ArgbPixels& theTarget, std::string& outError)
{
    const AVColorSpace theSpace = InputColorSpace(theFrame);
    const bool theFullRange = IsFullRangeYuv(theFrame);
    if (Yuv420ToArgb(theFrame, theTarget, theSpace, theFullRange)) return true;
    Setup theSetup{theFrame->width,  theFrame->height, theFrame->format, theTarget.width,
                   theTarget.height, AV_PIX_FMT_ARGB,  theSpace,         theFullRange ? 1 : 0, mQuick};
    SwsContext* theContext = Prepare(theSetup, outError);
    if (!theContext) return false;
    uint8_t* thePlanes[4] = {theTarget.base, nullptr, nullptr, nullptr};
    int theStrides[4] = {theTarget.rowBytes, 0, 0, 0};
    // sws_scale returns the rows it wrote; anything short of the target's height is a failure.
    int theRows = sws_scale(theContext, theFrame->data, theFrame->linesize, 0, theFrame->height, thePlanes, theStrides);
    if (theRows != theTarget.height) {
        outError = "cannot scale a picture to " + std::to_string(theTarget.width) + "x" + std::to_string(theTarget.height);
        return false;
    }
    return true;
}

bool FrameScaler::FromArgb(const ArgbPixels& theSource, AVFrame* theFrame, std::string& outError)
{
    // The movie's matrix where the frame is given one, else the usual one for its height.
    const AVColorSpace theSpace = AVColorSpace(SettledMatrix(theFrame->colorspace, theFrame->height, false));
    // Tagged before converting, so the encoder sees the matrix both paths below use and limited
    // range, which both write.
    if (IsYuv(theFrame->format)) {
        theFrame->colorspace = theSpace;
        theFrame->color_range = AVCOL_RANGE_MPEG;
    }
    // Setup's full range is 0 here, so the swscale path also writes limited range.
    if (ArgbToYuv420(theSource, theFrame, theSpace)) return true;
    Setup theSetup{theSource.width, theSource.height, AV_PIX_FMT_ARGB, theFrame->width, theFrame->height,
                   theFrame->format, theSpace,        0};
    SwsContext* theContext = Prepare(theSetup, outError);
    if (!theContext) return false;
    const uint8_t* thePlanes[4] = {theSource.base, nullptr, nullptr, nullptr};
    int theStrides[4] = {theSource.rowBytes, 0, 0, 0};
    int theRows = sws_scale(theContext, thePlanes, theStrides, 0, theSource.height, theFrame->data, theFrame->linesize);
    if (theRows != theFrame->height) {
        outError = "cannot convert a picture for the encoder";
        return false;
    }
    return true;
}

bool FrameScaler::Convert(const AVFrame* theFrom, int theWidth, int theHeight, AVFrame* theTo, std::string& outError)
{
    // theWidth and theHeight give the source's size and the rows read, which need not be theFrom's
    // own.
    Setup theSetup{theWidth,   theHeight,     theFrom->format,     theTo->width, theTo->height,
                   theTo->format, InputColorSpace(theFrom), IsFullRangeYuv(theFrom) ? 1 : 0, mQuick};
    SwsContext* theContext = Prepare(theSetup, outError);
    if (!theContext) return false;
    if (sws_scale(theContext, theFrom->data, theFrom->linesize, 0, theHeight, theTo->data, theTo->linesize) !=
        theTo->height) {
        outError = "cannot convert a picture for the encoder";
        return false;
    }
    // The output carries the source's settled matrix and limited range, which the setup writes for
    // YUV targets.
    theTo->colorspace = InputColorSpace(theFrom);
    theTo->color_range = AVCOL_RANGE_MPEG;
    return true;
}

} // namespace video
