/*
 * Composes transition frames in the movie's own deep pixel format, even though the plug-in draws
 * in 8-bit ARGB. The plug-in draws through Frames(), where FlatFrames paints each clip in its own
 * flat marker colour and records the last frame it asked for of each. Compose then reads the
 * drawing pixel by pixel as clip A, clip B or a single fill colour. It builds full-depth pictures
 * only for the sources that appear, and ChooseSamples picks each pixel's samples from them into
 * mTarget. The buffers mArgb, mChoices, mPictures, mFill and mTarget persist between frames and
 * are reused.
 */
#include "DeepTransition.h"

#include "AvSupport.h"
#include "ColourConverter.h"
#include "SampleChoice.h"

#include <cstring>

namespace {

UInt32 ColourAt(const uint8_t* thePixel)
{
    // Pixels are stored as alpha, red, green, blue bytes. Alpha is skipped, so the result is
    // 0xRRGGBB and never exceeds 0xFFFFFF.
    return UInt32(thePixel[1]) << 16 | UInt32(thePixel[2]) << 8 | thePixel[3];
}

// Writes opaque pixels. Rows are stepped by theRowBytes, which may exceed 4 * width.
void PaintFlat(uint8_t* theBase, int theRowBytes, int theWidth, int theHeight, UInt32 theColour)
{
    for (int y = 0; y < theHeight; ++y) {
        uint8_t* theRow = theBase + std::ptrdiff_t(y) * theRowBytes;
        for (int x = 0; x < theWidth; ++x) {
            theRow[4 * x] = 0xFF;
            theRow[4 * x + 1] = uint8_t(theColour >> 16);
            theRow[4 * x + 2] = uint8_t(theColour >> 8);
            theRow[4 * x + 3] = uint8_t(theColour);
        }
    }
}

// Describes the GWorld's pixels in place, without copying, so the result is only valid while the
// GWorld exists.
video::ArgbPixels PixelsOf(GWorldPtr theWorld)
{
    PixMapHandle thePixMap = GetGWorldPixMap(theWorld);
    Rect theBounds;
    GetPixBounds(thePixMap, &theBounds);
    return video::ArgbPixels{reinterpret_cast<uint8_t*>(GetPixBaseAddr(thePixMap)), int(GetPixRowBytes(thePixMap)),
                             theBounds.right - theBounds.left, theBounds.bottom - theBounds.top};
}

} // namespace

// The clips' lengths and sound levels, each clip a flat colour; remembers the last frame of each
// clip the plug-in asked for.
class DeepTransition::FlatFrames : public ClipFrames {
public:
    explicit FlatFrames(MovieClips& theClips) : mClips(theClips) {}
    SInt32 ClipALength() const override { return mClips.ClipALength(); }
    SInt32 ClipBLength() const override { return mClips.ClipBLength(); }
    SInt16 Volume(SInt32 theFrame) const override { return mClips.Volume(theFrame); }
    bool DrawFrame(SInt32 theFrameNumber, GWorldPtr theFrame, std::string& outError) override
    {
        // Clip B's frames follow clip A's: with A at 50 frames and B at 40, frame 60 belongs to B
        // and frame 90 is refused.
        const bool theB = theFrameNumber >= ClipALength();
        if (theFrameNumber < 0 || theFrameNumber >= ClipALength() + ClipBLength()) {
            outError = "no frame " + std::to_string(theFrameNumber) + " in the movie";
            return false;
        }
        // Keeps the movie frame number, which ClipPicture later resolves to a clip and a frame
        // within it.
        asked[theB ? 1 : 0] = theFrameNumber;
        const video::ArgbPixels thePixels = PixelsOf(theFrame);
        PaintFlat(thePixels.base, thePixels.rowBytes, thePixels.width, thePixels.height, theB ? cColourB : cColourA);
        return true;
    }
    // -1 means the plug-in has not yet asked for a frame of that clip.
    SInt32 asked[2] = {-1, -1};

private:
    MovieClips& mClips;
};

DeepTransition::DeepTransition(MovieClips& theClips, const video::MovieSettings& theMovie, int theFormat, bool theDrawnA,
                               bool theDrawnB)
    : mClips(theClips), mMovie(theMovie), mDrawn{theDrawnA, theDrawnB}, mFrames(std::make_unique<FlatFrames>(theClips))
{
    // Every picture made here takes this format, not the one the given settings carried.
    mMovie.pixelFormat = theFormat;
}

DeepTransition::~DeepTransition() = default;

ClipFrames& DeepTransition::Frames()
{
    return *mFrames;
}

// Gives ioPicture writable buffers of the movie's format and size. It allocates a frame if none
// exists, and keeps the current buffers when the picture is already writable.
bool DeepTransition::NewMoviePicture(video::FramePtr& ioPicture, std::string& outError) const
{
    // One the encoder still holds stays with it.
    if (ioPicture && av_frame_is_writable(ioPicture.get())) return true;
    // av_frame_is_writable fails while another reference shares the buffers, so this reference is
    // dropped and fresh buffers are allocated.
    if (ioPicture) av_frame_unref(ioPicture.get());
    else ioPicture.reset(av_frame_alloc());
    int theResult = AVERROR(ENOMEM);
    if (ioPicture) {
        ioPicture->format = mMovie.pixelFormat;
        ioPicture->width = mMovie.width;
        ioPicture->height = mMovie.height;
        ioPicture->colorspace = AVColorSpace(video::SettledMatrix(mMovie.matrix, mMovie.height, false));
        theResult = av_frame_get_buffer(ioPicture.get(), 0);
    }
    if (theResult < 0) {
        outError = "out of memory for a frame of " + std::to_string(mMovie.width) + "x" + std::to_string(mMovie.height);
        return false;
    }
    return true;
}

// theDrawn picks how the clip frame is made: from the decoder's samples at full depth, or by
// drawing it in 8-bit and converting.
bool DeepTransition::ClipPicture(SInt32 theMovieFrame, bool theDrawn, video::FramePtr& ioPicture, std::string& outError)
{
    SInt32 theClipFrame = 0;
    video::FrameSource* theClip = mClips.ClipOf(theMovieFrame, theClipFrame, outError);
    if (!theClip || !NewMoviePicture(ioPicture, outError)) return false;
    if (!theDrawn) {
        const AVFrame* theDecoded = theClip->DecodedFrame(theClipFrame, outError);
        if (!theDecoded) return false;
        // When format and size match, the decoded frame is shared by reference and not copied;
        // otherwise mScaler converts it.
        if (theDecoded->format == ioPicture->format && theDecoded->width == ioPicture->width &&
            theDecoded->height == ioPicture->height) {
            // The decoder's own samples, shared.
            av_frame_unref(ioPicture.get());
            if (av_frame_ref(ioPicture.get(), theDecoded) < 0) {
                outError = "out of memory for a frame of " + std::to_string(mMovie.width) + "x" + std::to_string(mMovie.height);
                return false;
            }
            return true;
        }
        return mScaler.Convert(theDecoded, theDecoded->width, theDecoded->height, ioPicture.get(), outError);
    }
    // Turned, fitted or converted: as the 8-bit movie shows it.
    Rect theBounds{0, 0, SInt16(mMovie.height), SInt16(mMovie.width)};
    GWorldPtr theWorld = nullptr;
    mArgb.resize(size_t(mMovie.width) * size_t(mMovie.height) * 4);
    if (NewGWorldFromPtr(&theWorld, k32ARGBPixelFormat, &theBounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(mArgb.data()),
                         mMovie.width * 4) != noErr ||
        !theWorld) {
        outError = "out of memory for a frame of " + std::to_string(mMovie.width) + "x" + std::to_string(mMovie.height);
        return false;
    }
    // The world is disposed whether or not the drawing worked; mArgb, its storage, outlives it.
    const bool theDrew = mClips.DrawFrame(theMovieFrame, theWorld, outError);
    DisposeGWorld(theWorld);
    if (!theDrew) return false;
    ioPicture->colorspace = AVColorSpace(video::SettledMatrix(mMovie.matrix, mMovie.height, false));
    return mScaler.FromArgb(video::ArgbPixels{mArgb.data(), mMovie.width * 4, mMovie.width, mMovie.height}, ioPicture.get(),
                            outError);
}

// Builds the fill picture for one colour, and reuses it while later frames ask for the same
// colour.
bool DeepTransition::FillPicture(UInt32 theColour, std::string& outError)
{
    if (mFill && theColour == mFillColour) return true;
    mArgb.resize(size_t(mMovie.width) * size_t(mMovie.height) * 4);
    PaintFlat(mArgb.data(), mMovie.width * 4, mMovie.width, mMovie.height, theColour);
    const video::ArgbPixels theFlat{mArgb.data(), mMovie.width * 4, mMovie.width, mMovie.height};
    const video::PictureColours theMovie{mMovie.primaries, mMovie.transfer,
                                         video::SettledMatrix(mMovie.matrix, mMovie.height, false)};
    // When the movie's colours differ from a display's, the colour goes first to BT.709 YUV 4:4:4
    // and then through ColourConverter into the movie's range and gamut. Otherwise it converts
    // straight into the movie's format.
    if (video::NeedsColourConversion(video::cDisplayColours, theMovie)) {
        // The colour as a display shows it, into the movie's range and gamut.
        video::FramePtr theSdr(av_frame_alloc());
        if (!theSdr) {
            outError = "out of memory for the fill colour";
            return false;
        }
        theSdr->format = AV_PIX_FMT_YUV444P;
        theSdr->width = mMovie.width;
        theSdr->height = mMovie.height;
        theSdr->colorspace = AVCOL_SPC_BT709;
        if (av_frame_get_buffer(theSdr.get(), 0) < 0 || !mScaler.FromArgb(theFlat, theSdr.get(), outError)) {
            // A failure from av_frame_get_buffer gives no message of its own, so a default one is
            // supplied.
            if (outError.empty()) outError = "out of memory for the fill colour";
            return false;
        }
        if (!mFill) mFill.reset(av_frame_alloc());
        video::ColourConverter theConverter(video::cDisplayColours, theMovie, mMovie.pixelFormat);
        if (!mFill || !theConverter.Convert(theSdr.get(), mFill.get(), outError)) return false;
    } else {
        if (!NewMoviePicture(mFill, outError)) return false;
        mFill->colorspace = AVColorSpace(theMovie.matrix);
        if (!mScaler.FromArgb(theFlat, mFill.get(), outError)) return false;
    }
    // The colour is recorded only after success, so a failed fill is not mistaken for a ready one
    // next time.
    mFillColour = theColour;
    return true;
}

const AVFrame* DeepTransition::Compose(GWorldPtr theDrawn, std::string& outError)
{
    const video::ArgbPixels theDrawing = PixelsOf(theDrawn);
    if (theDrawing.width != mMovie.width || theDrawing.height != mMovie.height) {
        outError = "the plug-in drew a frame of another size than the movie's";
        return nullptr;
    }
    // Which picture each pixel shows; whatever is neither clip's colour is the fill, one colour.
    mChoices.resize(size_t(mMovie.width) * size_t(mMovie.height));
    bool theUses[3] = {false, false, false};
    // 0xFFFFFFFF means no fill colour has been seen yet; ColourAt never yields it, because it
    // leaves out alpha.
    UInt32 theFill = 0xFFFFFFFF;
    for (int y = 0; y < theDrawing.height; ++y) {
        const uint8_t* theRow = theDrawing.base + std::ptrdiff_t(y) * theDrawing.rowBytes;
        uint8_t* theChoices = mChoices.data() + size_t(y) * size_t(mMovie.width);
        for (int x = 0; x < theDrawing.width; ++x) {
            const UInt32 theColour = ColourAt(theRow + 4 * x);
            video::SampleSource theSource = theColour == cColourA   ? video::kFromA
                                            : theColour == cColourB ? video::kFromB
                                                                    : video::kFromFill;
            if (theSource == video::kFromFill) {
                // Only one fill colour is accepted per frame, since a single fill picture serves
                // every fill pixel.
                if (theFill != 0xFFFFFFFF && theColour != theFill) {
                    outError = "the plug-in drew colours of its own into a transition frame";
                    return nullptr;
                }
                theFill = theColour;
            }
            theChoices[x] = theSource;
            // SampleSource values index theUses directly, with A, B and fill at 0, 1 and 2 as the
            // loops below use them.
            theUses[theSource] = true;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (!theUses[i]) continue;
        // A clip the plug-in showed without asking for its frame this time shows the last one it asked for.
        if (mFrames->asked[i] < 0) {
            outError = std::string("the plug-in drew clip ") + (i ? "B" : "A") + " without asking for a frame of it";
            return nullptr;
        }
        // A clip not used in this frame keeps its old picture but is not passed on.
        if (!ClipPicture(mFrames->asked[i], mDrawn[i], mPictures[i], outError)) return nullptr;
    }
    if (theUses[video::kFromFill] && !FillPicture(theFill, outError)) return nullptr;
    if (!NewMoviePicture(mTarget, outError)) return nullptr;
    // Sources that no pixel chose are passed as null.
    if (!video::ChooseSamples(theUses[0] ? mPictures[0].get() : nullptr, theUses[1] ? mPictures[1].get() : nullptr,
                              theUses[2] ? mFill.get() : nullptr, mChoices.data(), mMovie.width, mTarget.get())) {
        outError = "cannot compose a transition frame in the movie's pixel format";
        return nullptr;
    }
    // The frame belongs to mTarget and stays valid only until the next Compose.
    return mTarget.get();
}
