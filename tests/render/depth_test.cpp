/*
 * Checks that rendering keeps what phones and cameras put in their clips: codec, bit depth, colour
 * tags, rotation and HDR10 metadata. It also checks what the renderer says when it cannot keep
 * something. Each test makes its own clips in a temporary folder with MakeClip, which runs ffmpeg
 * on lavfi test patterns. It then renders a cross transition with RunGlintweave or RenderMovie and
 * inspects the result. The checks use ffprobe (StreamFacts, FrameSideData), per-picture MD5s
 * (PictureHashes), raw 10-bit samples (Samples) and, where installed, a GStreamer decode. Clip A
 * always comes from testsrc2 and clip B from smptehdbars, so their pictures never coincide by
 * accident.
 */
#include "DeepTransition.h"
#include "RenderMovie.h"
#include "pluginfixture.h"
#include "programrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

using namespace rendertest;

namespace {

// How a test clip is made from FFmpeg's test patterns: 1 s at 25 fps, with a tone where asked.
struct ClipRecipe {
    // Appended to the pattern's name with a dash, so one recipe made from two patterns gives two
    // distinct files.
    const char* file;
    const char* size;
    // Inserted after the lavfi inputs, so it applies to the video and to the tone alike.
    const char* encode; // FFmpeg's options after the inputs
    // Adds a second lavfi input: a 440 Hz sine at 48 kHz lasting 1 s, matching the video's length.
    bool sound = true;
    // When set, the encode goes to "<path>.made.mov" and a stream copy with these options writes
    // the final path, so no picture is re-encoded.
    const char* remux = nullptr; // options of a copy made afterwards (FFmpeg 5.1 turns only copies)
};

// Phones' and cameras' kinds of clip.
const char* const cUntaggedHd = "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac";
// 10-bit HEVC tagged BT.2020 with the HLG transfer, stored under the hvc1 tag; several tests reuse
// it as their deep clip.
const char* const cHlgMov = "-c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p10le "
                            "-color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -tag:v hvc1 -c:a aac";
// The L(10000000,1) and max-cll=1000,400 values here are the ones ExpectHdr10 looks for in the
// movie.
const char* const cHdr10 = "-c:v libx265 -preset ultrafast -pix_fmt yuv420p10le -color_primaries bt2020 -color_trc smpte2084 "
                           "-colorspace bt2020nc -x265-params 'log-level=error:hdr10=1:master-display="
                           "G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1):max-cll=1000,400' -c:a aac";
// 10-bit H.264 with a keyframe every 10 frames and no B-frames.
const char* const cHigh10 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p10le -g 10 -bf 0 -c:a aac";

std::string MakeClip(const videotest::TemporaryFolder& theFolder, const ClipRecipe& theRecipe, const char* thePattern)
{
    const std::string thePath = theFolder.PathOf(std::string(thePattern) + "-" + theRecipe.file);
    std::string theErrors;
    const std::string theSound = theRecipe.sound ? " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1" : "";
    // Only a recipe with remux needs the intermediate file; otherwise ffmpeg writes straight to
    // the final path.
    const std::string theMade = theRecipe.remux ? thePath + ".made.mov" : thePath;
    EXPECT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i " + std::string(thePattern) + "=size=" + theRecipe.size +
                             ":rate=25:duration=1" + theSound + " " + theRecipe.encode + " '" + theMade + "'",
                         nullptr, &theErrors),
              0)
        << theErrors;
    if (theRecipe.remux) {
        // The copy reads the intermediate and writes the path the caller gets back.
        EXPECT_EQ(RunCommand("ffmpeg -v error -y -i '" + theMade + "' -c copy " + theRecipe.remux + " '" + thePath + "'",
                             nullptr, &theErrors),
                  0)
            << theErrors;
    }
    return thePath;
}

// ffprobe's key=value lines for the first video stream.
std::map<std::string, std::string> StreamFacts(const std::string& thePath)
{
    std::string thePrinted;
    // nw=1 drops the [STREAM] wrappers, leaving one key=value per line.
    EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_streams -of default=nw=1 '" + thePath + "'", &thePrinted), 0);
    std::map<std::string, std::string> theFacts;
    std::istringstream theLines(thePrinted);
    for (std::string theLine; std::getline(theLines, theLine);) {
        const size_t theEquals = theLine.find('=');
        // Lines without '=' are skipped, and emplace keeps the first value of a repeated key.
        // Callers index with operator[], so a missing key reads as "".
        if (theEquals != std::string::npos) theFacts.emplace(theLine.substr(0, theEquals), theLine.substr(theEquals + 1));
    }
    return theFacts;
}

// Each picture's side data as ffprobe prints it, in order.
std::vector<std::string> FrameSideData(const std::string& thePath)
{
    std::string thePrinted;
    // nw=0 keeps the [FRAME] headers, which are used below as separators.
    EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_frames -of default=nw=0 '" + thePath + "'",
                         &thePrinted),
              0);
    std::vector<std::string> theFrames;
    // Each chunk runs from one "[FRAME]" up to the next, or to the end for the last. Any side data
    // printed inside a frame therefore stays with it. Output without frames gives an empty vector.
    for (size_t theAt = thePrinted.find("[FRAME]"); theAt != std::string::npos;) {
        const size_t theNext = thePrinted.find("[FRAME]", theAt + 1);
        theFrames.push_back(thePrinted.substr(theAt, theNext == std::string::npos ? std::string::npos : theNext - theAt));
        theAt = theNext;
    }
    return theFrames;
}

// The MD5 of each decoded picture, in the file's own pixel format.
std::vector<std::string> PictureHashes(const std::string& thePath)
{
    std::string thePrinted;
    // Only the first video stream is hashed, so the clips' audio never shifts the list.
    EXPECT_EQ(RunCommand("ffmpeg -v error -i '" + thePath + "' -map 0:v:0 -f framemd5 -", &thePrinted), 0);
    std::vector<std::string> theHashes;
    std::istringstream theLines(thePrinted);
    for (std::string theLine; std::getline(theLines, theLine);) {
        // framemd5 starts with '#' header lines, which describe streams rather than pictures.
        if (theLine.empty() || theLine[0] == '#') continue;
        // find_last_of finds the last comma or space, so the hash is the field after the final ",
        // " separator.
        theHashes.push_back(theLine.substr(theLine.find_last_of(", ") + 1));
    }
    return theHashes;
}

// 10000000/10000 and 1/10000 are cHdr10's L(10000000,1) over a denominator of 10000; 1000 and 400
// are its max-cll.
void ExpectHdr10(const std::string& theSideData)
{
    EXPECT_NE(theSideData.find("side_data_type=Mastering display metadata"), std::string::npos) << theSideData;
    EXPECT_NE(theSideData.find("max_luminance=10000000/10000"), std::string::npos) << theSideData;
    EXPECT_NE(theSideData.find("min_luminance=1/10000"), std::string::npos) << theSideData;
    EXPECT_NE(theSideData.find("side_data_type=Content light level metadata"), std::string::npos) << theSideData;
    EXPECT_NE(theSideData.find("max_content=1000"), std::string::npos) << theSideData;
    EXPECT_NE(theSideData.find("max_average=400"), std::string::npos) << theSideData;
}

// One row of the first test: two clip recipes, the render options, and what ffprobe and the
// picture checks must find in the movie.
struct DepthCase {
    const char* name;
    ClipRecipe clipA, clipB;
    const char* options; // glintweave's, beyond the clips and the output
    const char* output;  // its extension
    // What ffprobe says of the movie: codec, profile (null: not checked), pixel format,
    // primaries/transfer/matrix (null: none, as in .y4m), codec tag (null: not checked).
    const char* codec;
    const char* profile;
    const char* pixels;
    const char* colours;
    const char* tag;
    // 1 checks only the stream's side data, 2 also checks the first picture and one inside the
    // transition.
    int hdr10;     // HDR10's metadata: 0 none, 1 in the stream, 2 in the stream and in every picture
    // The comparison covers only A's pictures before the transition begins, which are compared
    // hash for hash.
    bool lossless; // A's untouched pictures come out as they are
    const char* note = nullptr; // part of a note said, else none about the clips' colours
};

} // namespace

// Clips as phones and cameras make them keep their pictures: the movie takes the first clip's
// codec, depth and colours (one set of tags, which players read alike), HDR10 metadata goes
// into the stream and every picture, and the movie decodes cleanly in FFmpeg and GStreamer.
TEST(RenderDepth, PhoneAndCameraClipsKeepDepthColoursAndHdr)
{
    videotest::TemporaryFolder theFolder;
    // theTurned is the HLG encode copied with rotate=90 metadata. theHlgHd is HLG at 1280x720 so
    // it can sit beside the 720p untagged clip. Both HLG recipes name "hlg.mov", but each case
    // remakes its clips before rendering.
    const ClipRecipe theUntagged{"untagged.mp4", "1280x720", cUntaggedHd}, theHlg{"hlg.mov", "640x360", cHlgMov},
        theHdr10{"hdr10.mp4", "640x360", cHdr10}, theHigh10{"high10.mp4", "640x360", cHigh10},
        theTurned{"turned.mov", "640x360", cHlgMov, true, "-metadata:s:v:0 rotate=90"}, theHlgHd{"hlg.mov", "1280x720", cHlgMov};
    // Untagged clips are expected to come out tagged by size: 1280x720 as bt709, 640x360 as
    // smpte170m. Mixed SDR/HLG rows take clip A's colours and expect a note about B.
    const DepthCase theCases[] = {
        {"untagged 720p H.264", theUntagged, theUntagged, "", ".mp4", "h264", "High", "yuv420p", "bt709/bt709/bt709", "avc1",
         0, false},
        {"HEVC Main 10 HLG in .mov", theHlg, theHlg, "", ".mp4", "hevc", "Main 10", "yuv420p10le",
         "bt2020/arib-std-b67/bt2020nc", "hvc1", 0, false},
        {"HDR10 PQ", theHdr10, theHdr10, "", ".mp4", "hevc", "Main 10", "yuv420p10le", "bt2020/smpte2084/bt2020nc", "hvc1",
         2, false},
        {"H.264 High 10", theHigh10, theHigh10, "", ".mp4", "h264", "High 10", "yuv420p10le",
         "smpte170m/smpte170m/smpte170m", "avc1", 0, false},
        {"HLG turned by its display matrix", theTurned, theTurned, "", ".mp4", "hevc", "Main 10", "yuv420p10le",
         "bt2020/arib-std-b67/bt2020nc", "hvc1", 0, false},
        {"SDR followed by HLG", theUntagged, theHlgHd, "", ".mp4", "h264", "High", "yuv420p", "bt709/bt709/bt709", "avc1",
         0, false, "is converted to the movie's colours by zscale: HLG BT.2020 to SDR BT.709, tone mapped"},
        {"HLG followed by SDR", theHlgHd, theUntagged, "", ".mp4", "hevc", "Main 10", "yuv420p10le",
         "bt2020/arib-std-b67/bt2020nc", "hvc1", 0, false, "is converted to the movie's colours by zscale: SDR BT.709 to HLG BT.2020"},
        {"--codec hevc from H.264", theUntagged, theUntagged, "--codec hevc", ".mp4", "hevc", "Main", "yuv420p",
         "bt709/bt709/bt709", "hvc1", 0, false},
        {"--codec h264 from HEVC Main 10", theHlg, theHlg, "--codec h264", ".mp4", "h264", "High 10", "yuv420p10le",
         "bt2020/arib-std-b67/bt2020nc", "avc1", 0, false},
        {"HDR10 into .mov", theHdr10, theHdr10, "", ".mov", "prores", nullptr, "yuv422p10le", "bt2020/smpte2084/bt2020nc",
         nullptr, 1, false},
        {"HLG into lossless .mkv", theHlg, theHlg, "", ".mkv", "ffv1", nullptr, "yuv420p10le", "bt2020/arib-std-b67/bt2020nc",
         nullptr, 0, true},
        {"HLG into .y4m", theHlg, theHlg, "", ".y4m", "rawvideo", nullptr, "yuv420p10le", nullptr, nullptr, 0, true},
    };
    // A missing GStreamer fails the test without stopping it; the GStreamer decode below is then
    // skipped.
    const bool theGstreamer = RunCommand("command -v gst-launch-1.0") == 0;
    EXPECT_TRUE(theGstreamer) << "gst-launch-1.0 is missing: scripts/install-deps.sh brings it";
    // Each case's movie gets its own number, so its file name differs from every other case's even
    // where extensions repeat.
    int theNumber = 0;
    for (const DepthCase& theCase : theCases) {
        SCOPED_TRACE(theCase.name);
        const std::string theA = MakeClip(theFolder, theCase.clipA, "testsrc2"), theB = MakeClip(theFolder, theCase.clipB, "smptehdbars");
        const std::string theMovie = theFolder.PathOf("movie" + std::to_string(++theNumber) + theCase.output);
        // The same arguments are given to PlanOf below, so the plan examined is the plan of this
        // very render.
        const std::string theJob = "--transition cross --frames 6 " + std::string(theCase.options) + " '" + theA + "' '" +
                                   theB + "' -o '" + theMovie + "'";
        std::string theErrors;
        ASSERT_EQ(RunGlintweave("render " + theJob, nullptr, &theErrors), 0) << theErrors;
        if (theCase.note) {
            // Without an expected note, stderr must not mention "colours" at all.
            EXPECT_NE(theErrors.find(theCase.note), std::string::npos) << theErrors;
        } else {
            EXPECT_EQ(theErrors.find("colours"), std::string::npos) << theErrors;
        }

        std::map<std::string, std::string> theFacts = StreamFacts(theMovie);
        EXPECT_EQ(theFacts["codec_name"], theCase.codec);
        // Clips turned alike keep their pictures as stored, and their display matrix.
        const std::string theOutput = theCase.output;
        // Only containers that carry a display matrix are compared. For the turned clip, rotation
        // stays and the stored size stays 640x360 instead of being swapped.
        if (theOutput == ".mp4" || theOutput == ".mov") {
            std::map<std::string, std::string> theClipFacts = StreamFacts(theA);
            EXPECT_EQ(theFacts["rotation"], theClipFacts["rotation"]);
            EXPECT_EQ(theFacts["width"] + "x" + theFacts["height"], theClipFacts["width"] + "x" + theClipFacts["height"]);
        }
        if (theCase.profile) {
            EXPECT_EQ(theFacts["profile"], theCase.profile);
        }
        EXPECT_EQ(theFacts["pix_fmt"], theCase.pixels);
        if (theCase.colours) {
            EXPECT_EQ(theFacts["color_primaries"] + "/" + theFacts["color_transfer"] + "/" + theFacts["color_space"],
                      theCase.colours);
            // Every tagged case also expects limited (tv) range.
            EXPECT_EQ(theFacts["color_range"], "tv");
        }
        if (theCase.tag) {
            EXPECT_EQ(theFacts["codec_tag_string"], theCase.tag);
        }
        if (std::string(theCase.output) == ".y4m") {
            std::string theHeader;
            // The first 80 bytes cover the y4m stream header, where " C420p10 " names 10-bit
            // 4:2:0.
            RunCommand("head -c 80 '" + theMovie + "'", &theHeader);
            EXPECT_NE(theHeader.find(" C420p10 "), std::string::npos) << theHeader;
        }
        // A and B have 25 pictures each, and the 6-frame cross overlaps A's 19..24 with B's 0..5,
        // so the movie has 44. Movie picture 30 is therefore B's picture 30 - 19 = 11. It is
        // compared with B's picture 11 passed through FFmpeg's own HLG-to-SDR tone mapping.
        if (std::string(theCase.name) == "SDR followed by HLG") {
            // B, after the transition, as FFmpeg's own zscale and tonemap show it in SDR.
            const Difference theDifference =
                DifferenceOf(FfmpegFrame(theMovie, 30),
                             FfmpegFrame(theB, 11,
                                         "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:"
                                         "desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p,"));
            // Small differences in tone mapping are tolerated as long as the mean stays within
            // 2.5.
            EXPECT_LE(theDifference.mean, 2.5);
        }

        std::string theDecodeErrors;
        // -xerror makes ffmpeg fail on the first decode error, and the -v error stderr must also
        // be empty.
        EXPECT_EQ(RunCommand("ffmpeg -v error -xerror -i '" + theMovie + "' -f null -", nullptr, &theDecodeErrors), 0);
        EXPECT_EQ(theDecodeErrors, "");
        // y4m is left out of the GStreamer decode.
        if (theGstreamer && std::string(theCase.output) != ".y4m") {
            EXPECT_EQ(RunCommand("gst-launch-1.0 -q filesrc location='" + theMovie + "' ! decodebin ! fakesink", nullptr,
                                 &theDecodeErrors),
                      0)
                << theDecodeErrors;
        }

        int theTransition = -1;
        const std::vector<std::string> theMade = PictureHashes(theMovie);
        for (const PlanRow& theRow : PlanOf(theJob + " -y")) {
            // rfind(x, 0) == 0 is a prefix test. theTransition becomes the cross's first movie
            // picture plus 3, inside the 6-frame transition, for example 19 + 3 = 22.
            if (theRow.what.rfind("Cross", 0) == 0) theTransition = theRow.movieFirst + 3;
            if (theRow.what.rfind("copied from clip ", 0) != 0) continue;
            // Copied pictures are the clip's own.
            const std::vector<std::string> theClip = PictureHashes(theRow.what == "copied from clip 1" ? theA : theB);
            // Movie picture i maps to clip picture clipFirst + (i - movieFirst). For a row
            // covering movie 25..43 from B's picture 6, movie 30 maps to B's picture 11. The two
            // ASSERTs end the whole test, not just this case.
            for (int i = theRow.movieFirst; i <= theRow.movieLast; ++i) {
                ASSERT_LT(size_t(i), theMade.size());
                ASSERT_LT(size_t(theRow.clipFirst + i - theRow.movieFirst), theClip.size());
                EXPECT_EQ(theMade[size_t(i)], theClip[size_t(theRow.clipFirst + i - theRow.movieFirst)]) << "frame " << i;
            }
        }
        // A plan without a Cross row leaves -1 here, and the ASSERT then ends the test.
        ASSERT_GT(theTransition, 0);
        if (theCase.hdr10 > 0) {
            std::string theStream;
            // nw=0 keeps the side data headers that ExpectHdr10 searches for.
            RunCommand("ffprobe -v error -select_streams v:0 -show_streams -of default=nw=0 '" + theMovie + "'", &theStream);
            ExpectHdr10(theStream);
        }
        if (theCase.hdr10 > 1) {
            const std::vector<std::string> theSideData = FrameSideData(theMovie);
            // Needs a picture at index theTransition, so that the transition's own pictures are
            // also shown to carry the metadata.
            ASSERT_GT(theSideData.size(), size_t(theTransition));
            ExpectHdr10(theSideData[0]);
            ExpectHdr10(theSideData[size_t(theTransition)]);
        }
        if (theCase.lossless) {
            // A's pictures before the transition, sample for sample at their own depth.
            const std::vector<std::string> theClip = PictureHashes(theA);
            ASSERT_GT(theMade.size(), size_t(theTransition));
            // theTransition - 3 is the cross's first picture, so only A's untouched pictures 0..18
            // are compared when it starts at 19. framemd5 hashes in each file's own pixel format,
            // so equal hashes mean equal 10-bit samples.
            for (int i = 0; i < theTransition - 3; ++i) EXPECT_EQ(theMade[size_t(i)], theClip[size_t(i)]) << "frame " << i;
        }
    }
}

namespace {

// Every picture of a movie as FFmpeg decodes it, planar 4:2:0 of 16-bit samples.
std::vector<uint16_t> Samples(const std::string& thePath)
{
    std::string thePrinted;
    // Every input is converted to yuv420p10le, so 8-bit and 10-bit files compare on one scale.
    EXPECT_EQ(RunCommand("ffmpeg -v error -i '" + thePath + "' -f rawvideo -pix_fmt yuv420p10le -", &thePrinted), 0);
    // Two little-endian bytes make one sample; a trailing odd byte would be dropped.
    std::vector<uint16_t> theSamples(thePrinted.size() / 2);
    for (size_t i = 0; i < theSamples.size(); ++i)
        theSamples[i] = uint16_t(uint8_t(thePrinted[2 * i]) | uint8_t(thePrinted[2 * i + 1]) << 8);
    return theSamples;
}

} // namespace

// In a 10-bit movie every sample of a transition frame is the outgoing or the incoming clip's
// own, at full depth: the plug-in chooses the pixels, the clips give the values.
TEST(RenderDepth, TransitionSamplesAreTheClipsOwnAtFullDepth)
{
    videotest::TemporaryFolder theFolder;
    const ClipRecipe theHlg{"hlg.mov", "320x180", cHlgMov, false};
    const std::string theA = MakeClip(theFolder, theHlg, "testsrc2"), theB = MakeClip(theFolder, theHlg, "smptehdbars");
    for (const char* theKind : {".y4m", ".mkv"}) {
        SCOPED_TRACE(theKind);
        const std::string theMovie = theFolder.PathOf(std::string("cross") + theKind);
        std::string theErrors;
        ASSERT_EQ(RunGlintweave("render --transition cross --frames 6 '" + theA + "' '" + theB + "' -o '" + theMovie + "'",
                                nullptr, &theErrors),
                  0)
            << theErrors;
        const std::vector<uint16_t> theClipA = Samples(theA), theClipB = Samples(theB), theMade = Samples(theMovie);
        // 320 * 180 = 57600 luma samples; the two quarter-size chroma planes add half as many
        // again, giving 86400 per picture.
        const size_t theLuma = 320 * 180, theFrame = theLuma * 3 / 2;
        ASSERT_EQ(theClipA.size(), 25 * theFrame);
        // 25 + 25 - 6 = 44: the six transition pictures replace A's last six and B's first six.
        ASSERT_EQ(theMade.size(), 44 * theFrame);
        for (size_t k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            // k runs over A's last six pictures (19..24) and B's first six (0..5), which share
            // movie positions 19..24.
            const uint16_t* theOutgoing = &theClipA[(19 + k) * theFrame];
            const uint16_t* theIncoming = &theClipB[k * theFrame];
            const uint16_t* theShown = &theMade[(19 + k) * theFrame];
            size_t theFromA = 0, theFromB = 0, theNeither = 0;
            for (size_t i = 0; i < theFrame; ++i) {
                // A sample equal to both clips counts towards neither theFromA nor theFromB, but
                // it is not counted in theNeither.
                const bool theA10 = theShown[i] == theOutgoing[i], theB10 = theShown[i] == theIncoming[i];
                // Which clip shows is counted on luma only, while theNeither covers all three
                // planes.
                if (i < theLuma) {
                    theFromA += theA10 && !theB10;
                    theFromB += theB10 && !theA10;
                }
                theNeither += !theA10 && !theB10;
            }
            EXPECT_EQ(theNeither, 0u);
            // The dissolve is under way: both clips show.
            if (k > 0) {
                EXPECT_GT(theFromB, 0u);
            }
            if (k < 5) {
                EXPECT_GT(theFromA, 0u);
            }
        }
    }
}

// Clips the movie cannot keep whole say so in one line each, and the movie decodes cleanly.
TEST(RenderDepth, WhatTheMovieCannotKeepIsSaidInOneLine)
{
    videotest::TemporaryFolder theFolder;
    const struct {
        const char* name;
        ClipRecipe clip;
        const char* options;
        // The empty string means no note is checked.
        const char* note;   // a line said, in part; empty for none
        // Counted as occurrences of "note:" on stderr.
        size_t notes;       // the lines said
        const char* pixels; // the movie's
        // Matched against each picture's ffprobe text.
        const char* absent; // side data the movie's pictures must not carry, or null
    } theCases[] = {
        {"light levels above 10000 cd/m2",
         {"cll.mp4", "320x180",
          "-c:v libx265 -preset ultrafast -pix_fmt yuv420p10le -color_primaries bt2020 -color_trc smpte2084 "
          "-colorspace bt2020nc -x265-params log-level=error:max-cll=20000,400"},
         "", "gives light levels of 20000 cd/m2 at most and 400 on average: the movie leaves that out", 1, "yuv420p10le",
         "Content light level"},
        {"12-bit HEVC into H.264",
         {"deep.mp4", "320x180", "-c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p12le"},
         "--codec h264 --reencode", "has 12-bit pictures, and H.264 here carries 10-bit: the movie keeps what it can", 1,
         "yuv420p10le", nullptr},
        {"4:4:4 HEVC into .mp4",
         {"full.mp4", "320x180", "-c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv444p10le"}, "",
         "has 4:4:4 pictures, and HEVC here carries 4:2:0: the movie keeps what it can", 1, "yuv420p10le", nullptr},
        {"reserved tags",
         {"reserved.mp4", "320x180", "-c:v libx264 -preset ultrafast -color_trc 3 -color_primaries 3 -colorspace 3"}, "",
         "has colour tags of reserved values: every frame of it is encoded", 2, "yuv420p", nullptr},
    };
    for (const auto& theCase : theCases) {
        SCOPED_TRACE(theCase.name);
        const std::string theA = MakeClip(theFolder, theCase.clip, "testsrc2"), theB = MakeClip(theFolder, theCase.clip, "smptehdbars");
        // The name comes from the clip's file, so each case writes its own .mp4.
        const std::string theMovie = theFolder.PathOf(std::string(theCase.clip.file) + "-movie.mp4");
        std::string theErrors;
        ASSERT_EQ(RunGlintweave("render --transition cross --frames 4 " + std::string(theCase.options) + " '" + theA + "' '" +
                                    theB + "' -o '" + theMovie + "'",
                                nullptr, &theErrors),
                  0)
            << theErrors;
        size_t theNotes = 0;
        // Searching again from theAt + 1 moves past the match just counted, so each "note:" is
        // counted once.
        for (size_t theAt = theErrors.find("note:"); theAt != std::string::npos; theAt = theErrors.find("note:", theAt + 1))
            ++theNotes;
        // Tests for the empty string without building a std::string.
        if (*theCase.note) {
            EXPECT_NE(theErrors.find(theCase.note), std::string::npos) << theErrors;
        }
        // One line of the first clip, whose pictures the movie takes after; a clip that is not
        // copied says so.
        EXPECT_EQ(theNotes, theCase.notes) << theErrors;
        std::map<std::string, std::string> theFacts = StreamFacts(theMovie);
        EXPECT_EQ(theFacts["pix_fmt"], theCase.pixels);
        // The reserved values 3 must not survive; the movie is expected to carry 320x180's
        // untagged reading.
        if (std::string(theCase.name) == "reserved tags") {
            // Read as any untagged picture of its size.
            EXPECT_EQ(theFacts["color_primaries"] + "/" + theFacts["color_transfer"] + "/" + theFacts["color_space"],
                      "smpte170m/smpte170m/smpte170m");
        }
        std::string theDecodeErrors;
        EXPECT_EQ(RunCommand("ffmpeg -v error -xerror -i '" + theMovie + "' -f null -", nullptr, &theDecodeErrors), 0);
        EXPECT_EQ(theDecodeErrors, "");
        // Every picture is checked, not just the first, so the side data must be gone throughout.
        if (theCase.absent) {
            for (const std::string& theSideData : FrameSideData(theMovie))
                EXPECT_EQ(theSideData.find(theCase.absent), std::string::npos) << theSideData;
        }
    }
}

// A truncated HEVC stream gives a movie that decodes cleanly, or one line and nothing under the
// output name.
TEST(RenderDepth, ATruncatedHevcStreamGivesACleanMovieOrOneLine)
{
    videotest::TemporaryFolder theFolder;
    const char* const theHevc = "-c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p10le";
    // A raw .hevc elementary stream, so cutting it leaves no container index describing the lost
    // bytes.
    const std::string theWhole = MakeClip(theFolder, ClipRecipe{"whole.hevc", "320x180", theHevc, false}, "testsrc2");
    const std::string theOther = MakeClip(theFolder, ClipRecipe{"b.mp4", "320x180", theHevc, false}, "smptehdbars");
    const std::string theCut = theFolder.PathOf("cut.hevc");
    // The cut keeps the first 3/5 of the file's bytes: a 10000-byte stream becomes 6000, ending
    // mid-picture. stat -c %s is the GNU form.
    ASSERT_EQ(RunCommand("head -c $(( $(stat -c %s '" + theWhole + "') * 3 / 5 )) '" + theWhole + "' > '" + theCut + "'"), 0);
    const std::string theMovie = theFolder.PathOf("movie.mp4");
    std::string theErrors;
    const int theStatus = RunGlintweave("render --transition cross --frames 4 '" + theCut + "' '" + theOther + "' -o '" +
                                            theMovie + "'",
                                        nullptr, &theErrors);
    // Both outcomes pass. A success must decode cleanly; a failure must print exactly one line and
    // leave no file at the output name.
    if (theStatus == 0) {
        std::string theDecodeErrors;
        EXPECT_EQ(RunCommand("ffmpeg -v error -xerror -i '" + theMovie + "' -f null -", nullptr, &theDecodeErrors), 0);
        EXPECT_EQ(theDecodeErrors, "");
    } else {
        EXPECT_EQ(std::count(theErrors.begin(), theErrors.end(), '\n'), 1) << theErrors;
        EXPECT_NE(RunCommand("test -e '" + theMovie + "'"), 0);
    }
}

// Whoever watches a deep render's transition sees the movie's frames, not the flat pictures
// the plug-in drew from.
TEST(RenderDepth, ObserversSeeTheComposedTransitionFrames)
{
    videotest::TemporaryFolder theFolder;
    const ClipRecipe theHlg{"hlg.mov", "320x180", cHlgMov, false};
    // which = 3 is given as it stands; the observer checks below do not depend on what it selects.
    RenderJob theJob;
    theJob.which = 3;
    theJob.frames = 6;
    theJob.clips = {MakeClip(theFolder, theHlg, "testsrc2"), MakeClip(theFolder, theHlg, "smptehdbars")};
    theJob.output = theFolder.PathOf("cross.mkv");
    int theSeen = 0;
    RenderObserver theObserver;
    // Called once per transition picture. Indices must arrive in order from 0, each with a count
    // of 6.
    theObserver.transitionFrame = [&](SInt32 theIndex, SInt32 theCount, GWorldPtr theFrame) {
        EXPECT_EQ(theIndex, theSeen++);
        EXPECT_EQ(theCount, 6);
        const std::vector<UInt8> thePixels = videotest::PixelsOf(theFrame);
        ASSERT_EQ(thePixels.size(), size_t(320 * 180 * 4));
        size_t theFlat = 0;
        for (size_t i = 0; i < thePixels.size(); i += 4) {
            // Bytes 1 to 3 of each 4-byte pixel form the 24-bit colour compared with the plug-in's
            // two flat colours.
            const UInt32 theColour = UInt32(thePixels[i + 1]) << 16 | UInt32(thePixels[i + 2]) << 8 | thePixels[i + 3];
            theFlat += theColour == DeepTransition::cColourA || theColour == DeepTransition::cColourB;
        }
        // Fewer than 1% of the pixels, 576 of 57600, may match those flat colours by chance.
        EXPECT_LT(theFlat, thePixels.size() / 4 / 100);
    };
    std::string theError;
    ASSERT_TRUE(RenderMovie(testing_support::LoadedBundle().Main(), theJob, theObserver, theError)) << theError;
    // Six calls show the callback ran for every picture of the 6-frame transition.
    EXPECT_EQ(theSeen, 6);
}

// A deep clip's pictures come out as 16-bit PNGs of its own levels, not 8-bit ones widened.
TEST(RenderDepth, DeepClipsGiveSixteenBitPngs)
{
    videotest::TemporaryFolder theFolder;
    const ClipRecipe theHlg{"hlg.mov", "320x180", cHlgMov, false};
    const std::string theA = MakeClip(theFolder, theHlg, "testsrc2"), theB = MakeClip(theFolder, theHlg, "smptehdbars");
    std::string theErrors;
    ASSERT_EQ(RunGlintweave("render --transition cross --frames 6 '" + theA + "' '" + theB + "' -o '" +
                                theFolder.PathOf("shot_%03d.png") + "'",
                            nullptr, &theErrors),
              0)
        << theErrors;
    // An untouched frame, and one of the transition.
    for (const char* theShot : {"shot_000.png", "shot_021.png"}) {
        SCOPED_TRACE(theShot);
        const std::string thePath = theFolder.PathOf(theShot);
        EXPECT_EQ(StreamFacts(thePath)["pix_fmt"], "rgb48be");
        std::string theSamples;
        ASSERT_EQ(RunCommand("ffmpeg -v error -i '" + thePath + "' -f rawvideo -pix_fmt rgb48be -", &theSamples), 0);
        // rgb48be holds three 16-bit samples per pixel, so each picture is 6 bytes per pixel.
        ASSERT_EQ(theSamples.size(), size_t(320 * 180 * 6));
        // An 8-bit level widened to 16 bits repeats its byte; a deeper one mostly does not.
        size_t theDeep = 0;
        // A level widened from 8 bits repeats its byte, as 0xAB becomes 0xABAB; any pair whose
        // bytes differ came from deeper levels.
        for (size_t i = 0; i < theSamples.size(); i += 2) theDeep += theSamples[i] != theSamples[i + 1];
        // More than 10% of the 16-bit samples must differ in their two bytes.
        EXPECT_GT(theDeep, theSamples.size() / 2 / 10);
    }
}
