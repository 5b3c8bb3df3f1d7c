// Clips conformed to another frame rate: each frame shows the picture presented at its time.
#include "videotestsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace videotest;

namespace {

// A 50 fps source of 40 distinct pictures (0.8 s) and files holding some of its pictures at
// their own times, all lossless, so a picture can be told by its pixels.
std::string MakeFromSource(const TemporaryFolder& theFolder, const std::string& theName, const std::string& theOptions)
{
    const std::string theSource = theFolder.PathOf("source50.mkv");
    std::string theCommand = "ffmpeg -v error -nostdin -y ";
    if (theName == "source50.mkv") theCommand += "-f lavfi -i testsrc2=s=64x48:r=50:d=0.8 -c:v ffv1 '" + theSource + "'";
    else theCommand += "-i '" + theSource + "' " + theOptions + " -c:v ffv1 '" + theFolder.PathOf(theName) + "'";
    EXPECT_EQ(std::system(theCommand.c_str()), 0) << theCommand;
    return theFolder.PathOf(theName);
}

struct ConformCase {
    const char* name;
    const char* options;                       // made from the 50 fps source by these
    std::function<bool(SInt32)> holdsPicture;  // which of the source's pictures the file keeps
    video::FrameRate rate;                     // conformed to
    SInt32 frames;                             // at that rate
};

TEST(ConformedClip, EachFrameShowsThePicturePresentedAtItsTime)
{
    TemporaryFolder theFolder;
    MakeFromSource(theFolder, "source50.mkv", "");
    std::unique_ptr<video::FrameSource> theSource = OpenClip(theFolder.PathOf("source50.mkv"));
    ASSERT_TRUE(theSource);
    ASSERT_EQ(theSource->Info().frameCount, 40);

    const auto theAll = [](SInt32) { return true; };
    const auto theEven = [](SInt32 n) { return n % 2 == 0; };
    const auto theTwoInFive = [](SInt32 n) { return n % 5 < 2; }; // pictures at 0, 20, 100, 120, 200 ms...
    for (const ConformCase& theCase : {ConformCase{"source50.mkv", "", theAll, {25, 1}, 20},
                                       ConformCase{"source50.mkv", "", theAll, {30000, 1001}, 24},
                                       ConformCase{"half25.mkv", "-vf \"select='not(mod(n,2))'\" -r 25", theEven, {50, 1}, 40},
                                       ConformCase{"variable.mkv", "-vf \"select='lt(mod(n,5),2)'\" -fps_mode vfr",
                                                   theTwoInFive, {25, 1}, 19}}) {
        SCOPED_TRACE(std::string(theCase.name) + " at " + std::to_string(theCase.rate.num) + "/" +
                     std::to_string(theCase.rate.den));
        const std::string thePath = theCase.options[0] ? MakeFromSource(theFolder, theCase.name, theCase.options)
                                                       : theFolder.PathOf(theCase.name);
        std::string theError;
        std::unique_ptr<video::FrameSource> theClip = video::FrameSource::Open(thePath, theCase.rate, theError);
        ASSERT_TRUE(theClip) << theError;
        EXPECT_EQ(theClip->Info().rate.num, theCase.rate.num);
        EXPECT_EQ(theClip->Info().rate.den, theCase.rate.den);
        EXPECT_EQ(theClip->Info().frameCount, theCase.frames);
        // Backwards too: the numbering must not depend on the order of access.
        for (bool theBackwards : {false, true}) {
            for (SInt32 i = 0; i < theClip->Info().frameCount; ++i) {
                const SInt32 k = theBackwards ? theClip->Info().frameCount - 1 - i : i;
                // Frame k plays at k / rate: the latest picture of the file at or before it.
                SInt32 thePicture = SInt32(SInt64(k) * 50 * theCase.rate.den / theCase.rate.num);
                while (!theCase.holdsPicture(thePicture)) --thePicture;
                ASSERT_EQ(FramePixels(*theClip, k), FramePixels(*theSource, thePicture)) << "frame " << k;
            }
        }
    }
}

TEST(ConformedClip, SoundKeepsItsTimeAndPitch)
{
    // A 50 fps clip with a 660 Hz tone, conformed to 25 fps: a frame holds 1/25 s of the tone.
    TemporaryFolder theFolder;
    video::SyntheticClip theClip = SmallClip();
    theClip.rate = {50, 1};
    theClip.frameCount = 50;
    theClip.toneHertz = 660;
    const std::string thePath = MakeClip(theFolder, "tone50.mkv", theClip);
    std::string theError;
    std::unique_ptr<video::FrameSource> theOwn = OpenClip(thePath);
    std::unique_ptr<video::FrameSource> theConformed = video::FrameSource::Open(thePath, video::FrameRate{25, 1}, theError);
    ASSERT_TRUE(theOwn && theConformed) << theError;
    ASSERT_EQ(theConformed->Info().frameCount, 25);
    video::AudioBlock theFrame, theFirstHalf, theSecondHalf;
    for (SInt32 k : {0, 7, 24}) {
        ASSERT_TRUE(theConformed->GetFrameAudio(k, theFrame, theError)) << theError;
        ASSERT_TRUE(theOwn->GetFrameAudio(2 * k, theFirstHalf, theError)) << theError;
        ASSERT_TRUE(theOwn->GetFrameAudio(2 * k + 1, theSecondHalf, theError)) << theError;
        ASSERT_EQ(theFrame.Length(), 1920);
        std::vector<float> theExpected = theFirstHalf.samples;
        theExpected.insert(theExpected.end(), theSecondHalf.samples.begin(), theSecondHalf.samples.end());
        EXPECT_EQ(theFrame.samples, theExpected) << "frame " << k;
    }
}

} // namespace

// Phones stamp their pictures a little either side of their places: such a clip keeps each
// picture's place at its constant rate, at that rate and conformed to another. One that halves
// its rate for a second varies, and each frame shows the picture presented at its time.
TEST(ConformedClip, PhoneTimestampsKeepTheirPlaces)
{
    TemporaryFolder theFolder;
    const std::string thePlain = theFolder.PathOf("plain.mp4");
    const std::string theMake = "ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=64x48:r=25:d=3 -c:v libx264 -g 25 -bf 2 "
                                "-video_track_timescale 600 '" + thePlain + "'";
    ASSERT_EQ(std::system(theMake.c_str()), 0) << theMake;
    // In ticks of 1/600 s, 24 a frame; the first picture stays where it is.
    const auto theRetimed = [&](const std::string& theName, const std::string& theShift) {
        const std::string theCommand = "ffmpeg -v error -nostdin -y -i '" + thePlain + "' -c copy -bsf:v \"setts=pts=PTS+" +
                                       theShift + ":dts=DTS+" + theShift + "\" -video_track_timescale 600 '" +
                                       theFolder.PathOf(theName) + "'";
        EXPECT_EQ(std::system(theCommand.c_str()), 0) << theCommand;
        return theFolder.PathOf(theName);
    };
    const std::string thePhone = theRetimed("phone.mp4", "if(N\\,4*(mod(N*7\\,3)-1)\\,0)");
    // Pictures 30 to 54 two frames apart, the rest a frame later for each.
    const std::string theHalved =
        theRetimed("halved.mp4", "if(gte(PTS\\,720)\\,min(PTS-720\\,600)\\,0):dts=DTS+if(gte(DTS\\,720)\\,min(DTS-720\\,600)\\,0)");
    std::unique_ptr<video::FrameSource> theSource = OpenClip(thePlain);
    ASSERT_TRUE(theSource);
    struct Case {
        const char* name;
        std::string path;
        video::FrameRate rate;                 // conformed to, or {0, 0} for its own
        video::FrameRate own;                  // its rate
        bool varies;
        SInt32 frames;
        std::function<SInt32(SInt32)> picture; // of the plain clip, that frame k shows
    };
    for (const Case& theCase :
         {Case{"phone at its own rate", thePhone, {0, 0}, {25, 1}, false, 75, [](SInt32 k) { return k; }},
          Case{"phone at 50 fps", thePhone, {50, 1}, {25, 1}, false, 150, [](SInt32 k) { return k / 2; }},
          Case{"phone at 29.97 fps", thePhone, {30000, 1001}, {25, 1}, false, 90,
               [](SInt32 k) { return SInt32(SInt64(k) * 25 * 1001 / 30000); }},
          Case{"halved at 25 fps", theHalved, {25, 1}, {0, 0}, true, 100, [](SInt32 k) {
                   return k < 30 ? k : k < 80 ? 30 + (k - 30) / 2 : k - 25;
               }}}) {
        SCOPED_TRACE(theCase.name);
        std::string theError;
        std::unique_ptr<video::FrameSource> theClip = video::FrameSource::Open(theCase.path, theCase.rate, theError);
        ASSERT_TRUE(theClip) << theError;
        const video::ClipInfo& theInfo = theClip->Info();
        EXPECT_EQ(theInfo.rateVaries, theCase.varies);
        // A varying clip's length is reckoned from its average rate, which may add a frame.
        if (!theCase.varies) {
            EXPECT_EQ(theInfo.ownRate.num, theCase.own.num);
            EXPECT_EQ(theInfo.ownRate.den, theCase.own.den);
            EXPECT_EQ(theInfo.frameCount, theCase.frames);
        }
        ASSERT_GE(theInfo.frameCount, theCase.frames);
        for (bool theBackwards : {false, true}) {
            for (SInt32 i = 0; i < theCase.frames; ++i) {
                const SInt32 k = theBackwards ? theCase.frames - 1 - i : i;
                ASSERT_EQ(FramePixels(*theClip, k), FramePixels(*theSource, theCase.picture(k))) << "frame " << k;
            }
        }
    }
}
