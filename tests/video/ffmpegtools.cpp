/*
 * Runs FFmpeg's command-line tools through a shell and reads their text output, for tests that
 * compare copied pictures with what those tools make and see. Output is the one place a command
 * runs. The clip makers pass 2>&1 with -v error, so any message FFmpeg prints fails the calling
 * test. PictureSteps builds on PacketTimes.
 */
#include "ffmpegtools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace videotest {

std::string Output(const std::string& theCommand)
{
    std::string thePrinted;
    FILE* thePipe = popen(theCommand.c_str(), "r");
    // A command that cannot start yields a message, not an empty string, so the callers' EXPECT_EQ
    // against "" still fails.
    if (!thePipe) return "(cannot run " + theCommand + ")";
    char theBuffer[4096];
    size_t theCount;
    while ((theCount = fread(theBuffer, 1, sizeof theBuffer, thePipe)) > 0) thePrinted.append(theBuffer, theCount);
    // The exit status is discarded: only what was printed counts.
    pclose(thePipe);
    return thePrinted;
}

std::string MakePatternClip(const TemporaryFolder& theFolder, const std::string& theName, const std::string& theSource,
                            const std::string& theOptions, double theSeconds, bool theWithSound)
{
    const std::string thePath = theFolder.PathOf(theName);
    const std::string theLength = std::to_string(theSeconds);
    // With 2 seconds the source reads testsrc2=s=320x240:r=25:d=2.000000, since std::to_string
    // prints six decimals.
    std::string theCommand = "ffmpeg -v error -nostdin -y -f lavfi -i " + theSource + "=s=320x240:r=25:d=" + theLength + " ";
    if (theWithSound) theCommand += "-f lavfi -i sine=f=330:d=" + theLength + " ";
    theCommand += theOptions + " '" + thePath + "' 2>&1";
    EXPECT_EQ(Output(theCommand), "") << theCommand;
    return thePath;
}

std::string RetimedClip(const TemporaryFolder& theFolder, const std::string& theSource, const std::string& theName,
                        const std::string& theShift, const std::string& theOptions)
{
    const auto theShiftOf = [&](const std::string& theTime) {
        std::string theExpression = theShift;
        // The search resumes past the inserted text, which itself holds TS, so PTS or DTS is not
        // replaced again endlessly.
        for (size_t theAt = 0; (theAt = theExpression.find("TS", theAt)) != std::string::npos; theAt += theTime.size())
            theExpression.replace(theAt, 2, theTime);
        // With theShift "N*2" the pts expression is "PTS+N*2".
        return theTime + "+" + theExpression;
    };
    const std::string thePath = theFolder.PathOf(theName);
    const std::string theCommand = "ffmpeg -v error -nostdin -y -i '" + theSource + "' -map 0 -c copy -bsf:v \"setts=pts=" +
                                   theShiftOf("PTS") + ":dts=" + theShiftOf("DTS") + "\" " + theOptions + " '" + thePath +
                                   "' 2>&1";
    EXPECT_EQ(Output(theCommand), "") << theCommand;
    return thePath;
}

std::vector<long long> PictureSteps(const std::string& thePath)
{
    std::vector<long long> theTimes;
    for (const auto& [theDts, thePts] : PacketTimes(thePath)) theTimes.push_back(thePts);
    // Sorting gives display order; n pictures give n-1 steps, and one or zero pictures give none.
    std::sort(theTimes.begin(), theTimes.end());
    std::vector<long long> theSteps;
    for (size_t i = 1; i < theTimes.size(); ++i) theSteps.push_back(theTimes[i] - theTimes[i - 1]);
    return theSteps;
}

std::vector<std::string> PictureHashes(const std::string& thePath, double theSeconds, int theCount)
{
    std::string theCommand = "ffmpeg -v error -nostdin ";
    if (theSeconds >= 0) theCommand += "-ss " + std::to_string(theSeconds) + " ";
    theCommand += "-i '" + thePath + "' -map 0:v ";
    if (theCount > 0) theCommand += "-frames:v " + std::to_string(theCount) + " ";
    // framemd5 lines starting with # are headers; the hash is each line's last comma-separated
    // field.
    std::istringstream theLines(Output(theCommand + "-f framemd5 - 2>/dev/null"));
    std::vector<std::string> theHashes;
    for (std::string theLine; std::getline(theLines, theLine);) {
        if (theLine.empty() || theLine[0] == '#') continue;
        theHashes.push_back(theLine.substr(theLine.rfind(',') + 1));
    }
    return theHashes;
}

std::vector<std::pair<long long, long long>> PacketTimes(const std::string& thePath)
{
    std::istringstream theLines(Output("ffprobe -v error -select_streams v -show_entries packet=dts,pts -of csv=p=0 '" +
                                       thePath + "'"));
    std::vector<std::pair<long long, long long>> theTimes;
    for (std::string theLine; std::getline(theLines, theLine);) {
        long long theDts = 0, thePts = 0;
        // The values are read pts first, then dts, and stored as (dts, pts); lines without two
        // numbers, such as N/A times, are skipped.
        if (std::sscanf(theLine.c_str(), "%lld,%lld", &thePts, &theDts) == 2) theTimes.emplace_back(theDts, thePts);
    }
    return theTimes;
}

double StreamSeconds(const std::string& thePath, char theKind)
{
    double theSeconds = -1;
    // Only the first number printed is read, so with several streams of theKind the first wins; -1
    // remains when nothing parses.
    std::sscanf(Output(std::string("ffprobe -v error -select_streams ") + theKind +
                       " -show_entries stream=duration -of csv=p=0 '" + thePath + "'")
                    .c_str(),
                "%lf", &theSeconds);
    return theSeconds;
}

} // namespace videotest
