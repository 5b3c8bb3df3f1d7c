/*
 * Small FFmpeg helpers used across the video code: error and path texts for messages, a log level
 * set once, thread counts for codecs, and conversion between display matrices and quarter turns.
 */
#include "AvSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace video {

std::string ErrorText(int theCode)
{
    char theText[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(theCode, theText, sizeof theText);
    return theText;
}

std::string Quoted(const std::string& thePath)
{
    return "'" + thePath + "'";
}

std::string FileNameOf(const std::string& thePath)
{
    size_t theSlash = thePath.find_last_of('/');
    return theSlash == std::string::npos ? thePath : thePath.substr(theSlash + 1);
}

const char* KindOfFile(unsigned theMode)
{
    if (S_ISDIR(theMode)) return "a folder";
    if (S_ISCHR(theMode) || S_ISBLK(theMode)) return "a device";
    if (S_ISFIFO(theMode)) return "a pipe";
    if (S_ISSOCK(theMode)) return "a socket";
    return "not a regular file";
}

void QuietFFmpegLog()
{
    static std::once_flag lgOnce;
    // call_once sets the level a single time even when threads race, and reads the variable only
    // then.
    std::call_once(lgOnce, [] { av_log_set_level(std::getenv("GLINT_FFMPEG_LOG") ? AV_LOG_WARNING : AV_LOG_QUIET); });
}

int CodecThreadCount()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

int DecoderThreadCount(int theWidth, int theHeight)
{
    // At 1920x1080 this allows 8355840 / 2073600 = 4 threads, still capped by CodecThreadCount,
    // while 3840x2160 allows 1.
    constexpr int64_t cPixelsForAllThreads = 4 * 1920 * 1088;
    // A floor of one pixel keeps a zero or negative size from dividing by zero.
    const int64_t thePixels = std::max<int64_t>(int64_t(theWidth) * theHeight, 1);
    return static_cast<int>(std::clamp<int64_t>(cPixelsForAllThreads / thePixels, 1, CodecThreadCount()));
}

int QuarterTurnsOf(const int32_t* theMatrix)
{
    if (!theMatrix) return 0;
    const double theDeterminant = double(theMatrix[0]) * theMatrix[4] - double(theMatrix[1]) * theMatrix[3];
    // A determinant that is not positive means a mirrored or degenerate matrix, which is left as
    // stored; a NaN fails the test too.
    if (!(theDeterminant > 0.0)) return 0;
    const double theDegrees = -av_display_rotation_get(theMatrix); // clockwise
    if (std::isnan(theDegrees)) return 0;
    // Negative turns wrap into 0..3: -90 degrees rounds to -1, and (-1 % 4 + 4) % 4 gives 3.
    return int(((std::lround(theDegrees / 90.0) % 4) + 4) % 4);
}

// theTurns is reduced to 0..3 first, so -1 sets 270 degrees.
void DisplayMatrixOf(int theTurns, int32_t outMatrix[9])
{
    // FFmpeg sets a turn clockwise, and reads one back counterclockwise.
    av_display_rotation_set(outMatrix, 90.0 * (((theTurns % 4) + 4) % 4));
}

} // namespace video
