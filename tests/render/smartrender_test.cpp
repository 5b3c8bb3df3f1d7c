// Smart render end to end: glintweave copies what it can of H.264 clips into an .mp4 (ProRes
// into a .mov, UT Video into a .mkv), encodes the rest, says in one line which clip it cannot
// copy, and FFmpeg's tools and melt read the movie as they read a fully encoded one.
#include "ffmpegtools.h"
#include "programrun.h"
#include "soundmeasure.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

using namespace rendertest;
using namespace videotest;

namespace {

// PSNR of frames [theFirst, theFirst + theCount) of theMovie against the same of theReference.
double PsnrOf(const std::string& theMovie, const std::string& theReference, int theFirst, int theCount)
{
    const std::string theTrim = "trim=start_frame=" + std::to_string(theFirst) +
                                ":end_frame=" + std::to_string(theFirst + theCount) + ",setpts=PTS-STARTPTS,format=yuv420p";
    std::string theErrors;
    EXPECT_EQ(RunCommand("ffmpeg -nostdin -i '" + theMovie + "' -i '" + theReference + "' -lavfi '[0:v]" + theTrim +
                             "[m];[1:v]" + theTrim + "[r];[m][r]psnr' -f null -",
                         nullptr, &theErrors),
              0);
    const size_t theAt = theErrors.find("average:");
    if (theAt == std::string::npos) {
        ADD_FAILURE() << theErrors;
        return 0;
    }
    return std::stod(theErrors.substr(theAt + 8));
}

std::vector<std::string> NotesIn(const std::string& theErrors)
{
    std::vector<std::string> theNotes;
    std::istringstream theLines(theErrors);
    for (std::string theLine; std::getline(theLines, theLine);)
        if (theLine.find("note:") != std::string::npos) theNotes.push_back(theLine);
    return theNotes;
}

// The render said theNote (a line's start) and nothing else of note, or no note when it is "".
void ExpectNote(const std::string& theErrors, const char* theNote)
{
    const std::vector<std::string> theNotes = NotesIn(theErrors);
    if (*theNote) {
        ASSERT_EQ(theNotes.size(), 1u) << theErrors;
        EXPECT_EQ(theNotes[0].rfind(theNote, 0), 0u) << theNotes[0];
    } else {
        EXPECT_EQ(theNotes, std::vector<std::string>{}) << theErrors;
    }
}

struct SmartCase {
    const char* name;
    const char* clipB;   // how clip B is made from FFmpeg's testsrc, 4 s with sound
    const char* options; // for every render of the case
    bool copiesA, copiesB;
    const char* note;    // the one line said, or "" for none
    int lastOfA = -1;    // the last movie frame copied from A, where the row is about it
    const char* output = ".mp4"; // the movie's kind, and the clips' container
    // How clip A is made from testsrc2, 4 s with sound. H.264: a keyframe a second, two B-frames.
    const char* clipA = "-c:v libx264 -g 25 -bf 2 -c:a aac";
    const char* trimB = ""; // --in and --out before clip B; the options' trims are clip A's
    // Moves clip B's pictures' times as RetimedClip does, B made with a track in 1/600 s; "" leaves them.
    const char* shiftB = "";
    // Options of copies of A and B made afterwards, as a phone's display matrix is given to a
    // clip (FFmpeg 5.1 writes a rotate tag only into copies); "" leaves it as encoded.
    const char* turnA = "";
    const char* turnB = "";
};

// theSource's packets copied as they are into theName, with theOptions.
std::string CopiedClip(const TemporaryFolder& theFolder, const std::string& theSource, const std::string& theName,
                       const std::string& theOptions)
{
    const std::string thePath = theFolder.PathOf(theName);
    const std::string theCommand =
        "ffmpeg -v error -nostdin -y -i '" + theSource + "' -map 0 -c copy " + theOptions + " '" + thePath + "' 2>&1";
    EXPECT_EQ(Output(theCommand), "") << theCommand;
    return thePath;
}

// Copies theSource into theTarget (.mp4) packet for packet, theChange altering each picture's
// packet (numbered in decode order) on its way: an index or a packet as a faulty writer leaves it.
bool Remux(const std::string& theSource, const std::string& theTarget, const std::function<void(int, AVPacket&)>& theChange)
{
    AVFormatContext* theInput = nullptr;
    AVFormatContext* theOutput = nullptr;
    AVPacket* thePacket = av_packet_alloc();
    bool theDone = thePacket && avformat_open_input(&theInput, theSource.c_str(), nullptr, nullptr) >= 0 &&
                   avformat_find_stream_info(theInput, nullptr) >= 0 &&
                   avformat_alloc_output_context2(&theOutput, nullptr, nullptr, theTarget.c_str()) >= 0;
    for (unsigned i = 0; theDone && i < theInput->nb_streams; ++i) {
        AVStream* theStream = avformat_new_stream(theOutput, nullptr);
        theDone = theStream && avcodec_parameters_copy(theStream->codecpar, theInput->streams[i]->codecpar) >= 0;
        if (theDone) {
            theStream->codecpar->codec_tag = 0;
            theStream->time_base = theInput->streams[i]->time_base;
        }
    }
    theDone = theDone && avio_open(&theOutput->pb, theTarget.c_str(), AVIO_FLAG_WRITE) >= 0 &&
              avformat_write_header(theOutput, nullptr) >= 0;
    for (int thePicture = 0; theDone && av_read_frame(theInput, thePacket) >= 0;) {
        const AVStream* theFrom = theInput->streams[thePacket->stream_index];
        if (theFrom->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) theChange(thePicture++, *thePacket);
        av_packet_rescale_ts(thePacket, theFrom->time_base, theOutput->streams[thePacket->stream_index]->time_base);
        theDone = av_interleaved_write_frame(theOutput, thePacket) >= 0;
        av_packet_unref(thePacket);
    }
    theDone = theDone && av_write_trailer(theOutput) >= 0;
    if (theOutput) avio_closep(&theOutput->pb);
    avformat_free_context(theOutput);
    avformat_close_input(&theInput);
    av_packet_free(&thePacket);
    return theDone;
}

// What FFmpeg's decoder complains of, one thread so the lines come in order, without the
// decoders' addresses.
std::string DecodeErrors(const std::string& thePath)
{
    std::string theErrors = Output("ffmpeg -v error -nostdin -threads 1 -i '" + thePath + "' -map 0:v -f null - 2>&1");
    for (size_t theAt = 0; (theAt = theErrors.find(" @ 0x", theAt)) != std::string::npos;)
        theErrors.erase(theAt, theErrors.find_first_not_of("0123456789abcdef", theAt + 5) - theAt);
    return theErrors;
}

// A 4-s clip of FFmpeg's pattern theSource at 320x240, 25 fps (H.264: a keyframe a second,
// two B-frames) with two channels of inharmonic tones, swelling and fading, so that a lag shows.
// With theClicks, a burst of 3 kHz every 70 ms as well, which AAC codes in short windows.
std::string MakeToneClip(const TemporaryFolder& theFolder, const std::string& theName, const std::string& theSource,
                         const std::string& theSoundOptions, bool theClicks = false, double theSeconds = 4)
{
    const std::string thePath = theFolder.PathOf(theName), theLength = std::to_string(theSeconds);
    const std::string theClick = theClicks ? "+0.4*lt(mod(t,0.07),0.003)*sin(2*PI*3000*t)" : "";
    const std::string theTones = "aevalsrc='0.3*sin(2*PI*330*t)+0.2*sin(2*PI*523*t)*sin(2*PI*1.3*t)+0.1*sin(2*PI*1187*t)" +
                                 theClick + "|0.25*sin(2*PI*441*t)*(0.6+0.4*sin(2*PI*0.7*t))+0.15*sin(2*PI*2011*t)" + theClick +
                                 "':s=48000:d=" + theLength;
    const std::string theCommand = "ffmpeg -v error -nostdin -y -f lavfi -i " + theSource + "=s=320x240:r=25:d=" + theLength +
                                   " -f lavfi -i \"" + theTones + "\" -pix_fmt yuv420p -c:v libx264 -g 25 -bf 2 " +
                                   theSoundOptions + " '" + thePath + "' 2>&1";
    EXPECT_EQ(Output(theCommand), "") << theCommand;
    return thePath;
}

// One row of the sound table render --plan prints: movie samples, and what fills them.
struct SoundRow {
    long first = 0, end = 0;
    std::string what, why;
};

std::vector<SoundRow> SoundPlanOf(const std::string& theArguments, std::string& outPrinted)
{
    std::string theErrors;
    EXPECT_EQ(RunGlintweave("render --plan " + theArguments, &outPrinted, &theErrors), 0) << theErrors;
    std::vector<SoundRow> theRows;
    std::istringstream theLines(outPrinted);
    bool theInTable = false;
    for (std::string theLine; std::getline(theLines, theLine);) {
        if (theLine.rfind("sound seconds", 0) == 0) {
            theInTable = true;
            continue;
        }
        double theFirst = 0, theEnd = 0;
        const size_t theWhat = theLine.find_first_not_of(' ', theLine.find("  "));
        if (!theInTable || theWhat == std::string::npos || std::sscanf(theLine.c_str(), "%lf-%lf", &theFirst, &theEnd) != 2)
            continue;
        SoundRow theRow;
        theRow.first = std::lround(theFirst * 48000);
        theRow.end = std::lround(theEnd * 48000);
        const size_t theGap = theLine.find("  ", theWhat);
        theRow.what = theLine.substr(theWhat, theGap - theWhat);
        if (theGap != std::string::npos) theRow.why = theLine.substr(theLine.find_first_not_of(' ', theGap));
        theRows.push_back(theRow);
    }
    return theRows;
}

// The sound packets of a file: presentation time (in the stream's units) and the MD5 of the data.
std::vector<std::pair<long long, std::string>> SoundPackets(const std::string& thePath)
{
    // One key a line: a packet's side data (the priming to skip) has lines of its own.
    std::istringstream theLines(Output("ffprobe -v error -select_streams a -show_data_hash md5 -show_entries "
                                       "packet=pts,data_hash -of default=nw=1 '" +
                                       thePath + "'"));
    std::vector<std::pair<long long, std::string>> thePackets;
    long long thePts = 0;
    for (std::string theLine; std::getline(theLines, theLine);) {
        if (theLine.rfind("pts=", 0) == 0) thePts = std::atoll(theLine.c_str() + 4);
        if (theLine.rfind("data_hash=", 0) == 0) thePackets.emplace_back(thePts, theLine.substr(10));
    }
    return thePackets;
}

double ProbedSeconds(const std::string& thePath, const char* theStream, const char* theEntry)
{
    return std::atof(Output(std::string("ffprobe -v error -select_streams ") + theStream + " -show_entries stream=" + theEntry +
                            " -of csv=p=0 '" + thePath + "'")
                         .c_str());
}

struct SoundCase {
    const char* name;
    const char* options;      // the render's, with the clips after
    bool withB;               // a clip B after clip A
    const char* soundB;       // how clip B's sound is encoded
    bool copiesA, copiesB;    // whose sound the plan copies
    const char* whyNot;       // part of an encoded row's reason, or ""
    bool clicksB = false;     // clip B's sound has bursts that AAC codes in short windows
};

struct FaultyCase {
    const char* name;
    bool asB;                                     // the faulty clip is clip B, else clip A
    const char* script;                           // makes faulty.mp4 from clip.mp4 in the test's folder, or
    std::function<void(int, AVPacket&)> change;   // remuxes clip.mp4 so
    const char* note;                             // the one line said, or "" for none
};

} // namespace

TEST(SmartRender, CopiesWhatItCanAndTheMovieReadsAsAFullRender)
{
    TemporaryFolder theFolder;
    const std::string theSameKind = "-pix_fmt yuv420p -c:v libx264 -g 40 -bf 2 -c:a aac";
    const std::string theFineTimes = theSameKind + " -video_track_timescale 90000",
                      theCoarseTimes = theSameKind + " -video_track_timescale 1000";
    const std::string thePhoneKind = theSameKind + " -video_track_timescale 600";
    const std::string theHevc = "-pix_fmt yuv420p -c:v libx265 -x265-params log-level=error -c:a aac";
    // As the movie's own encoders make them.
    const char* const theProRes = "-c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le";
    const char* const theUtVideo = "-c:v utvideo -pix_fmt gbrp -c:a flac";
    const SmartCase theCases[] = {
        {"Cross between keyframes", theSameKind.c_str(), "--frames 12", true, true, ""},
        {"Cross at a keyframe", theSameKind.c_str(), "--frames 12 --at 3", true, true, ""},
        {"B: parameter sets of other ids, one B-frame", "-pix_fmt yuv420p -c:v libx264 -g 30 -bf 1 -x264-params sps-id=2 -c:a aac",
         "--frames 12", true, true, ""},
        {"B: other parameter sets of the same ids", "-pix_fmt yuv420p -c:v libx264 -g 40 -bf 2 -profile:v main -c:a aac",
         "--frames 12", true, false,
         "glintweave: note: clip 2 has another SPS of id 0 than the clips copied before it: every frame of it is encoded"},
        {"B: open GOPs", "-pix_fmt yuv420p -c:v libx264 -g 25 -x264-params open-gop=1 -c:a aac", "--frames 12", true, false,
         "glintweave: note: clip 2 has keyframes that are not IDR pictures (open GOPs, or a wrong index): every frame of it is encoded"},
        {"B: HEVC", theHevc.c_str(), "--frames 12", true, false,
         "glintweave: note: clip 2 is hevc, not H.264: every frame of it is encoded"},
        {"B: other size", "-vf scale=352:288,setsar=1 -pix_fmt yuv420p -c:v libx264 -c:a aac", "--frames 12", true, false,
         "glintweave: note: clip 2 is 352x288, the movie 320x240: every frame of it is encoded"},
        {"B: other frame rate", "-r 30 -pix_fmt yuv420p -c:v libx264 -c:a aac", "--frames 12", true, false,
         "glintweave: note: clip 2 runs at 30 fps, the movie at 25: every frame of it is encoded"},
        {"B: variable frame rate",
         "-vf \"settb=1/1000,setpts='(N*0.04+if(mod(N,2),-0.03,0))/TB'\" -fps_mode vfr -enc_time_base 1:1000 -pix_fmt yuv420p"
         " -c:v libx264 -g 40 -bf 2 -c:a aac",
         "--frames 12", true, false,
         "glintweave: note: clip 2 varies its frame rate (25.189 fps on average): every frame of it is encoded"},
        // As phones stamp them: 4 ticks of 24 either side of their places.
        {"B: phone timestamps", thePhoneKind.c_str(), "--frames 12", true, true, "", -1, ".mp4",
         "-c:v libx264 -g 25 -bf 2 -c:a aac", "", "if(N\\,4*(mod(N*7\\,3)-1)\\,0)"},
        {"B: a second at half its rate", thePhoneKind.c_str(), "--frames 12", true, false,
         "glintweave: note: clip 2 varies its frame rate (20.155 fps on average): every frame of it is encoded", -1, ".mp4",
         "-c:v libx264 -g 25 -bf 2 -c:a aac", "", "clip(TS-720\\,0\\,600)"},
        {"B: pixels of shape 16:15", "-vf setsar=16/15 -pix_fmt yuv420p -c:v libx264 -c:a aac", "--frames 12", true, false,
         "glintweave: note: clip 2 is 341x240, the movie 320x240: every frame of it is encoded"},
        {"B: full-range levels", "-pix_fmt yuvj420p -c:v libx264 -c:a aac", "--frames 12", true, false,
         "glintweave: note: clip 2 is changed on its way: its full-range levels are converted: every frame of it is encoded"},
        {"B: 10-bit", "-pix_fmt yuv420p10le -c:v libx264 -c:a aac", "--frames 12", true, false,
         "glintweave: note: clip 2 is stored as yuv420p10le, not 8-bit 4:2:0: every frame of it is encoded"},
        {"B: times in 1/90000 s", theFineTimes.c_str(), "--frames 12", true, true, ""},
        // x264 puts a P-frame at A's frame 56, after two B-frames.
        {"Cross at a mini-GOP boundary; B: times in 1/1000 s", theCoarseTimes.c_str(),
         "--frames 12 --at 2.28", true, true, "", 56},
        // A from 0.5 s (frame 13) to before 3.3 s: copied from its keyframe at 1 s. B from
        // 1.3 s (frame 33): the Cross takes it to frame 44, and the copy starts on its keyframe 80.
        {"Cross between trimmed clips", theSameKind.c_str(), "--frames 12 --in 0.5 --out 3.3", true, true, "", -1,
         ".mp4", "-c:v libx264 -g 25 -bf 2 -c:a aac", "--in 1.3"},
        {"--size", theSameKind.c_str(), "--frames 12 --size 640x480", false, false, ""},
        {"--proxy", theSameKind.c_str(), "--frames 12 --proxy", false, false, ""},
        {"--reencode", theSameKind.c_str(), "--frames 12 --reencode", false, false, ""},
        {"ProRes into .mov", theProRes, "--frames 12", true, true, "", -1, ".mov", theProRes},
        {"B: ProRes 422 LT", "-c:v prores_ks -profile:v 1 -pix_fmt yuv422p10le -c:a pcm_s24le", "--frames 12", true, false,
         "glintweave: note: clip 2 is ProRes LT, stored as apcs, the movie as apch: every frame of it is encoded", -1, ".mov",
         theProRes},
        {"UT Video into .mkv", theUtVideo, "--frames 12", true, true, "", -1, ".mkv", theUtVideo},
        {"B: UT Video in one slice", "-c:v utvideo -slices 1 -pix_fmt gbrp -c:a flac", "--frames 12", true, false,
         "glintweave: note: clip 2 has other UT Video settings than the movie (its codec private data differs): every "
         "frame of it is encoded",
         -1, ".mkv", theUtVideo},
        // A phone's portrait clips: landscape pictures and a display matrix.
        {"A and B turned alike by their display matrix", theSameKind.c_str(), "--frames 12", true, true, "", -1, ".mp4",
         "-c:v libx264 -g 25 -bf 2 -c:a aac", "", "", "-metadata:s:v:0 rotate=90", "-metadata:s:v:0 rotate=90"},
        {"B turned by its display matrix, A not", theSameKind.c_str(), "--frames 12", true, false,
         "glintweave: note: clip 2 is turned upright, as the clips are turned differently: every frame of it is encoded", -1,
         ".mp4", "-c:v libx264 -g 25 -bf 2 -c:a aac", "", "", "", "-metadata:s:v:0 rotate=90"},
    };
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> theClipsA; // by how they are made
    int theCase = 0;
    for (const SmartCase& theRow : theCases) {
        SCOPED_TRACE(theRow.name);
        const std::string theTag = std::to_string(++theCase), theKind = theRow.output;
        auto& [theA, theAHashes] = theClipsA[theKind + theRow.clipA + theRow.turnA];
        if (theA.empty()) {
            theA = MakePatternClip(theFolder, "a" + theTag + theKind, "testsrc2", theRow.clipA, 4, true);
            if (*theRow.turnA) theA = CopiedClip(theFolder, theA, "turned-a" + theTag + theKind, theRow.turnA);
            theAHashes = PictureHashes(theA);
            ASSERT_EQ(theAHashes.size(), 100u);
        }
        std::string theB = MakePatternClip(theFolder, "b" + theTag + theKind, "testsrc", theRow.clipB, 4, true);
        if (*theRow.shiftB)
            theB = RetimedClip(theFolder, theB, "retimed" + theTag + theKind, theRow.shiftB, "-video_track_timescale 600");
        if (*theRow.turnB) theB = CopiedClip(theFolder, theB, "turned-b" + theTag + theKind, theRow.turnB);
        const std::vector<std::string> theBHashes = PictureHashes(theB);
        const std::string theSmart = theFolder.PathOf("smart" + theTag + theKind), theFull = theFolder.PathOf("full" + theTag + theKind),
                          theLossless = theFolder.PathOf("lossless" + theTag + ".mkv");
        const std::string theJob = "--transition cross " + std::string(theRow.options) + " '" + theA + "' " + theRow.trimB +
                                   " '" + theB + "' -o ";
        std::string theErrors;
        ASSERT_EQ(RunGlintweave("render --stats " + theJob + "'" + theSmart + "'", nullptr, &theErrors), 0) << theErrors;
        ExpectNote(theErrors, theRow.note);
        int theCopied = -1;
        const size_t theStats = theErrors.find("frames copied ");
        ASSERT_NE(theStats, std::string::npos) << theErrors;
        theCopied = std::atoi(theErrors.c_str() + theStats + 14);
        std::string theFullErrors;
        const std::string theFullRender = std::string(theRow.options).find("--reencode") == std::string::npos ? "render --reencode " : "render ";
        ASSERT_EQ(RunGlintweave(theFullRender + theJob + "'" + theFull + "'", nullptr, &theFullErrors), 0) << theFullErrors;
        ASSERT_EQ(RunGlintweave(theFullRender + theJob + "'" + theLossless + "'", nullptr, &theFullErrors), 0) << theFullErrors;

        EXPECT_EQ(Output("ffmpeg -v error -xerror -nostdin -i '" + theSmart + "' -f null - 2>&1 | head -n 5"), "");
        const int theFrames = FfprobeFrameCount(theFull);
        EXPECT_EQ(FfprobeFrameCount(theSmart), theFrames);

        // The copied stretches the plan shows, picture for picture as in their clips.
        const std::vector<std::string> theHashes = PictureHashes(theSmart);
        ASSERT_EQ(int(theHashes.size()), theFrames);
        bool theCopiesA = false, theCopiesB = false;
        int theTransitionFirst = -1, theTransitionCount = 0, theCopiedInPlan = 0;
        for (const PlanRow& thePart : PlanOf(theJob + "'" + theSmart + "'")) {
            const int theCount = thePart.movieLast - thePart.movieFirst + 1;
            // A seek into the middle of each part shows what decoding from the start shows.
            const int theMiddle = thePart.movieFirst + theCount / 2, theSeen = std::min(3, theFrames - theMiddle);
            EXPECT_EQ(PictureHashes(theSmart, theMiddle / 25.0, theSeen),
                      std::vector<std::string>(theHashes.begin() + theMiddle, theHashes.begin() + theMiddle + theSeen))
                << "seek to movie frame " << theMiddle << " in " << thePart.what;
            if (thePart.what.rfind("Cross", 0) == 0) {
                theTransitionFirst = thePart.movieFirst;
                theTransitionCount = theCount;
            }
            if (thePart.what.rfind("copied from clip", 0) != 0) continue;
            const bool theFromA = thePart.what == "copied from clip 1";
            (theFromA ? theCopiesA : theCopiesB) = true;
            if (theFromA && theRow.lastOfA >= 0) {
                EXPECT_EQ(thePart.movieLast, theRow.lastOfA);
            }
            theCopiedInPlan += theCount;
            const std::vector<std::string>& theSource = theFromA ? theAHashes : theBHashes;
            for (int i = 0; i < theCount; ++i) {
                ASSERT_LT(size_t(thePart.clipFirst + i), theSource.size());
                EXPECT_EQ(theHashes[size_t(thePart.movieFirst + i)], theSource[size_t(thePart.clipFirst + i)])
                    << thePart.what << ", movie frame " << thePart.movieFirst + i;
            }
        }
        EXPECT_EQ(theCopiesA, theRow.copiesA);
        EXPECT_EQ(theCopiesB, theRow.copiesB);
        EXPECT_EQ(theCopied, theCopiedInPlan) << "--stats against --plan";

        const auto theTimes = PacketTimes(theSmart);
        for (size_t i = 0; i < theTimes.size(); ++i) {
            EXPECT_GE(theTimes[i].second, theTimes[i].first) << "packet " << i;
            if (i > 0) {
                EXPECT_GT(theTimes[i].first, theTimes[i - 1].first) << "packet " << i;
            }
        }
        EXPECT_NEAR(StreamSeconds(theSmart, 'a'), StreamSeconds(theSmart, 'v'), 1 / 25.0);
        // Copied pictures take the movie's times, however their clips stamped them.
        const std::vector<long long> theSteps = PictureSteps(theSmart);
        ASSERT_FALSE(theSteps.empty());
        EXPECT_EQ(std::count(theSteps.begin(), theSteps.end(), theSteps.front()), std::ptrdiff_t(theSteps.size()))
            << "the movie's pictures are evenly spaced";

        // The transition as good as a full render's, against a lossless one.
        ASSERT_GT(theTransitionCount, 0);
        EXPECT_GE(PsnrOf(theSmart, theLossless, theTransitionFirst, theTransitionCount),
                  PsnrOf(theFull, theLossless, theTransitionFirst, theTransitionCount) - 1.0);

        // MLT, as Kdenlive and Shotcut would read it, plays every frame.
        if (theCopied > 0) {
            std::string theMeltErrors;
            const std::string theMelt = "cd '" + theFolder.Path() + "' && HOME='" + theFolder.Path() + "' timeout 90 melt -silent -quiet '" +
                                        theSmart + "' -consumer avformat:melt.nut vcodec=rawvideo pix_fmt=yuv420p an=1 real_time=-1";
            int theStatus = RunCommand(theMelt, nullptr, &theMeltErrors);
            // melt plays these in under a second, yet once in CI hung until the timeout, and on
            // a loaded machine has ended with success having written nothing; a movie it cannot
            // play fails it twice.
            std::string theCount;
            if (theStatus != 0 ||
                RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 '" +
                               theFolder.PathOf("melt.nut") + "'",
                           &theCount) != 0 ||
                std::atoi(theCount.c_str()) != theFrames)
                theStatus = RunCommand(theMelt, nullptr, &theMeltErrors);
            EXPECT_EQ(theStatus, 0) << theMeltErrors;
            EXPECT_EQ(FfprobeFrameCount(theFolder.PathOf("melt.nut")), theFrames) << theMeltErrors;
        }
    }
}

namespace {

struct TurnCase {
    const char* name;
    const char* turnA; // the rotate tag of a copy of clip A, and of B; "" none
    const char* turnB;
    bool still;        // a portrait photo comes first
    const char* options;
    const char* output;
    // What the movie holds: its stored size and its display matrix's rotation as ffprobe gives
    // them ("" none), the plan's line about it, the notes said, and whether pictures are copied.
    const char* size;
    const char* rotation;
    const char* orientation;
    std::vector<std::string> notes;
    bool copies;
};

// The key=value ffprobe prints of the first video stream (side data included), or "".
std::string StreamFact(const std::string& thePath, const std::string& theKey)
{
    std::istringstream theLines(Output("ffprobe -v error -select_streams v:0 -show_streams -of default=nw=1 '" + thePath + "'"));
    for (std::string theLine; std::getline(theLines, theLine);)
        if (theLine.rfind(theKey + "=", 0) == 0) return theLine.substr(theKey.size() + 1);
    return "";
}

} // namespace

// A phone's portrait clips (landscape pictures turned by a display matrix): when every moving
// clip is turned alike the movie keeps their pictures as stored, and their matrix, so that they
// are copied; players turn the whole movie, transitions and stills included, upright. Clips
// turned otherwise, or a .mkv, which carries no matrix, are turned upright and encoded.
TEST(SmartRender, ClipsTurnedAlikeKeepTheirPicturesAndTheMovieTheirTurn)
{
    TemporaryFolder theFolder;
    const std::string theOriginals[] = {
        MakePatternClip(theFolder, "a.mp4", "testsrc2", "-vf scale=320:180,setsar=1 -c:v libx264 -g 25 -bf 2 -c:a aac", 2, true),
        MakePatternClip(theFolder, "b.mp4", "smptehdbars", "-vf scale=320:180,setsar=1 -c:v libx264 -g 25 -bf 2 -c:a aac", 2, true)};
    const std::string thePhoto = theFolder.PathOf("photo.png");
    ASSERT_EQ(Output("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=180x320 -frames:v 1 '" + thePhoto + "' 2>&1"), "");
    const std::string theKept = "pictures kept as stored, shown turned 90\xC2\xB0 counterclockwise by the movie's display matrix";
    const TurnCase theCases[] = {
        {"both turned 90 degrees", "rotate=90", "rotate=90", false, "", ".mp4", "320x180", "90", theKept.c_str(), {}, true},
        {"both turned the other way, as iPhones turn them", "rotate=270", "rotate=270", false, "", ".mp4", "320x180", "-90",
         "pictures kept as stored, shown turned 90\xC2\xB0 clockwise by the movie's display matrix", {}, true},
        {"a portrait photo, then clips turned alike", "rotate=90", "rotate=90", true, "", ".mp4", "320x180", "90",
         "pictures kept as stored, shown turned 90\xC2\xB0 counterclockwise by the movie's display matrix; stills turned to "
         "match",
         {}, true},
        {"ProRes turned alike into .mov", "rotate=90", "rotate=90", false, "", ".mov", "320x180", "90", theKept.c_str(), {},
         true},
        {"--size names the size shown", "rotate=90", "rotate=90", false, "--size 360x640", ".mp4", "640x360", "90",
         "pictures kept as stored, shown turned 90\xC2\xB0 counterclockwise by the movie's display matrix; --size is the "
         "shown size",
         {}, false},
        {"turned differently", "rotate=90", "rotate=180", false, "", ".mp4", "180x320", "",
         "pictures turned upright, as the clips are turned differently (clip 1 90\xC2\xB0 counterclockwise, clip 2 "
         "180\xC2\xB0)",
         {"glintweave: note: clip 1 is turned upright, as the clips are turned differently: every frame of it is encoded",
          "glintweave: note: clip 2 is turned upright, as the clips are turned differently: every frame of it is encoded"},
         false},
        {"turned alike into .mkv", "rotate=90", "rotate=90", false, "", ".mkv", "180x320", "",
         "pictures turned upright, as .mkv carries no display matrix",
         {"glintweave: note: clip 1 is turned upright, as .mkv carries no display matrix: every frame of it is encoded",
          "glintweave: note: clip 2 is turned upright, as .mkv carries no display matrix: every frame of it is encoded"},
         false},
    };
    const bool theGstreamer = RunCommand("command -v gst-launch-1.0") == 0;
    EXPECT_TRUE(theGstreamer) << "gst-launch-1.0 is missing: scripts/install-deps.sh brings it";
    int theNumber = 0;
    for (const TurnCase& theCase : theCases) {
        SCOPED_TRACE(theCase.name);
        const std::string theTag = std::to_string(++theNumber), theKind = theCase.output;
        // ProRes for a .mov, as its encoder makes it; H.264 else.
        std::string theSources[2] = {theOriginals[0], theOriginals[1]};
        if (theKind == ".mov") {
            for (int i = 0; i < 2; ++i) {
                theSources[i] = theFolder.PathOf("prores" + std::to_string(i) + ".mov");
                ASSERT_EQ(Output("ffmpeg -v error -nostdin -y -i '" + theOriginals[i] +
                                 "' -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le '" + theSources[i] +
                                 "' 2>&1"),
                          "");
            }
        }
        const std::string theClipKind = theKind == ".mov" ? ".mov" : ".mp4";
        const std::string theA = CopiedClip(theFolder, theSources[0], "a" + theTag + theClipKind,
                                            std::string("-metadata:s:v:0 ") + theCase.turnA),
                          theB = CopiedClip(theFolder, theSources[1], "b" + theTag + theClipKind,
                                            std::string("-metadata:s:v:0 ") + theCase.turnB);
        const std::string theClips[] = {theA, theB};
        const std::string theSmart = theFolder.PathOf("smart" + theTag + theKind), theFull = theFolder.PathOf("full" + theTag + theKind);
        const std::string theJob = "--transition cross --frames 10 " + std::string(theCase.options) + " " +
                                   (theCase.still ? "'" + thePhoto + "' " : "") + "'" + theA + "' '" + theB + "' -o ";

        std::string thePrinted, theErrors;
        ASSERT_EQ(RunGlintweave("render --plan " + theJob + "'" + theSmart + "'", &thePrinted, &theErrors), 0) << theErrors;
        EXPECT_NE(thePrinted.find("\norientation: " + std::string(theCase.orientation) + "\n"), std::string::npos) << thePrinted;
        ASSERT_EQ(RunGlintweave("render --stats " + theJob + "'" + theSmart + "'", nullptr, &theErrors), 0) << theErrors;
        EXPECT_EQ(NotesIn(theErrors), theCase.notes) << theErrors;
        EXPECT_EQ(theErrors.find("frames copied 0,") == std::string::npos, theCase.copies) << theErrors;
        ASSERT_EQ(RunGlintweave("render --reencode " + theJob + "'" + theFull + "'", nullptr, &theErrors), 0) << theErrors;

        EXPECT_EQ(StreamFact(theSmart, "width") + "x" + StreamFact(theSmart, "height"), theCase.size);
        EXPECT_EQ(StreamFact(theSmart, "rotation"), theCase.rotation);
        EXPECT_EQ(StreamFact(theFull, "rotation"), theCase.rotation);
        EXPECT_EQ(Output("ffmpeg -v error -xerror -nostdin -i '" + theSmart + "' -f null - 2>&1 | head -n 5"), "");
        // gst-launch-1.0 did not finish on these .mov movies (ProRes, PCM) here: the .mp4 rows only.
        if (theGstreamer && theKind == ".mp4") {
            EXPECT_EQ(RunCommand("gst-launch-1.0 -q filesrc location='" + theSmart + "' ! decodebin ! fakesink", nullptr, &theErrors),
                      0)
                << theErrors;
        }
        EXPECT_EQ(FfprobeFrameCount(theSmart), FfprobeFrameCount(theFull));

        // Copied pictures are the clips' own; FFmpeg turns the movie as it turns the clips,
        // transitions as a full render's (whose dissolve is noise-like: compared in blocks).
        const std::vector<std::string> theHashes = PictureHashes(theSmart);
        const std::string theShown = "scale=180:320,", theBlocks = "scale=45:80:flags=area,";
        size_t theOffset = theCase.still ? 1 : 0; // clip 1's place among the clips given
        for (const PlanRow& theRow : PlanOf(theJob + "'" + theSmart + "'")) {
            if (theRow.what.rfind("copied from clip ", 0) == 0) {
                const size_t theClip = size_t(std::atoi(theRow.what.c_str() + 17)) - 1 - theOffset;
                ASSERT_LT(theClip, 2u);
                const std::vector<std::string> theOwn = PictureHashes(theClips[theClip]);
                for (int i = theRow.movieFirst; i <= theRow.movieLast; ++i) {
                    ASSERT_LT(size_t(i), theHashes.size());
                    ASSERT_LT(size_t(theRow.clipFirst + i - theRow.movieFirst), theOwn.size());
                    EXPECT_EQ(theHashes[size_t(i)], theOwn[size_t(theRow.clipFirst + i - theRow.movieFirst)]) << "frame " << i;
                }
            }
            if (theRow.what != "Cross, clip " + std::to_string(theOffset + 1) + " into clip " + std::to_string(theOffset + 2))
                continue;
            // Its first frame shows clip A all but alone, upright as FFmpeg shows the clip.
            EXPECT_LE(DifferenceOf(FfmpegFrame(theSmart, theRow.movieFirst, theShown),
                                   FfmpegFrame(theA, theRow.clipFirst, theShown))
                          .mean,
                      6.0)
                << "frame " << theRow.movieFirst;
            for (int i = theRow.movieFirst; i <= theRow.movieLast; i += 3) {
                EXPECT_LE(DifferenceOf(FfmpegFrame(theSmart, i, theBlocks), FfmpegFrame(theFull, i, theBlocks)).mean, 8.0)
                    << "frame " << i;
            }
        }
        if (theCase.still) {
            EXPECT_LE(DifferenceOf(FfmpegFrame(theSmart, 5), FfmpegFrame(thePhoto, 0)).mean, 6.0);
        }
    }
}

// Clips whose index lies, or whose packets are damaged, or that a cut left starting between
// keyframes: copied where that is sound, else encoded with one line saying why; never a movie
// that decodes worse than its clips.
TEST(SmartRender, FaultyClipsAreCopiedSoundlyOrEncoded)
{
    TemporaryFolder theFolder;
    const std::string theA = MakePatternClip(theFolder, "a.mp4", "testsrc2", "-c:v libx264 -g 25 -bf 2 -c:a aac", 4, true);
    const std::string theB =
        MakePatternClip(theFolder, "b.mp4", "testsrc", "-pix_fmt yuv420p -c:v libx264 -g 40 -bf 2 -c:a aac", 4, true);
    const std::string theFaulty = theFolder.PathOf("faulty.mp4");
    // Picture 60 of B and 30 of A, in decode order, lie in the stretches copied.
    const FaultyCase theCases[] = {
        // FFmpeg's reader finds H.264 keyframes in the pictures themselves, whatever the index says.
        {"some P-frames flagged keyframes", true, nullptr,
         [](int thePicture, AVPacket& thePacket) {
             if (thePicture % 10 == 5) thePacket.flags |= AV_PKT_FLAG_KEY;
         },
         ""},
        {"every picture flagged a keyframe (no sync sample table)", false, nullptr,
         [](int, AVPacket& thePacket) { thePacket.flags |= AV_PKT_FLAG_KEY; }, ""},
        {"only the first picture flagged a keyframe", false, nullptr,
         [](int thePicture, AVPacket& thePacket) {
             if (thePicture > 0) thePacket.flags &= ~AV_PKT_FLAG_KEY;
         },
         ""},
        {"an edit list from a cut between keyframes", true, "ffmpeg -v error -nostdin -ss 1.3 -i clip.mp4 -c copy faulty.mp4",
         nullptr,
         "glintweave: note: clip 2 has an edit list that hides some of its pictures: every frame of it is encoded"},
        {"an edit list that delays the pictures", false, "ffmpeg -v error -nostdin -itsoffset 0.5 -i clip.mp4 -c copy faulty.mp4",
         nullptr, ""},
        {"starts on a picture that is not a keyframe", true,
         "ffmpeg -v error -nostdin -i clip.mp4 -ss 1.3 -c copy -copyinkf faulty.mp4", nullptr,
         "glintweave: note: clip 2 starts on a picture that is not an IDR picture: every frame of it is encoded"},
        {"a NAL unit's length runs past its packet", true, nullptr,
         [](int thePicture, AVPacket& thePacket) {
             if (thePicture == 60) thePacket.data[3] = uint8_t(thePacket.data[3] + 16);
         },
         "glintweave: note: clip 2 has a damaged packet (picture 60 in decode order): every frame of it is encoded"},
        {"garbage slice data", false, nullptr,
         [](int thePicture, AVPacket& thePacket) {
             if (thePicture != 30) return;
             for (int i = thePacket.size / 2; i < thePacket.size; ++i) thePacket.data[i] ^= 0x5a;
         },
         ""},
    };
    int theCase = 0;
    for (const FaultyCase& theRow : theCases) {
        SCOPED_TRACE(theRow.name);
        std::remove(theFaulty.c_str());
        const std::string theClip = theRow.asB ? theB : theA;
        if (theRow.change) {
            ASSERT_TRUE(Remux(theClip, theFaulty, theRow.change));
        } else {
            ASSERT_EQ(Output("cd '" + theFolder.Path() + "' && ln -sf '" + theClip + "' clip.mp4 && " + theRow.script + " 2>&1"),
                      "");
        }
        const std::string theTag = std::to_string(++theCase);
        const std::string theSmart = theFolder.PathOf("smart" + theTag + ".mp4"),
                          theFull = theFolder.PathOf("full" + theTag + ".mp4");
        const std::string theJob = "--transition cross --frames 12 '" + (theRow.asB ? theA : theFaulty) + "' '" +
                                   (theRow.asB ? theFaulty : theB) + "' -o ";
        std::string theErrors;
        ASSERT_EQ(RunGlintweave("render " + theJob + "'" + theSmart + "'", nullptr, &theErrors), 0) << theErrors;
        ExpectNote(theErrors, theRow.note);
        ASSERT_EQ(RunGlintweave("render --reencode " + theJob + "'" + theFull + "'", nullptr, &theErrors), 0) << theErrors;
        EXPECT_EQ(FfprobeFrameCount(theSmart), FfprobeFrameCount(theFull));
        // A clip's own damage, copied, decodes as it does in the clip: nothing more.
        EXPECT_EQ(DecodeErrors(theSmart), DecodeErrors(theRow.note[0] ? theFull : theFaulty));
    }
}

// x264's lossless pictures are of another profile than the clips': a lossless movie copies
// nothing, says so in one line and in its plan, and shows the untouched frames as decoded.
TEST(SmartRender, ALosslessMovieCopiesNothingAndSaysSo)
{
    TemporaryFolder theFolder;
    const std::string theA = MakePatternClip(theFolder, "a.mp4", "testsrc2", "-c:v libx264 -g 25 -bf 2 -c:a aac", 2, true);
    const std::string theB = MakePatternClip(theFolder, "b.mp4", "testsrc", "-c:v libx264 -g 25 -bf 2 -c:a aac", 2, true);
    const std::string theMovie = theFolder.PathOf("lossless.mp4");
    const std::string theJob = "--transition cross --frames 12 --crf 0 '" + theA + "' '" + theB + "' -o '" + theMovie + "'";
    const char* const theNote = "glintweave: note: --crf 0: lossless pictures cannot sit beside copied ones, so every "
                                "frame is encoded";
    std::string thePrinted, theErrors;
    ASSERT_EQ(RunGlintweave("render --plan " + theJob, &thePrinted, &theErrors), 0) << theErrors;
    ExpectNote(theErrors, theNote);
    EXPECT_NE(thePrinted.find("\nnothing is copied: --crf 0: "), std::string::npos) << thePrinted;
    ASSERT_EQ(RunGlintweave("render --stats " + theJob, nullptr, &theErrors), 0) << theErrors;
    ExpectNote(theErrors, theNote);
    EXPECT_NE(theErrors.find("frames copied 0,"), std::string::npos) << theErrors;
    EXPECT_EQ(Output("ffprobe -v error -select_streams v -show_entries stream=profile -of csv=p=0 '" + theMovie + "'"),
              "High 4:4:4 Predictive\n");
    const std::vector<std::string> theHashes = PictureHashes(theMovie, -1, 38), theClip = PictureHashes(theA, -1, 38);
    EXPECT_EQ(theHashes, theClip);
}

// Where a clip's sound is what the movie carries and nothing changes it, its AAC packets are
// copied bit for bit; the encoded stretches around the transitions join them without a click or
// more error than a full render makes, and the movie plays as long and as much in step as one.
TEST(SmartRender, CopiesTheSoundWhereNothingChangesIt)
{
    TemporaryFolder theFolder;
    const std::string theAac = "-c:a aac", theA = MakeToneClip(theFolder, "a.mp4", "testsrc2", theAac);
    const auto theAPackets = SoundPackets(theA);
    const bool theGstreamer = RunCommand("command -v gst-launch-1.0 >/dev/null") == 0;
    if (!theGstreamer) std::fprintf(stderr, "note: gst-launch-1.0 is not installed: GStreamer does not play the movies\n");
    const SoundCase theCases[] = {
        {"Cross between two clips of AAC-LC at 48 kHz in stereo", "--transition cross --frames 12", true, "-c:a aac", true, true, ""},
        {"Cross from 2.28 s: clip B elsewhere on the track's frames", "--transition cross --frames 12 --at 2.28", true,
         "-c:a aac -b:a 96k", true, true, ""},
        {"In: the track starts encoded", "--transition in --frames 12", false, "", true, false, ""},
        {"Out: the track ends encoded", "--transition out --frames 12", false, "", true, false, ""},
        {"B with bursts every 70 ms, among them at the joins", "--transition cross --frames 12 --at 1.4", true, "-c:a aac", true,
         true, "", true},
        {"B at 44.1 kHz", "--transition cross --frames 12", true, "-c:a aac -ar 44100", true, false,
         "clip 2's sound is at 44100 Hz, the movie at 48000"},
        {"B in mono", "--transition cross --frames 12", true, "-c:a aac -ac 1", true, false, "clip 2's sound is mono, the movie stereo"},
        {"B in MP3", "--transition cross --frames 12", true, "-c:a libmp3lame", true, false, "clip 2's sound is mp3, not AAC"},
        {"--reencode", "--transition cross --frames 12 --reencode", true, "-c:a aac", false, false, "--reencode: all of it is encoded"},
    };
    int theCase = 0;
    for (const SoundCase& theRow : theCases) {
        SCOPED_TRACE(theRow.name);
        const std::string theTag = std::to_string(++theCase);
        const std::string theB = theRow.withB ? MakeToneClip(theFolder, "b" + theTag + ".mp4", "testsrc", theRow.soundB, theRow.clicksB) : "";
        const std::string theSmart = theFolder.PathOf("smart" + theTag + ".mp4"), theFull = theFolder.PathOf("full" + theTag + ".mp4"),
                          theLossless = theFolder.PathOf("lossless" + theTag + ".mkv");
        const std::string theJob = std::string(theRow.options) + " '" + theA + "'" + (theRow.withB ? " '" + theB + "'" : "") + " -o ";
        std::string theErrors, thePrinted;
        ASSERT_EQ(RunGlintweave("render " + theJob + "'" + theSmart + "'", nullptr, &theErrors), 0) << theErrors;
        const bool theReencoded = std::string(theRow.options).find("--reencode") != std::string::npos;
        ASSERT_EQ(RunGlintweave(std::string(theReencoded ? "render " : "render --reencode ") + theJob + "'" + theFull + "'",
                                nullptr, &theErrors),
                  0)
            << theErrors;
        ASSERT_EQ(RunGlintweave("render " + theJob + "'" + theLossless + "'", nullptr, &theErrors), 0) << theErrors;
        const std::vector<SoundRow> theRows = SoundPlanOf(theJob + "'" + theSmart + "'", thePrinted);
        ASSERT_FALSE(theRows.empty()) << thePrinted;

        // The rows tile the track; the copied ones hold the clips' own packets, in order.
        const auto thePackets = SoundPackets(theSmart);
        bool theCopiesA = false, theCopiesB = false, theWhyShown = !*theRow.whyNot;
        long theAt = 0;
        for (const SoundRow& theStretch : theRows) {
            EXPECT_NEAR(theStretch.first, theAt, 24) << theStretch.what;
            theAt = theStretch.end;
            if (theStretch.what.rfind("copied from clip ", 0) != 0) {
                EXPECT_EQ(theStretch.what, "encoded");
                theWhyShown = theWhyShown || theStretch.why.find(theRow.whyNot) != std::string::npos;
                continue;
            }
            const bool theFromA = theStretch.what.rfind("copied from clip 1", 0) == 0;
            (theFromA ? theCopiesA : theCopiesB) = true;
            const auto& theSource = theFromA ? theAPackets : SoundPackets(theB);
            std::vector<std::string> theCopied;
            // The track's first row shows from 0 what starts with the priming packet, at -1024.
            const long theFrom = theStretch.first == 0 ? -1024 : theStretch.first;
            for (const auto& [thePts, theHash] : thePackets)
                if (thePts >= theFrom - 24 && thePts < theStretch.end - 24) theCopied.push_back(theHash);
            EXPECT_NEAR(double(theCopied.size()), double(theStretch.end - theFrom) / 1024, 1.0);
            ASSERT_FALSE(theCopied.empty());
            const auto theStart = std::find_if(theSource.begin(), theSource.end(),
                                               [&](const auto& thePacket) { return thePacket.second == theCopied.front(); });
            ASSERT_NE(theStart, theSource.end()) << theStretch.what << ": its first packet is not the clip's";
            for (size_t i = 0; i < theCopied.size(); ++i) {
                ASSERT_LT(size_t(theStart - theSource.begin()) + i, theSource.size());
                EXPECT_EQ(theCopied[i], (theStart + long(i))->second) << theStretch.what << ", packet " << i;
            }
        }
        EXPECT_EQ(theCopiesA, theRow.copiesA) << thePrinted;
        EXPECT_EQ(theCopiesB, theRow.copiesB) << thePrinted;
        EXPECT_TRUE(theWhyShown) << thePrinted;

        // Each join, over the 50 ms around it, as close to the lossless mix as a full render is,
        // without a click; the clip's sound at most a frame off its place.
        const std::vector<float> theSmartSound = FfmpegSound(theSmart), theFullSound = FfmpegSound(theFull),
                                 theReference = FfmpegSound(theLossless);
        for (size_t i = 1; i < theRows.size(); ++i) {
            if (theRows[i].what.rfind("copied", 0) != 0 && theRows[i - 1].what.rfind("copied", 0) != 0) continue;
            const long theJoin = theRows[i].first;
            SCOPED_TRACE("join at sample " + std::to_string(theJoin));
            const SoundFit theOwn = FitAround(theSmartSound, theReference, theJoin, 1200, 1024),
                           theFullFit = FitAround(theFullSound, theReference, theJoin, 1200, 1024);
            EXPECT_EQ(theFullFit.lag, 0);
            EXPECT_LT(std::abs(theOwn.lag), 1024);
            EXPECT_GE(theOwn.snr, theFullFit.snr - 3.0) << "lag " << theOwn.lag;
            EXPECT_LT(theOwn.peakError, theOwn.peakSignal);
            std::printf("%s: join at %.3f s: SNR %.1f dB (--reencode %.1f dB), lag %d samples\n", theRow.name, theJoin / 48000.0,
                        theOwn.snr, theFullFit.snr, theOwn.lag);
            // The lag the plan names for the copied clip.
            const SoundRow& theCopiedRow = theRows[i].what.rfind("copied", 0) == 0 ? theRows[i] : theRows[i - 1];
            double theMs = 0;
            char theWay[8] = "";
            const size_t theComma = theCopiedRow.what.find(", ");
            if (theComma != std::string::npos && std::sscanf(theCopiedRow.what.c_str() + theComma + 2, "%lf ms %7s", &theMs, theWay) == 2) {
                EXPECT_NEAR(theOwn.lag, (std::string(theWay) == "late" ? 1 : -1) * theMs * 48, 3);
            } else {
                EXPECT_EQ(theOwn.lag, 0) << theCopiedRow.what;
            }
        }

        // As long as a full render, within a sound frame, and the sound where it starts.
        for (const char* theStream : {"a", "v"}) {
            EXPECT_NEAR(ProbedSeconds(theSmart, theStream, "duration"), ProbedSeconds(theFull, theStream, "duration"), 1024 / 48000.0)
                << theStream;
            EXPECT_NEAR(ProbedSeconds(theSmart, theStream, "start_time"), ProbedSeconds(theFull, theStream, "start_time"), 1024 / 48000.0)
                << theStream;
        }
        EXPECT_NEAR(double(theSmartSound.size()), double(theFullSound.size()), 1024);

        // FFmpeg, GStreamer and MLT play it through.
        std::string theDecoded;
        EXPECT_EQ(RunCommand("ffmpeg -v error -xerror -nostdin -i '" + theSmart + "' -f null -", &theDecoded, &theErrors), 0)
            << theErrors;
        EXPECT_EQ(theErrors, "");
        if (theGstreamer) {
            EXPECT_EQ(RunCommand("gst-launch-1.0 -q filesrc location='" + theSmart + "' ! decodebin ! fakesink", &theDecoded, &theErrors),
                      0)
                << theDecoded << theErrors;
            EXPECT_EQ(theDecoded.find("ERROR"), std::string::npos) << theDecoded;
        }
        std::string theMeltErrors;
        const std::string theMelt = "cd '" + theFolder.Path() + "' && HOME='" + theFolder.Path() + "' timeout 90 melt -silent -quiet '" +
                                    theSmart + "' -consumer avformat:melt.nut vcodec=rawvideo pix_fmt=yuv420p acodec=pcm_s16le real_time=-1";
        int theStatus = RunCommand(theMelt, nullptr, &theMeltErrors);
        if (theStatus == 124) theStatus = RunCommand(theMelt, nullptr, &theMeltErrors); // as above
        EXPECT_EQ(theStatus, 0) << theMeltErrors;
        EXPECT_EQ(FfprobeFrameCount(theFolder.PathOf("melt.nut")), FfprobeFrameCount(theFull));
    }
}
