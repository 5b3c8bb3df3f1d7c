#include "OutputFormats.h"

#include "AvSupport.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <span>

namespace video {

namespace {

// .mp4: H.264 (x264, else MPEG-4 Part 2) and AAC, for playing anywhere; HEVC by x265 for HEVC
//       clips (ChooseVideoEncoding).
// .mkv: UT Video on RGB and FLAC, lossless, for further editing; FFV1 only for clips of more
//       than 8 bits, which UT Video lacks. (FFmpeg's FFV1 encoder zeroes a packet for the worst
//       case of every frame, some 150 bytes a pixel: 300 MB at 1080p.)
// .mov: ProRes 422 HQ and PCM, as editing programs take them in; FFmpeg's prores_aw, five times
//       as fast as prores_ks.
// .y4m: raw 4:2:0 pictures for piping to other encoders; no sound.
// .png: one lossless picture per frame; no sound.
constexpr OutputFormat cFormats[] = {
    {".mp4", "mp4", "libx264", "mpeg4", AV_PIX_FMT_YUV420P, "aac"},
    {".mkv", "matroska", "utvideo", nullptr, AV_PIX_FMT_GBRP, "flac"},
    {".mov", "mov", "prores_aw", nullptr, AV_PIX_FMT_YUV422P10LE, "pcm_s24le"},
    {".y4m", "yuv4mpegpipe", "wrapped_avframe", nullptr, AV_PIX_FMT_YUV420P, nullptr},
    {".png", nullptr, "png", nullptr, AV_PIX_FMT_RGB24, nullptr},
};

// Mattes hold only full black and full white. .mkv: FFV1 grey, lossless and read by every
// FFmpeg-based editor (qtrle's grey decodes as a palette, which OpenShot and Blender misread).
// .mov: ProRes 4444, the matte in the picture and in alpha, for Final Cut and Resolve; by
//       prores_ks, whose 16-bit alpha is lossless (prores_aw's is not).
// .png: grey pictures.
constexpr OutputFormat cMatteFormats[] = {
    {".mkv", "matroska", "ffv1", nullptr, AV_PIX_FMT_GRAY8, nullptr},
    {".mov", "mov", "prores_ks", nullptr, AV_PIX_FMT_YUVA444P10LE, nullptr},
    {".png", nullptr, "png", nullptr, AV_PIX_FMT_GRAY8, nullptr},
};

bool EncoderTakes(const AVCodec* theCodec, AVPixelFormat theFormat)
{
    if (!theCodec || !theCodec->pix_fmts) return false;
    for (const AVPixelFormat* theTaken = theCodec->pix_fmts; *theTaken != AV_PIX_FMT_NONE; ++theTaken)
        if (*theTaken == theFormat) return true;
    return false;
}

int DepthOf(int theFormat)
{
    const AVPixFmtDescriptor* theLayout = av_pix_fmt_desc_get(AVPixelFormat(theFormat));
    return theLayout ? theLayout->comp[0].depth : 8;
}

// 4:2:0 planes of theDepth bits.
AVPixelFormat Yuv420Of(int theDepth)
{
    return theDepth >= 12 ? AV_PIX_FMT_YUV420P12LE : theDepth >= 10 ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
}

// The deepest 4:2:0 format theCodec takes, of theDepth bits at most (8 at least).
AVPixelFormat Deepest420(const AVCodec* theCodec, int theDepth)
{
    for (int theBits : {12, 10}) {
        if (theBits <= theDepth && EncoderTakes(theCodec, Yuv420Of(theBits))) return Yuv420Of(theBits);
    }
    return AV_PIX_FMT_YUV420P;
}

const char* CodecLabelOf(const std::string& theEncoder)
{
    if (theEncoder == "libx265") return "HEVC";
    if (theEncoder == "libx264") return "H.264";
    if (theEncoder == "prores_aw") return "ProRes 422 HQ";
    if (theEncoder == "ffv1") return "FFV1";
    if (theEncoder == "wrapped_avframe") return "Y4M";
    if (theEncoder == "mpeg4") return "MPEG-4 Part 2";
    return theEncoder.c_str();
}

// Why pictures of theSource lose something as theTarget of theEncoder; empty when nothing.
std::string LossOf(int theSource, int theTarget, const std::string& theEncoder)
{
    const AVPixFmtDescriptor* theFrom = av_pix_fmt_desc_get(AVPixelFormat(theSource));
    const AVPixFmtDescriptor* theTo = av_pix_fmt_desc_get(AVPixelFormat(theTarget));
    if (!theFrom || !theTo || (theFrom->flags & AV_PIX_FMT_FLAG_RGB) || theFrom->nb_components < 3) return "";
    const auto theChroma = [](const AVPixFmtDescriptor* theLayout) {
        return theLayout->log2_chroma_w == 0 ? "4:4:4" : theLayout->log2_chroma_h == 0 ? "4:2:2" : "4:2:0";
    };
    const bool theBits = theFrom->comp[0].depth > theTo->comp[0].depth;
    // 4:2:2 to 4:2:0 is what every delivery format does; full colour lost is worth a word.
    const bool theColour = theFrom->log2_chroma_w == 0 && theFrom->log2_chroma_h == 0 &&
                           (theTo->log2_chroma_w > 0 || theTo->log2_chroma_h > 0);
    if (!theBits && !theColour) return "";
    const auto theText = [&](const AVPixFmtDescriptor* theLayout) {
        return (theBits ? std::to_string(theLayout->comp[0].depth) + "-bit" : "") + (theBits && theColour ? " " : "") +
               (theColour ? theChroma(theLayout) : "");
    };
    return "has " + theText(theFrom) + " pictures, and " + CodecLabelOf(theEncoder) + " here carries " + theText(theTo);
}

} // namespace

VideoEncoding ChooseVideoEncoding(const OutputFormat& theFormat, VideoCodecChoice theChoice, int theSourceCodec,
                                  int theSourceFormat)
{
    VideoEncoding theEncoding{theFormat.videoCodec, theFormat.pixelFormat, ""};
    const std::string theExtension = theFormat.extension;
    const int theDepth = theSourceFormat >= 0 ? DepthOf(theSourceFormat) : 8;
    if (theExtension == ".mp4") {
        const bool theHevc = theChoice == VideoCodecChoice::kHevc ||
                             (theChoice == VideoCodecChoice::kFollowClips && theSourceCodec == AV_CODEC_ID_HEVC);
        const AVCodec* theCodec = avcodec_find_encoder_by_name(theHevc ? "libx265" : theFormat.videoCodec);
        if (!theCodec && !theHevc && theFormat.fallbackVideoCodec)
            theCodec = avcodec_find_encoder_by_name(theFormat.fallbackVideoCodec);
        if (!theCodec) return theEncoding; // the writer says what FFmpeg lacks
        theEncoding.encoder = theCodec->name;
        theEncoding.pixelFormat = Deepest420(theCodec, theDepth);
    } else if (theExtension == ".mkv" && theDepth > 8 && theFormat.pixelFormat == AV_PIX_FMT_GBRP) {
        const AVCodec* theCodec = avcodec_find_encoder_by_name("ffv1");
        if (!theCodec) return theEncoding;
        theEncoding.encoder = "ffv1";
        theEncoding.pixelFormat = EncoderTakes(theCodec, AVPixelFormat(theSourceFormat))
                                      ? theSourceFormat
                                      : avcodec_find_best_pix_fmt_of_list(theCodec->pix_fmts, AVPixelFormat(theSourceFormat), 0, nullptr);
    } else if (theExtension == ".y4m") {
        theEncoding.pixelFormat = Yuv420Of(theDepth);
    } else if (theExtension == ".png" && theDepth > 8) {
        theEncoding.pixelFormat = AV_PIX_FMT_RGB48BE;
    }
    if (theSourceFormat >= 0 && theEncoding.pixelFormat >= 0)
        theEncoding.loss = LossOf(theSourceFormat, theEncoding.pixelFormat, theEncoding.encoder);
    return theEncoding;
}

void SetIntraEncoderOptions(const char* theEncoder, AVDictionary** ioOptions)
{
    if (std::strcmp(theEncoder, "prores_aw") == 0 || std::strcmp(theEncoder, "prores_ks") == 0) {
        av_dict_set(ioOptions, "profile", "3", 0); // HQ; prores_aw knows profiles by number only
        av_dict_set(ioOptions, "vendor", "apl0", 0);
    } else if (std::strcmp(theEncoder, "utvideo") == 0) {
        av_dict_set(ioOptions, "pred", "median", 0);
    }
}

bool NeedsEvenSize(const OutputFormat& theFormat)
{
    const AVPixFmtDescriptor* theLayout = av_pix_fmt_desc_get(AVPixelFormat(theFormat.pixelFormat));
    return theLayout && theLayout->log2_chroma_w > 0 && std::string(theFormat.videoCodec) != "wrapped_avframe";
}

bool CarriesDisplayMatrix(const OutputFormat& theFormat)
{
    return theFormat.muxer && (std::strcmp(theFormat.muxer, "mp4") == 0 || std::strcmp(theFormat.muxer, "mov") == 0);
}

const OutputFormat* OutputFormatFor(const std::string& thePath, std::string& outError, OutputKind theKind)
{
    std::string theName = FileNameOf(thePath);
    size_t theDot = theName.find_last_of('.');
    std::string theExtension = theDot == std::string::npos ? "" : theName.substr(theDot);
    std::transform(theExtension.begin(), theExtension.end(), theExtension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const bool theMatte = theKind == OutputKind::kMatte;
    for (const OutputFormat& theFormat : theMatte ? std::span<const OutputFormat>(cMatteFormats)
                                                  : std::span<const OutputFormat>(cFormats)) {
        if (theExtension == theFormat.extension) return &theFormat;
    }
    outError = "cannot write " + Quoted(theName) + ": " +
               (theExtension.empty() ? "it has no extension" : "unknown type " + Quoted(theExtension)) +
               (theMatte ? "; use .mkv, .mov or .png" : "; use .mp4, .mov, .mkv, .y4m or .png");
    return nullptr;
}

} // namespace video
