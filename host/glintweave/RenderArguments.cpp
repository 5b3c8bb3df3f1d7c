/*
 * Sets up the options that render and play share, takes clip operands with their trims, and checks
 * the whole command line. Every option writes straight into one RenderRequest by reference, so
 * that request must outlive the command. --in and --out values are collected as text, then
 * consumed by TakeClip when the next clip operand arrives; TakeClip appends that clip to job.clips
 * in command-line order. CheckRenderArguments then refuses trims left after the last clip, picks
 * the default transition and refuses options that clash.
 */
#include "RenderArguments.h"

#include "AvSupport.h"
#include "MovieWriter.h"
#include "ValueParsers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The names --preset accepts, listed in this order in its message.
constexpr const char* cPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                    "medium",    "slow",      "slower",   "veryslow", "placebo"};

constexpr const char* cTimeForms = "in seconds or as [HH:]MM:SS[.m]";

// An option whose value theParse stores; theWhat is what it takes, for the message.
template <typename Parse>
Option ValueOption(const char* theName, const char* theArgument, const char* theHelp, std::string theWhat,
                   Parse theParse)
{
    // On false the option reports theWhat, and the parser appends the value given. theWhat is
    // copied into the closure, so a temporary string may be passed.
    return Option{theName, theArgument, theHelp,
                  [theWhat, theParse](const std::string& theValue, std::string& outError) {
                      if (theParse(theValue)) return true;
                      outError = theWhat;
                      return false;
                  }};
}

// A whole number from theLeast to theMost.
bool ParseWhole(const std::string& theValue, long theLeast, long theMost, long& outNumber)
{
    // strtol skips leading white space. What follows must be one number with nothing after it,
    // inside the range, so "12x", "" and, with a least of 1, "0" are refused. A number too large
    // for long comes back clamped and fails the range test for the ranges used here. outNumber is
    // untouched on refusal.
    char* theEnd = nullptr;
    const long theNumber = std::strtol(theValue.c_str(), &theEnd, 10);
    if (theEnd == theValue.c_str() || *theEnd || theNumber < theLeast || theNumber > theMost) return false;
    outNumber = theNumber;
    return true;
}

Option SecondsOption(const char* theName, const char* theHelp, bool theAboveZero, double& outSeconds)
{
    // theAboveZero refuses a time of 0, as lengths need; --at accepts 0. The message says which
    // applies.
    return ValueOption(theName, "SECONDS", theHelp,
                       std::string(theAboveZero ? "takes a time above 0, " : "takes a time from 0, ") + cTimeForms,
                       [theAboveZero, &outSeconds](const std::string& theValue) {
                           double theSeconds = 0.0;
                           // outSeconds changes only once the time is accepted.
                           if (!ParseSeconds(theValue, theSeconds) || (theAboveZero && theSeconds <= 0.0)) return false;
                           outSeconds = theSeconds;
                           return true;
                       });
}

// --in or --out: kept as given, for the clip after it, once it parses.
Option TrimOption(const char* theName, const char* theHelp, std::vector<std::string>& outGiven)
{
    // Parses only so that a bad time is refused at once. The text is kept, and TakeClip parses it
    // again for the clip that follows.
    Option theOption = ValueOption(theName, "TIME", theHelp, std::string("takes a time from 0, ") + cTimeForms,
                                   [&outGiven](const std::string& theValue) {
                                       SInt64 theTime = 0;
                                       if (!ParseMicroseconds(theValue, theTime)) return false;
                                       outGiven.push_back(theValue);
                                       return true;
                                   });
    // Repeatable so that each clip may have its own --in and --out. Two before the same clip are
    // caught in TakeClip, with a message naming that clip.
    theOption.repeatable = true;
    return theOption;
}

std::string PresetList()
{
    std::string theList;
    // Builds "ultrafast, superfast, ..., placebo", with commas between names and none at the
    // start.
    for (const char* thePreset : cPresets) theList += (theList.empty() ? "" : ", ") + std::string(thePreset);
    return theList;
}

// A trim read before each clip: once each at most, and an --out after the --in.
bool TakeClip(const std::string& thePath, RenderRequest& ioRequest, std::string& outError)
{
    // inTime and outTime start as TimelineClip's constructor sets them. Below, a negative time is
    // treated as not given.
    TimelineClip theClip(thePath);
    const struct {
        const char* name;
        std::vector<std::string>& texts;
        SInt64& time;
    } theTrims[] = {{"--in", ioRequest.inTexts, theClip.inTime}, {"--out", ioRequest.outTexts, theClip.outTime}};
    for (const auto& theTrim : theTrims) {
        // Both lists were emptied after the previous clip, so more than one entry means two were
        // given before this clip.
        if (theTrim.texts.size() > 1) {
            outError = std::string(theTrim.name) + " is given twice before " + video::Quoted(thePath) +
                       ": give one for each clip, before it";
            return false;
        }
        // Its value was taken only once it had parsed.
        if (!theTrim.texts.empty()) ParseMicroseconds(theTrim.texts[0], theTrim.time);
    }
    // --out must come after the later of --in and 0. With --in 5, an --out of 3 or 5 is refused;
    // with no --in, an --out of 0 is refused as the clip's start.
    if (theClip.outTime >= 0 && theClip.outTime <= std::max<SInt64>(theClip.inTime, 0)) {
        const std::string theOut = "--out " + ioRequest.outTexts[0];
        // At most one text per trim reaches this point, so outTexts[0] is the --out given for this
        // clip.
        outError = theClip.inTime >= 0 ? theOut + " is not after --in " + ioRequest.inTexts[0] + " for " +
                                             video::Quoted(thePath) + ": give an --out later than its --in"
                                       : theOut + " is at the start of " + video::Quoted(thePath) +
                                             ": give an --out above 0";
        return false;
    }
    // Cleared so that the next clip starts without trims.
    ioRequest.inTexts.clear();
    ioRequest.outTexts.clear();
    // Clips are appended as they are read, so job.clips follows the command line.
    ioRequest.job.clips.push_back(theClip);
    return true;
}

bool IsMp4(const std::string& thePath)
{
    // The comparison ignores case, so "movie.MP4" counts as .mp4.
    if (thePath.size() < 4) return false;
    std::string theEnd = thePath.substr(thePath.size() - 4);
    for (char& c : theEnd) c = char(std::tolower(static_cast<unsigned char>(c)));
    return theEnd == ".mp4";
}

} // namespace

void AddRenderOptions(Command& ioCommand, bool theWantsOutput, RenderRequest& ioRequest)
{
    // Every closure below holds references to ioRequest and its job, which must outlive ioCommand.
    // PlayCommand keeps its request alive through the shared_ptr that check and run capture.
    RenderJob& theJob = ioRequest.job;
    // 0 means no transition was given. CheckRenderArguments replaces it with 3, the cross.
    theJob.which = 0;
    ioCommand.takeOperand = [&ioRequest](const std::string& theClip, std::string& outError) {
        return TakeClip(theClip, ioRequest, outError);
    };
    std::vector<Option>& theOptions = ioCommand.options;
    Option theTransition = TransitionOption("which transition, default cross: cross at every cut between two\n"
                                            "clips or more; in opens the movie on the first clip and out\n"
                                            "closes it on the last, the clips between joined by plain cuts",
                                            theJob.which);
    // Made optional here, since a transition left out gets the default.
    theTransition.required = false;
    theOptions.push_back(theTransition);
    theOptions.push_back(SpeedOption("0 (short) to 1 (long), default 0.5", theJob.speed));
    theOptions.push_back(ValueOption("--frames", "N", "the transition's length in frames (1 or more), instead of --speed",
                                     "takes a whole number of frames from 1 to 1000000",
                                     [&theJob](const std::string& theValue) {
                                         long theFrames = 0;
                                         if (!ParseWhole(theValue, 1, 1000000, theFrames)) return false;
                                         // Within range by now, so the narrowing cast keeps the
                                         // value.
                                         theJob.frames = SInt32(theFrames);
                                         return true;
                                     }));
    theOptions.push_back(SecondsOption("--duration",
                                       "the transition's length, instead of --speed: seconds (1.5) or\n"
                                       "[HH:]MM:SS[.m] (0:01.5), as for --at and --still-duration",
                                       true, theJob.seconds));
    theOptions.push_back(SecondsOption("--at",
                                       "where in the first clip the transition starts, from its --in;\n"
                                       "default: out and cross end with the clip, in starts with it\n"
                                       "(only with a single transition: one clip, or two for cross)",
                                       false, theJob.at));
    theOptions.push_back(TrimOption("--in",
                                    "before a clip: the movie takes it from its first frame shown at\n"
                                    "or after TIME (seconds, or [HH:]MM:SS[.m] as for --at), its sound\n"
                                    "from the same time; for that clip only, as FFmpeg's -ss for the\n"
                                    "-i after it; not for stills",
                                    ioRequest.inTexts));
    theOptions.push_back(TrimOption("--out",
                                    "before a clip: the movie takes it up to its last frame shown\n"
                                    "before TIME, default its end; for that clip only",
                                    ioRequest.outTexts));
    theOptions.push_back(SecondsOption("--still-duration",
                                       "how long a still picture (PNG, JPEG) among the clips lasts,\n"
                                       "default 3; it is fitted into the frame on black, and silent",
                                       true, theJob.stillSeconds));
    theOptions.push_back(ValueOption("--fill", "COLOUR",
                                     "the fill colour of out and in: #RRGGBB, #RGB, 0xRRGGBB or a CSS\n"
                                     "colour name",
                                     "takes #RRGGBB, #RGB, 0xRRGGBB or a CSS colour name such as orange, opaque",
                                     [&ioRequest](const std::string& theValue) {
                                         Colour8 theColour{};
                                         if (!ParseColour(theValue, theColour)) return false;
                                         // The colour goes into the settings changes that this run
                                         // applies through OneRenderSettings, not into the job.
                                         // --region below works the same way.
                                         ioRequest.changes.fill = theColour;
                                         return true;
                                     }));
    theOptions.push_back(ValueOption("--region", "L,R,T,B",
                                     "the part of the frame that dissolves, as fractions of its width\n"
                                     "and height (0,1,0,1 is the whole frame)\n"
                                     "--fill and --region hold for this render only: the saved\n"
                                     "settings are used for the rest and never changed",
                                     "takes LEFT,RIGHT,TOP,BOTTOM, fractions from 0 to 1 with left below right and "
                                     "top below bottom",
                                     [&ioRequest](const std::string& theValue) {
                                         std::array<double, 4> theRegion{};
                                         if (!ParseRegion(theValue, theRegion)) return false;
                                         ioRequest.changes.region = theRegion;
                                         return true;
                                     }));
    theOptions.push_back(ValueOption("--size", "WxH",
                                     "output size (or a name: hd720, hd1080, uhd2160, ...), default\n"
                                     "the first moving clip's (a movie of stills only: 1920x1080);\n"
                                     "a clip of another shape is fitted inside the frame on black",
                                     "takes WIDTHxHEIGHT from 2x2 to 8192x8192 or a name such as hd1080",
                                     [&theJob](const std::string& theValue) {
                                         // ParseFrameSize writes width and height itself, and its
                                         // result decides whether the value is accepted.
                                         return ParseFrameSize(theValue, theJob.width, theJob.height);
                                     }));
    theOptions.push_back(ValueOption("--rate", "R",
                                     "frames a second (25, 29.97, 30000/1001, ntsc, ...), default the\n"
                                     "first moving clip's (a movie of stills only: 30); a clip of\n"
                                     "another rate plays at its own speed",
                                     cFrameRateForms, [&theJob](const std::string& theValue) {
                                         return ParseFrameRate(theValue, theJob.rate.num, theJob.rate.den);
                                     }));
    theOptions.push_back(FlagOption("--proxy",
                                    "a quick proxy: half the size each way, quickly scaled and\n"
                                    "encoded; the plug-in mixes no sound into a proxy's transition",
                                    theJob.proxy));
    theOptions.push_back(BundleOption(ioRequest.bundlePath));
    theOptions.push_back(FlagOption("--stats",
                                    "afterwards, print on stderr the time taken and the plug-in's\n"
                                    "own share of it",
                                    ioRequest.stats));
    // Play stops here, without -o and without every option added after it.
    if (!theWantsOutput) return;
    Option theOutput = TextOption("-o", "OUTPUT",
                                  ".mp4 (H.264 or HEVC, AAC), .mov (ProRes 422 HQ, PCM), .mkv (lossless\n"
                                  "UT Video, FLAC), .y4m, or .png\n"
                                  "(one picture a frame: shot_%04d.png)",
                                  theJob.output);
    // Required, so the parser reports "-o OUTPUT is missing" when it is absent.
    theOutput.required = true;
    theOptions.push_back(theOutput);
    theOptions.push_back(FlagOption("-y",
                                    "replace OUTPUT if it exists (without it, an existing OUTPUT\n"
                                    "is refused)",
                                    theJob.replace));
    theOptions.push_back(FlagOption("--plan",
                                    "print what each stretch of the movie is made from, and why,\n"
                                    "and write no movie",
                                    ioRequest.plan));
    theOptions.push_back(FlagOption("--reencode", "encode every frame, copying none of the clips' pictures",
                                    theJob.reencode));
    theOptions.push_back(ValueOption("--crf", "N", ".mp4 only: the encoder's quality, 0 (x264: lossless, copying\nnothing) to 51, default 18 (x265: 20)",
                                     "takes a whole number from 0 to 51", [&theJob](const std::string& theValue) {
                                         long theCrf = 0;
                                         if (!ParseWhole(theValue, 0, 51, theCrf)) return false;
                                         theJob.crf = int(theCrf);
                                         return true;
                                     }));
    theOptions.push_back(ValueOption("--preset", "NAME", ".mp4 only: the encoder's speed, ultrafast to placebo, default\nveryfast",
                                     "is one of " + PresetList(), [&theJob](const std::string& theValue) {
                                         // --preset is not repeatable, so preset is empty on
                                         // entry. A non-empty result therefore means the value
                                         // matched a listed name exactly.
                                         for (const char* thePreset : cPresets)
                                             if (theValue == thePreset) theJob.preset = theValue;
                                         return !theJob.preset.empty();
                                     }));
    theOptions.push_back(ValueOption("--codec", "NAME",
                                     ".mp4 only: h264 or hevc, default the first moving clip's\n"
                                     "(HEVC from HEVC clips, else H.264), at its depth",
                                     "is h264 or hevc", [&theJob](const std::string& theValue) {
                                         // Any other name is refused, and the default kFollowClips
                                         // stays.
                                         if (theValue == "h264") theJob.codec = video::VideoCodecChoice::kH264;
                                         else if (theValue == "hevc") theJob.codec = video::VideoCodecChoice::kHevc;
                                         else return false;
                                         return true;
                                     }));
}

bool CheckRenderArguments(const Arguments& theClips, RenderRequest& ioRequest, std::string& outError)
{
    RenderJob& theJob = ioRequest.job;
    // Each trim is consumed by the clip after it, so any left over came after the last clip. The
    // last leftover is named, and --in's takes precedence over --out's when both remain.
    if (!ioRequest.inTexts.empty() || !ioRequest.outTexts.empty()) {
        const bool theIn = !ioRequest.inTexts.empty();
        outError = std::string(theIn ? "--in " : "--out ") + (theIn ? ioRequest.inTexts : ioRequest.outTexts).back() +
                   " comes after the last clip: give --in and --out before the clip they trim";
        return false;
    }
    // A transition left at 0 becomes 3, the cross. A wrong clip count then gets a message about
    // the default instead of CheckClipCount's own.
    if (theJob.which == 0) {
        theJob.which = 3;
        if (!CheckClipCount(theJob.which, theClips.size(), false, outError)) {
            outError = "a cross, the default transition, takes two clips or more; give --transition in or out "
                       "for " + std::string(theClips.empty() ? "a clip" : "one clip");
            return false;
        }
    }
    // For a transition that was given, this is the only clip-count check. For the default, it
    // passes again.
    if (!CheckClipCount(theJob.which, theClips.size(), false, outError)) return false;
    // Both set the transition's length, so a frame count above 0 and a duration above 0 together
    // are refused.
    if (theJob.frames > 0 && theJob.seconds > 0.0) {
        outError = "give one of --frames and --duration";
        return false;
    }
    // A crf of 0 or more, or a non-empty preset, means the option was given. Both need an output
    // that IsMp4 accepts.
    if ((theJob.crf >= 0 || !theJob.preset.empty()) && !IsMp4(theJob.output)) {
        outError = "--crf and --preset are for .mp4 outputs only";
        return false;
    }
    // kFollowClips is the default, so any other value came from --codec.
    if (theJob.codec != video::VideoCodecChoice::kFollowClips && !IsMp4(theJob.output)) {
        outError = "--codec is for .mp4 outputs only";
        return false;
    }
    return true;
}

bool CheckOutput(const RenderJob& theJob, std::string& outError)
{
    // Gathers the clip paths so that CheckOutputSparesInputs can weigh the output against them.
    // CheckMovieOutput runs only if that check passes.
    std::vector<std::string> theInputs;
    for (const TimelineClip& theClip : theJob.clips) theInputs.push_back(theClip.path);
    return video::CheckOutputSparesInputs(theJob.output, theInputs, outError) &&
           video::CheckMovieOutput(theJob.output, outError);
}
