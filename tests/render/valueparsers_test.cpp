/*
 * Table-driven tests of the parsers for colours, frame sizes and times. Each table pairs a text
 * with the value it should give or with a refusal marker. Refusals are also checked against the
 * value the output held before the call.
 */
#include "ValueParsers.h"

#include <gtest/gtest.h>

#include <utility>

// Colours are read as FFmpeg's tools read them, with CSS's own values where the two differ.
TEST(ValueParsers, ColoursByNameAndNumber)
{
    const struct {
        const char* text;
        uint32_t rgb;
    } theColours[] = {
        {"orange", 0xFFA500},        {"ORANGE", 0xFFA500},        {"#ff8800", 0xFF8800},
        {"#FF8800", 0xFF8800},       {"#f80", 0xFF8800},          {"0xff8800", 0xFF8800},
        {"RebeccaPurple", 0x663399}, {"mediumpurple", 0x9370DB},  {"palevioletred", 0xDB7093},
        {"grey", 0x808080},          {"gray", 0x808080},          {"LightGray", 0xD3D3D3},
        {"lightgrey", 0xD3D3D3},     {"darkslategrey", 0x2F4F4F}, {"#ff8800ff", 0xFF8800},
    };
    for (const auto& theCase : theColours) {
        SCOPED_TRACE(theCase.text);
        // Starting from {1, 2, 3} means a parse that wrote nothing fails the comparison for every
        // wanted colour.
        Colour8 theColour{1, 2, 3};
        ASSERT_TRUE(ParseColour(theCase.text, theColour));
        // Packs the channels as 0xRRGGBB: orange's 255, 165, 0 give 0xFFA500.
        EXPECT_EQ((uint32_t(theColour.red) << 16) | (uint32_t(theColour.green) << 8) | theColour.blue, theCase.rgb);
    }
    // A render must be the same every time, and the fill has no transparency.
    for (const char* theText : {"random", "Random", "bikeshed", "red@0.5", "red@1", "#ff880080", "#ff88", "#f8",
                                "orangeish", "", "#gg8800"}) {
        SCOPED_TRACE(theText);
        Colour8 theColour{1, 2, 3};
        EXPECT_FALSE(ParseColour(theText, theColour));
        // Only red is compared: a refused text must not have overwritten the starting 1.
        EXPECT_EQ(theColour.red, 1);
    }
}

TEST(ValueParsers, FrameSizesAndTimes)
{
    const struct {
        const char* text;
        SInt32 width, height; // 0: refused
    } theSizes[] = {
        {"1280x720", 1280, 720}, {"hd1080", 1920, 1080}, {"uhd2160", 3840, 2160}, {"2x2", 2, 2},
        {"8192x8192", 8192, 8192}, {"1x720", 0, 0},     {"8194x2", 0, 0},        {"1280", 0, 0},
        {"wide", 0, 0},
    };
    // Accepted sizes reach from 2x2 to 8192x8192, while 1x720 and 8194x2 are refused; a refusal
    // must leave both outputs at their starting 0.
    for (const auto& theCase : theSizes) {
        SCOPED_TRACE(theCase.text);
        SInt32 theWidth = 0, theHeight = 0;
        EXPECT_EQ(ParseFrameSize(theCase.text, theWidth, theHeight), theCase.width != 0);
        EXPECT_EQ(theWidth, theCase.width);
        EXPECT_EQ(theHeight, theCase.height);
    }
    const struct {
        const char* text;
        double seconds; // below 0: refused
    } theTimes[] = {
        {"3", 3.0},        {"1.2", 1.2},  {"0", 0.0},   {"1:30.5", 90.5}, {"01:00:00", 3600.0},
        {"24:00:00", 86400.0}, {"86401", -1}, {"-1", -1}, {"1,5", -1},      {"soon", -1},
        {"", -1},
    };
    // Times run up to 24:00:00, which is 86400 s. The texts 86401, negative values, a comma used
    // as the decimal mark and empty text are all refused.
    for (const auto& theCase : theTimes) {
        SCOPED_TRACE(theCase.text);
        // -2 differs from the table's -1 marker, so a refusal that wrote -1 would still be caught.
        double theSeconds = -2.0;
        EXPECT_EQ(ParseSeconds(theCase.text, theSeconds), theCase.seconds >= 0.0);
        EXPECT_DOUBLE_EQ(theSeconds, theCase.seconds >= 0.0 ? theCase.seconds : -2.0);
    }
    // --in and --out keep libavutil's whole microseconds, which land on the same frame everywhere.
    for (const auto& [theText, theMicroseconds] : {std::pair{"1:02.5", 62500000}, std::pair{"0.04", 40000}}) {
        SInt64 theParsed = -1;
        EXPECT_TRUE(ParseMicroseconds(theText, theParsed)) << theText;
        EXPECT_EQ(theParsed, theMicroseconds) << theText;
    }
}
