/*
 * Tests ChooseSamples, which builds a 10-bit 4:2:0 picture by taking each sample whole from one of
 * up to three pictures, as a per-pixel choice table says. It also tests the HDR path:
 * ReadHdrLevels reads a frame's mastering display and content light side data into HdrLevels, and
 * X265HdrParams and X264HdrParams turn that into option strings. Flat pictures make every expected
 * sample known. Each HDR case sets side data, then checks both strings and the reason given for
 * what was left out.
 */
#include "HdrLevels.h"
#include "SampleChoice.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/mastering_display_metadata.h>
}

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A 4x2 yuv420p10le picture whose every luma sample is theLuma and chroma theU, theV.
video::FramePtr FlatPicture(uint16_t theLuma, uint16_t theU, uint16_t theV)
{
    // Alignment 0 lets FFmpeg choose the row padding, so linesize may exceed four two-byte
    // samples, and rows are always reached through linesize.
    video::FramePtr thePicture(av_frame_alloc());
    thePicture->format = AV_PIX_FMT_YUV420P10LE;
    thePicture->width = 4;
    thePicture->height = 2;
    EXPECT_EQ(av_frame_get_buffer(thePicture.get(), 0), 0);
    const uint16_t theValues[3] = {theLuma, theU, theV};
    for (int p = 0; p < 3; ++p) {
        // Chroma planes of 4:2:0 are halved both ways: the 4x2 luma plane has 2x1 chroma planes.
        const int theWidth = p ? 2 : 4, theHeight = p ? 1 : 2;
        for (int y = 0; y < theHeight; ++y)
            for (int x = 0; x < theWidth; ++x)
                reinterpret_cast<uint16_t*>(thePicture->data[p] + y * thePicture->linesize[p])[x] = theValues[p];
    }
    return thePicture;
}

uint16_t SampleAt(const AVFrame* thePicture, int thePlane, int x, int y)
{
    // linesize counts bytes, so the row offset is added before the cast to 16-bit samples.
    return reinterpret_cast<const uint16_t*>(thePicture->data[thePlane] + y * thePicture->linesize[thePlane])[x];
}

} // namespace

// Each sample is one picture's own, whole: luma by its pixel, chroma by the top-left pixel of
// the two by two it serves.
TEST(SampleChoice, EverySampleIsThePictureChosenForItsPixel)
{
    const video::FramePtr theA = FlatPicture(64, 512, 520), theB = FlatPicture(940, 100, 900), theFill = FlatPicture(300, 400, 600);
    video::FramePtr theMade = FlatPicture(0, 0, 0);
    // One choice per luma pixel, row by row across a width of 4: indices 0-3 are the top row and
    // 4-7 the bottom.
    const uint8_t theChoices[8] = {video::kFromA, video::kFromB, video::kFromB, video::kFromFill,
                                   video::kFromB, video::kFromA, video::kFromA, video::kFromA};
    ASSERT_TRUE(video::ChooseSamples(theA.get(), theB.get(), theFill.get(), theChoices, 4, theMade.get()));
    const uint16_t theLuma[8] = {64, 940, 940, 300, 940, 64, 64, 64};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(SampleAt(theMade.get(), 0, i % 4, i / 4), theLuma[i]) << i;
    // Chroma sample (0,0) serves pixels (0,0), (1,0), (0,1) and (1,1) and follows the top-left
    // one, choice 0, which is A: 512 and 520.
    EXPECT_EQ(SampleAt(theMade.get(), 1, 0, 0), 512);
    EXPECT_EQ(SampleAt(theMade.get(), 2, 0, 0), 520);
    // Chroma sample (1,0) follows pixel (2,0), choice 2, which is B, giving 100 and 900, even
    // though pixel (3,0) chose the fill.
    EXPECT_EQ(SampleAt(theMade.get(), 1, 1, 0), 100);
    EXPECT_EQ(SampleAt(theMade.get(), 2, 1, 0), 900);

    // A picture the choices name must be there, and of the same format.
    EXPECT_FALSE(video::ChooseSamples(theA.get(), theB.get(), nullptr, theChoices, 4, theMade.get()));
    const uint8_t theOnlyA[8] = {};
    EXPECT_TRUE(video::ChooseSamples(theA.get(), nullptr, nullptr, theOnlyA, 4, theMade.get()));
    // B is still named by the choices but is now 8-bit, unlike the made picture, so the call is
    // refused.
    theB->format = AV_PIX_FMT_YUV420P;
    EXPECT_FALSE(video::ChooseSamples(theA.get(), theB.get(), theFill.get(), theChoices, 4, theMade.get()));
}

// HDR10 metadata as x265 and x264 take it, and metadata with zero or absurd values left out
// with the reason.
TEST(HdrLevels, SaneMetadataGoesToTheEncodersAndTheRestIsLeftOutWithAReason)
{
    struct Case {
        const char* name;
        int maxLuminance, minLuminance; // in 1/10000 cd/m2
        int redX;                        // in 1/50000
        unsigned maxCll, maxFall;
        const char* x265;
        const char* why;
    };
    for (const Case& theCase :
         {Case{"a 1000 cd/m2 display", 10000000, 1, 34000, 1000, 400,
               "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1):max-cll=1000,400", ""},
          Case{"a peak of zero", 0, 0, 34000, 1000, 400, "max-cll=1000,400",
               "gives a mastering display of 0 to 0 cd/m2"},
          Case{"red outside the diagram", 10000000, 1, 60000, 1000, 400, "max-cll=1000,400",
               "gives a mastering display whose primaries lie outside the colour diagram"},
          Case{"no light levels", 10000000, 1, 34000, 0, 0,
               "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)",
               "gives light levels of 0 cd/m2 at most and 0 on average"},
          Case{"light above 10000 cd/m2", 10000000, 1, 34000, 20000, 400,
               "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)",
               "gives light levels of 20000 cd/m2 at most and 400 on average"}}) {
        SCOPED_TRACE(theCase.name);
        video::FramePtr thePicture(av_frame_alloc());
        AVMasteringDisplayMetadata* theDisplay = av_mastering_display_metadata_create_side_data(thePicture.get());
        ASSERT_NE(theDisplay, nullptr);
        // display_primaries runs red, green, blue, while the x265 string lists them green, blue,
        // red. A redX of 60000 gives x = 1.2, the out-of-diagram case.
        const int thePrimaries[3][2] = {{theCase.redX, 16000}, {13250, 34500}, {7500, 3000}};
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 2; ++i) theDisplay->display_primaries[c][i] = AVRational{thePrimaries[c][i], 50000};
        theDisplay->white_point[0] = AVRational{15635, 50000};
        theDisplay->white_point[1] = AVRational{16450, 50000};
        // L values are in 1/10000 cd/m2: 10000000/10000 is a 1000 cd/m2 peak, printed as
        // L(10000000,1).
        theDisplay->max_luminance = AVRational{theCase.maxLuminance, 10000};
        theDisplay->min_luminance = AVRational{theCase.minLuminance, 10000};
        // Both flags are set, so the reader sees primaries and luminance as present.
        theDisplay->has_primaries = theDisplay->has_luminance = 1;
        AVContentLightMetadata* theLight = av_content_light_metadata_create_side_data(thePicture.get());
        ASSERT_NE(theLight, nullptr);
        theLight->MaxCLL = theCase.maxCll;
        theLight->MaxFALL = theCase.maxFall;

        video::HdrLevels theLevels;
        std::string theWhy;
        // theWhy stays empty when everything is kept, as in the first case.
        video::ReadHdrLevels(nullptr, thePicture.get(), theLevels, theWhy);
        // Leaving out one part keeps the other: a zero peak still gives max-cll, and zero light
        // levels still give master-display.
        EXPECT_EQ(video::X265HdrParams(theLevels), theCase.x265);
        EXPECT_EQ(theWhy, theCase.why);
        // x264 takes the same values under its own names.
        std::string theX264 = theCase.x265;
        for (const auto& [theFrom, theTo] : {std::pair<std::string, std::string>{"master-display", "mastering-display"},
                                             std::pair<std::string, std::string>{"max-cll", "cll"}}) {
            // Only the first match is renamed; each key appears at most once here, so
            // "max-cll=1000,400" becomes "cll=1000,400".
            const size_t theAt = theX264.find(theFrom);
            if (theAt != std::string::npos) theX264.replace(theAt, theFrom.size(), theTo);
        }
        EXPECT_EQ(video::X264HdrParams(theLevels), theX264);
    }
}
