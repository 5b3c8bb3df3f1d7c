// The kinds of movie file the writer makes, chosen by the output's extension.
#pragma once

#include <string>

struct AVDictionary;

namespace video {

struct OutputFormat {
    const char* extension;  // lower case, with the dot
    const char* muxer;      // FFmpeg's name; null for a PNG sequence
    const char* videoCodec;         // encoder name
    const char* fallbackVideoCodec; // used when FFmpeg was built without the first; may be null
    int pixelFormat;        // AVPixelFormat given to the video encoder
    const char* audioCodec; // null when the format carries no sound
};

// Movies of the render, or black-and-white mattes of the transition for editors' track mattes.
enum class OutputKind { kMovie, kMatte };

// The options of the intra-only encoders (.mov's ProRes profile, .mkv's UT Video prediction),
// for the writer and for the check that a clip's pictures can sit among theirs. Others: none.
void SetIntraEncoderOptions(const char* theEncoder, AVDictionary** ioOptions);

// True for the encoders of subsampled colour that take only even sizes (all but raw .y4m).
bool NeedsEvenSize(const OutputFormat& theFormat);

// True for the containers whose tracks carry a display matrix that players turn their pictures
// by (.mp4 and .mov; FFmpeg 5.1 writes none into .mkv).
bool CarriesDisplayMatrix(const OutputFormat& theFormat);

// What --codec asks of an .mp4: the clips' own codec (HEVC from HEVC clips, else H.264), or one.
enum class VideoCodecChoice { kFollowClips, kH264, kHevc };

// A movie's video encoder and the pixel format its pictures take.
struct VideoEncoding {
    std::string encoder; // FFmpeg's name
    int pixelFormat = -1;
    // What the clip's pictures lose on the way (bits, chroma), as a phrase about the clip for a
    // note: "has 12 bits, and H.264 carries 10"; empty when nothing.
    std::string loss;
};

// The encoding of a movie of theFormat whose pictures are those of a clip coded in
// theSourceCodec (AVCodecID) and decoded as theSourceFormat (AVPixelFormat): the same depth
// where the format's encoder has it, else the nearest below. .mp4: HEVC (x265) or H.264 (x264,
// High 10 above 8 bits), 4:2:0; .mov: ProRes 422 HQ, 10 bits; .mkv: UT Video on RGB for 8 bits,
// FFV1 in the clip's own format above; .y4m: 4:2:0 of the clip's depth; .png: 8 bits, or 16
// above 8. Mattes
// and formats without a choice keep their own.
VideoEncoding ChooseVideoEncoding(const OutputFormat& theFormat, VideoCodecChoice theChoice, int theSourceCodec,
                                  int theSourceFormat);

// The format for thePath's extension (any case), or null with the reason in theError.
const OutputFormat* OutputFormatFor(const std::string& thePath, std::string& outError,
                                    OutputKind theKind = OutputKind::kMovie);

} // namespace video
