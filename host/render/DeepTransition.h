// A transition in a movie of more than 8 bits. The plug-in works in 8-bit ARGB; here it draws
// from flat pictures, each clip its own colour, so that every frame it draws tells which
// picture each pixel shows: the outgoing clip, the incoming one or the fill. The movie's frame
// is then made of the clips' own samples at their own depth, and of the fill colour converted
// once into the movie's colours, so what the plug-in decides and what the movie shows are one.
#pragma once

#include "ClipFrames.h"
#include "FrameScaler.h"
#include "MovieClips.h"
#include "MovieWriter.h"

#include <memory>
#include <string>
#include <vector>

struct AVFrame;

class DeepTransition {
public:
    // Frames are made in theFormat (planar YUV) at the movie's size. theDrawnA and theDrawnB:
    // the clip's pictures reach the movie drawn (turned, fitted, converted), not as decoded.
    DeepTransition(MovieClips& theClips, const video::MovieSettings& theMovie, int theFormat, bool theDrawnA,
                   bool theDrawnB);
    ~DeepTransition();
    DeepTransition(const DeepTransition&) = delete;
    DeepTransition& operator=(const DeepTransition&) = delete;

    // The frames to run the plug-in on: the clips' lengths, flat pictures.
    ClipFrames& Frames();

    // The movie's frame for theDrawn, the plug-in's frame; valid until the next call. Null with
    // the reason.
    const AVFrame* Compose(GWorldPtr theDrawn, std::string& outError);

    // The colours of the flat pictures, opaque: 0xRRGGBB.
    static constexpr UInt32 cColourA = 0x1F6E3B;
    static constexpr UInt32 cColourB = 0xC2359A;

private:
    class FlatFrames;
    bool ClipPicture(SInt32 theMovieFrame, bool theDrawn, video::FramePtr& ioPicture, std::string& outError);
    bool FillPicture(UInt32 theColour, std::string& outError);
    bool NewMoviePicture(video::FramePtr& ioPicture, std::string& outError) const;

    MovieClips& mClips;
    video::MovieSettings mMovie;
    bool mDrawn[2];
    std::unique_ptr<FlatFrames> mFrames;
    video::FramePtr mPictures[2];
    video::FramePtr mFill;
    UInt32 mFillColour = 0xFFFFFFFF;
    video::FramePtr mTarget;
    video::FrameScaler mScaler;
    std::vector<uint8_t> mChoices;
    std::vector<uint8_t> mArgb; // a drawn clip picture, or the fill
};
