// Frame rates and clip descriptions shared by the movie reader and writer.
#pragma once

#include "MacTypes.h"

#include <string>

namespace video {

// Frames per second as a fraction, e.g. 30000/1001.
struct FrameRate {
    SInt32 num = 25;
    SInt32 den = 1;
};

// HDR10's static metadata in the units the encoders and the HEVC SEI take: chromaticities in
// 1/50000, luminance in 1/10000 cd/m2, light levels in cd/m2. Primaries red, green, blue.
struct HdrLevels {
    bool hasDisplay = false;
    int primaries[3][2] = {};
    int whitePoint[2] = {};
    SInt64 maxLuminance = 0;
    SInt64 minLuminance = 0;
    bool hasLight = false;
    int maxContent = 0; // MaxCLL
    int maxAverage = 0; // MaxFALL
    bool operator==(const HdrLevels&) const = default;
};

struct ClipInfo {
    // As drawn: a picture the file says to turn (a phone's portrait movie, a photo's
    // orientation) is measured, and drawn, turned by quarterTurns.
    SInt32 width = 0;
    SInt32 height = 0;
    FrameRate rate;
    FrameRate ownRate; // the file's, whatever rate the clip is conformed to
    bool rateVaries = false; // ownRate is the average of unevenly spaced frames
    SInt32 frameCount = 0;
    bool hasAudio = false;
    // Colour primaries and transfer as the file tags them (FFmpeg's AVColorPrimaries and
    // AVColorTransferCharacteristic numbers; 2 for untagged).
    int primaries = 2;
    int transfer = 2;
    // How its pictures are read: the YUV matrix (AVColorSpace; AVCOL_SPC_RGB for RGB, grey or
    // palette pictures)
    // and whether they use the full range of levels.
    int colorSpace = 2;
    bool fullRange = false;
    // The decoded pictures' AVPixelFormat, the bits of each sample (8, 10, 12) and where chroma
    // samples sit (AVChromaLocation).
    int pixelFormat = -1;
    int bitDepth = 8;
    int chromaLocation = 0;
    int codec = 0; // AVCodecID of its pictures
    HdrLevels hdr; // only what is sane; see ReadHdrLevels
    std::string hdrNote; // why HDR metadata it gives is left out; empty when none was
    // Dolby Vision's configuration record: its base layer's compatibility id (1 HDR10, 2 SDR,
    // 4 HLG, 0 none); -1 for a clip without Dolby Vision.
    int dolbyVisionBase = -1;
    // The shape of a pixel, width to height (8:9 for NTSC DV); 1:1 where the file gives none.
    SInt32 pixelAspectNum = 1;
    SInt32 pixelAspectDen = 1;
    // The file holds a single picture (a photo, or a movie of one frame).
    bool still = false;
    // Quarter turns clockwise the file's display matrix (or a photo's orientation tag) asks
    // for, 0 to 3; a mirrored orientation is left as stored, 0.
    int ownTurns = 0;
    // Quarter turns clockwise the stored picture is drawn turned by: ownTurns, making it
    // upright, unless the movie's own display matrix does part of that (see TurnForMovie).
    int quarterTurns = 0;
    std::string description; // one line for people: container, codecs, size, rate, length
};

} // namespace video
