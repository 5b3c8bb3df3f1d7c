/*
 * Decodes a movie's sound through the ffmpeg command line into raw 48 kHz samples and measures it:
 * clipped samples, tone frequency, loudness, the amplitude of one tone, and a lag-searched fit
 * against reference sound. Decoded runs the command and reads its standard output as packed
 * samples. The float path keeps only the left channel, because the measures index mono sound by
 * sample and assume 48000 samples a second.
 */
#include "soundmeasure.h"

#include "programrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rendertest {

namespace {

template <typename Sample>
std::vector<Sample> Decoded(const std::string& thePath, const char* theFormat, int theChannels)
{
    std::string theBytes, theErrors;
    EXPECT_EQ(RunCommand("ffmpeg -v error -i '" + thePath + "' -vn -ac " + std::to_string(theChannels) +
                             " -ar 48000 -f " + theFormat + " -",
                         &theBytes, &theErrors),
              0)
        << theErrors;
    // Integer division drops any trailing partial sample, so the copy never reads past the decoded
    // bytes.
    std::vector<Sample> theSamples(theBytes.size() / sizeof(Sample));
    std::memcpy(theSamples.data(), theBytes.data(), theSamples.size() * sizeof(Sample));
    return theSamples;
}

} // namespace

std::vector<float> FfmpegSound(const std::string& thePath)
{
    // Mixing the channels down would weigh them: keep one as it is.
    const std::vector<float> theStereo = Decoded<float>(thePath, "f32le", 2);
    std::vector<float> theLeft(theStereo.size() / 2);
    // Samples come interleaved left, right, so even indices hold the left channel; an odd trailing
    // sample is dropped.
    for (size_t i = 0; i < theLeft.size(); ++i) theLeft[i] = theStereo[2 * i];
    return theLeft;
}

std::vector<short> FfmpegSamples(const std::string& thePath)
{
    // Both channels stay interleaved, so ClippedSamples counts clipped samples of either channel.
    return Decoded<short>(thePath, "s16le", 2);
}

long ClippedSamples(const std::vector<short>& theSamples)
{
    return std::count_if(theSamples.begin(), theSamples.end(), [](short s) { return s == 32767 || s == -32768; });
}

double ToneHertz(const std::vector<float>& theSound, size_t theFirst, size_t theCount)
{
    double theStart = -1, theEnd = -1;
    int theCrossings = 0;
    for (size_t i = theFirst; i + 1 < std::min(theSound.size(), theFirst + theCount); ++i) {
        if (theSound[i] < 0 && theSound[i + 1] >= 0) {
            // Linear interpolation between the two samples places the crossing: with -0.2 then 0.6
            // it lands at i + 0.25.
            const double theAt = double(i) + theSound[i] / (theSound[i] - theSound[i + 1]);
            if (theStart < 0) theStart = theAt;
            theEnd = theAt;
            ++theCrossings;
        }
    }
    // There are one fewer whole cycles than crossings, and they span theEnd - theStart samples:
    // 441 crossings spread over 48000 samples give 440 Hz. Fewer than two crossings give 0.
    return theCrossings > 1 ? (theCrossings - 1) * 48000.0 / (theEnd - theStart) : 0.0;
}

double RootMeanSquare(const std::vector<float>& theSound, size_t theFirst, size_t theCount)
{
    double theSum = 0;
    for (size_t i = theFirst; i < std::min(theSound.size(), theFirst + theCount); ++i) theSum += double(theSound[i]) * theSound[i];
    return std::sqrt(theSum / double(theCount));
}

double ToneAmplitude(const std::vector<float>& theSound, size_t theFirst, size_t theCount, double theHertz)
{
    double theCos = 0, theSin = 0;
    for (size_t i = theFirst; i < std::min(theSound.size(), theFirst + theCount); ++i) {
        const double thePhase = 2 * M_PI * theHertz * double(i) / 48000.0;
        theCos += theSound[i] * std::cos(thePhase);
        theSin += theSound[i] * std::sin(thePhase);
    }
    // This correlates the sound with a single frequency. A sine of amplitude A over whole cycles
    // sums to A·N/2, so doubling and dividing by N returns A: with A = 0.5 and N = 48000 the
    // hypotenuse is 12000 and the result is 0.5.
    return 2 * std::hypot(theCos, theSin) / double(theCount);
}

SoundFit FitAround(const std::vector<float>& theMovie, const std::vector<float>& theReference, long theCentre, long theHalf,
                   int theMostLag)
{
    SoundFit theBest;
    double theBestNoise = -1;
    // Cut short at the sound's ends, where no lag can reach past them.
    const long theFirst = std::max(theCentre - theHalf, long(theMostLag));
    // Since theFirst is at least theMostLag and theEnd is at most the reference size less
    // theMostLag, i - theLag stays inside the reference for every lag tried.
    const long theEnd = std::min({theCentre + theHalf, long(theReference.size()) - theMostLag, long(theMovie.size())});
    if (theCentre < theFirst || theCentre >= theEnd) {
        ADD_FAILURE() << "no sound around sample " << theCentre;
        return theBest;
    }
    for (int theLag = -theMostLag; theLag <= theMostLag; ++theLag) {
        double theNoise = 0;
        for (long i = theFirst; i < theEnd; ++i) {
            const double theError = double(theMovie[size_t(i)]) - theReference[size_t(i - theLag)];
            theNoise += theError * theError;
        }
        // Only a strictly smaller error replaces the best, so on a tie the most negative lag is
        // kept.
        if (theBestNoise >= 0 && theNoise >= theBestNoise) continue;
        theBestNoise = theNoise;
        theBest.lag = theLag;
    }
    double theSignal = 0;
    for (long i = theFirst; i < theEnd; ++i) {
        const double theSample = theReference[size_t(i - theBest.lag)];
        const double theError = std::fabs(double(theMovie[size_t(i)]) - theSample);
        theSignal += theSample * theSample;
        theBest.peakError = std::max(theBest.peakError, theError);
        theBest.peakSignal = std::max(theBest.peakSignal, std::fabs(theSample));
    }
    // The noise is floored at 1e-30, so an exact match gives a large finite ratio instead of
    // dividing by zero.
    theBest.snr = 10 * std::log10(theSignal / std::max(theBestNoise, 1e-30));
    return theBest;
}

} // namespace rendertest
