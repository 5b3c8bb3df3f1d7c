/*
 * Turns a render job into the movie's segment list and its sound plan. PlanMovie first runs
 * PlanRender. ChooseCopiedClips then decides which clips may have packets copied and adds their
 * facts to the settings. Next it walks the clips in movie order, giving each its transition
 * segment and its untouched frames through AddUntouched and AddSegment, which share a running
 * movie frame so the segments abut. PlanSound runs last because it reads those segments: it places
 * copied AAC stretches inside each clip's untouched run and fills every gap with encoded
 * stretches. DescribeMoviePlan only reads the finished plan and prints it as a table.
 */
#include "MoviePlan.h"

#include "ClipCopy.h"
#include "SegmentReasons.h"
#include "SoundCopy.h"
#include "AvSupport.h"
#include "OutputFormats.h"

#include <algorithm>
#include <cmath>
extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstdio>

namespace {

// Appends one segment for clip frames [theFirst, theEnd) at movie frame ioMovieFrame, then moves
// ioMovieFrame to its end so the next segment follows with no gap. An empty or reversed range adds
// nothing and leaves ioMovieFrame as it was, so callers may pass pieces that turn out empty. clipB
// equals clip except in a Cross transition, and DescribeMoviePlan relies on that to tell a Cross
// apart.
void AddSegment(MoviePlan& ioPlan, const RenderJob& theJob, MovieSegment::Source theSource, size_t theClip,
                SInt32 theFirst, SInt32 theEnd, const std::string& theWhy, SInt32& ioMovieFrame)
{
    if (theFirst >= theEnd) return;
    MovieSegment theSegment;
    theSegment.source = theSource;
    theSegment.clip = theClip;
    theSegment.clipB = theClip;
    theSegment.first = theFirst;
    theSegment.end = theEnd;
    theSegment.movieFirst = ioMovieFrame;
    theSegment.movieEnd = ioMovieFrame + (theEnd - theFirst);
    theSegment.why = theWhy;
    if (theSource == MovieSegment::Source::RenderTransition) {
        if (theJob.which == 3) {
            // A Cross takes the next clip's frames from that clip's trimmed first frame; PlanMovie
            // then starts that clip's own segments theLength frames later.
            theSegment.clipB = theClip + 1;
            theSegment.firstB = ioPlan.render.trims[theClip + 1].first;
        }
        // An Out gets one extra movie frame for its end state. Clip frames [10, 40) placed at
        // movie frame 100 take [100, 131), and the next segment starts at 131.
        if (theJob.which == 1) ++theSegment.movieEnd;
        theSegment.why = ioPlan.render.deepTransitions
                             ? "the transition changes every picture; made of the clips' own samples at the movie's depth"
                             : "the transition changes every picture";
    } else if (theSource == MovieSegment::Source::PassDecoded) {
        // drawn is true exactly when some reason to draw the clip exists. A CopyPackets segment
        // keeps the default, and the readers here look at drawn only for PassDecoded.
        theSegment.whyDrawn = WhyClipDrawn(ioPlan.render, theClip);
        theSegment.drawn = !theSegment.whyDrawn.empty();
    }
    ioMovieFrame = theSegment.movieEnd;
    ioPlan.segments.push_back(theSegment);
}

// Examines the clips that may be copied, one at a time, and gives the movie those that can;
// outCopyOf holds each clip's place among them (-1: not copied) and outWhyNot the reason.
void ChooseCopiedClips(const RenderJob& theJob, MoviePlan& ioPlan, std::vector<int>& outCopyOf,
                       std::vector<std::string>& outWhyNot)
{
    const size_t theCount = theJob.clips.size();
    outCopyOf.assign(theCount, -1);
    // Every clip starts uncopied with the movie-wide reason; when that reason is set, no clip is
    // examined at all.
    outWhyNot.assign(theCount, ioPlan.smartWhyNot);
    if (!ioPlan.smartWhyNot.empty()) return;
    video::MovieSettings& theSettings = ioPlan.render.settings;
    for (size_t i = 0; i < theCount; ++i) {
        std::string& theWhy = outWhyNot[i];
        theWhy = WhyClipNotCopied(theJob, ioPlan.render, i);
        if (ioPlan.render.stills[i]) continue; // a still is drawn anyway: nothing to say
        video::ClipCopyFacts theFacts;
        std::string thePhrase;
        // A copied picture cannot be converted: one the movie would show otherwise is encoded.
        const std::string theChange = WhyClipConverted(ioPlan.render, i);
        if (theWhy.empty() && !theChange.empty()) theWhy = WhyClipChanged(i, theChange);
        // The && short-circuits, so the clip file is read only when no earlier reason was found.
        // FitsWithCopiedClips compares the clip against those accepted so far, so an earlier
        // clip's acceptance can turn a later one away.
        if (theWhy.empty() && (!video::ExamineClipForCopy(theJob.clips[i].path, theJob.output, theSettings, theFacts, thePhrase) ||
                               !video::FitsWithCopiedClips(theFacts, theSettings.copySources, thePhrase)))
            theWhy = WhyClipFailsExamination(i, thePhrase);
        if (!theWhy.empty()) {
            std::fprintf(stderr, "glintweave: note: %s: every frame of it is encoded\n", theWhy.c_str());
            continue;
        }
        // The clip's index in copySources is taken before its facts are moved in, so outCopyOf[i]
        // points at them.
        outCopyOf[i] = int(theSettings.copySources.size());
        theSettings.copySources.push_back(std::move(theFacts));
    }
}

// Frames [theFirst, theEnd) of clip theClip that no transition touches: copied between the
// clean splits within them where the clip is copied, encoded around those. theEnd is the
// clip's out point, or where a transition starts when theTransitionAfter.
void AddUntouched(MoviePlan& ioPlan, const RenderJob& theJob, size_t theClip, int theCopyOf,
                  const std::string& theWhyNot, SInt32 theFirst, SInt32 theEnd, bool theTransitionAfter,
                  SInt32& ioMovieFrame)
{
    using Source = MovieSegment::Source;
    // Not copied: the whole range becomes one re-encoded segment carrying the clip's reason.
    if (theCopyOf < 0) {
        AddSegment(ioPlan, theJob, Source::PassDecoded, theClip, theFirst, theEnd, theWhyNot, ioMovieFrame);
        return;
    }
    const video::ClipCopyFacts& theFacts = ioPlan.render.settings.copySources[size_t(theCopyOf)];
    // The copy must begin and end on clean splits inside the range. Range [0, 300) with splits at
    // 12 and 288 gives [0, 12) encoded, [12, 288) copied and [288, 300) encoded; AddSegment drops
    // an empty head or tail.
    const SInt32 theStart = theFacts.StartAtOrAfter(theFirst);
    const SInt32 theStop = theFacts.EndAtOrBefore(theEnd);
    // No pair of splits fits inside the range, so all of it is encoded, with the reason giving
    // where a copy could first start.
    if (theStart >= theStop) {
        AddSegment(ioPlan, theJob, Source::PassDecoded, theClip, theFirst, theEnd,
                   WhyCopyStartsLater(theClip, theStart, theFacts.frameCount), ioMovieFrame);
        return;
    }
    AddSegment(ioPlan, theJob, Source::PassDecoded, theClip, theFirst, theStart,
               WhyCopyStartsLater(theClip, theStart, theFacts.frameCount), ioMovieFrame);
    AddSegment(ioPlan, theJob, Source::CopyPackets, theClip, theStart, theStop, WhyClipCopied(), ioMovieFrame);
    // back() is the copy segment: theStart < theStop here, so AddSegment did push it.
    ioPlan.segments.back().copySource = size_t(theCopyOf);
    AddSegment(ioPlan, theJob, Source::PassDecoded, theClip, theStop, theEnd,
               WhyCopyEndsEarlier(theClip, theStop, theTransitionAfter), ioMovieFrame);
}

const char* TransitionName(SInt32 theWhich)
{
    // 1 reads as Out and 2 as In; every other value reads as Cross.
    return theWhich == 1 ? "Out" : theWhich == 2 ? "In" : "Cross";
}

std::string RangeText(SInt32 theFirst, SInt32 theEnd)
{
    // Prints a half-open range by its last member, so [125, 312) reads 125-311.
    return std::to_string(theFirst) + "-" + std::to_string(theEnd - 1);
}

// "clip 1, 'a.mp4': frames 125-311 of its 500 (--in 5, --out 12.5)"
std::string TrimText(const RenderJob& theJob, const RenderPlan& thePlan, size_t theClip)
{
    const TimelineClip& theGiven = theJob.clips[theClip];
    std::string theTimes;
    char theTime[48];
    // A negative in or out time was not given and is left out; a given one is divided by a million
    // and printed with %g.
    if (theGiven.inTime >= 0) {
        std::snprintf(theTime, sizeof theTime, "--in %g", double(theGiven.inTime) / 1e6);
        theTimes = theTime;
    }
    if (theGiven.outTime >= 0) {
        std::snprintf(theTime, sizeof theTime, "--out %g", double(theGiven.outTime) / 1e6);
        theTimes += (theTimes.empty() ? "" : ", ") + std::string(theTime);
    }
    const FrameStretch& theTrim = thePlan.trims[theClip];
    return "clip " + std::to_string(theClip + 1) + ", " + video::Quoted(theGiven.path) + ": frames " +
           RangeText(theTrim.first, theTrim.end) + " of its " + std::to_string(thePlan.lengths[theClip]) + " (" +
           theTimes + ")";
}

// A clip's untouched movie frames [outFirst, outEnd), from its segments that no transition
// touches, and how far they lie from its own frames; false when it has none.
bool UntouchedFrames(const MoviePlan& thePlan, size_t theClip, SInt32& outFirst, SInt32& outEnd, SInt32& outShift)
{
    bool theFound = false;
    for (const MovieSegment& theSegment : thePlan.segments) {
        if (theSegment.clip != theClip || theSegment.source == MovieSegment::Source::RenderTransition) continue;
        // The first matching segment gives movieFirst and the shift, and the last one gives
        // movieEnd. This holds because AddUntouched lays a clip's non-transition pieces back to
        // back. A first piece of clip frames from 24 at movie frame 130 gives a shift of 106.
        if (!theFound) {
            outFirst = theSegment.movieFirst;
            outShift = theSegment.movieFirst - theSegment.first;
        }
        outEnd = theSegment.movieEnd;
        theFound = true;
    }
    return theFound;
}

// Movie samples [theFirst, theEnd) of the track, encoded for theWhy.
void AddEncodedSound(MoviePlan& ioPlan, SInt64 theFirst, SInt64 theEnd, const std::string& theWhy)
{
    if (theFirst >= theEnd) return;
    std::vector<SoundStretch>& theSound = ioPlan.sound;
    // An encoded stretch that starts where the last encoded one ends extends that row, adding its
    // reason only if the row lacks it. After a copied stretch a new row always starts. [0, 4800)
    // followed by [4800, 9600) with a new reason becomes one row [0, 9600) carrying both reasons.
    if (!theSound.empty() && !theSound.back().copied && theSound.back().end == theFirst) {
        SoundStretch& theLast = theSound.back();
        theLast.end = theEnd;
        if (!theWhy.empty() && theLast.why.find(theWhy) == std::string::npos)
            theLast.why += (theLast.why.empty() ? "" : "; ") + theWhy;
        return;
    }
    SoundStretch theStretch;
    theStretch.first = theFirst;
    theStretch.end = theEnd;
    theStretch.why = theWhy;
    theSound.push_back(theStretch);
}

// Which stretches of the sound track are copied from the clips' AAC packets, where the movie's
// sound is a clip's as it is, and why the others are encoded.
void PlanSound(const RenderJob& theJob, MoviePlan& ioPlan)
{
    RenderPlan& theRender = ioPlan.render;
    video::MovieSettings& theSettings = theRender.settings;
    const size_t theCount = theJob.clips.size();
    // Every delay starts at zero, and all of them stay zero when the early return below is taken.
    ioPlan.soundDelays.assign(theCount, 0);
    const video::OutputFormat* theFormat = theRender.format;
    // No sound in the movie, or a format with no audio codec: no stretches are planned.
    if (!theSettings.withAudio || !theFormat || !theFormat->audioCodec) return;
    // Maps a movie frame to the first audio sample it owns at the movie's rate; every frame count
    // below becomes a sample position this way.
    const auto theSample = [&](SInt32 theFrame) { return video::FirstAudioSampleOfFrame(theFrame, theSettings.rate); };
    const SInt64 theTrackEnd = theSample(theRender.totalFrames);
    const std::string theMovieWhyNot = WhySoundNotCopied(theJob, theRender);
    // What each stretch of movie frames does to the sound, in movie order: a reason to encode it,
    // or nothing where a clip's sound is copied as it is.
    struct Part {
        SInt64 first, end;
        std::string why;
    };
    std::vector<Part> theParts;
    for (size_t i = 0; i < theCount; ++i) {
        SInt32 theFirst = 0, theEnd = 0, theShift = 0;
        std::string theWhy = theMovieWhyNot;
        const bool theUntouched = UntouchedFrames(ioPlan, i, theFirst, theEnd, theShift);
        video::SoundCopy theCopy;
        // A clip is examined for copying only if it has untouched frames, there is no movie-wide
        // reason, it has sound of its own and it is not a still. Any other clip gets a reason, and
        // its part is encoded.
        if (theUntouched && theWhy.empty() && theRender.infos[i].hasAudio && !theRender.stills[i]) {
            video::SoundCopyFacts theFacts;
            std::string thePhrase;
            if (!video::ExamineSoundForCopy(theJob.clips[i].path, theFacts, thePhrase)) {
                theWhy = WhyClipSoundNotCopied(i, thePhrase);
            } else {
                // Every frame holds the same number of samples: the clip keeps one place.
                const SInt64 theOffset = theSample(theShift);
                const SInt64 theDelay = video::SoundShiftOntoTrack(theFacts, theOffset);
                // For the clip that opens the movie, a packet may start up to one AAC frame before
                // sample 0; the stretch's start is clamped to 0 further down.
                const SInt64 theLow = theFirst == 0 ? -video::cAacFrame : theSample(theFirst);
                if (video::PlaceSoundCopy(theFacts, theOffset + theDelay, theLow, theSample(theEnd), theTrackEnd, theCopy)) {
                    ioPlan.soundDelays[i] = theDelay;
                    theSettings.soundCopies.push_back(theCopy);
                    SoundStretch theStretch;
                    theStretch.first = theCopy.first;
                    // A copy may run past the end of the track, so its row is cut there.
                    theStretch.end = std::min(theCopy.end, theTrackEnd);
                    theStretch.copied = true;
                    theStretch.clip = i;
                    theStretch.delay = theDelay;
                    theStretch.why = WhySoundCopied();
                    ioPlan.sound.push_back(theStretch); // placed among the encoded ones below
                } else {
                    theWhy = WhyClipSoundNotCopied(i, "is too short between its transitions to copy a packet of it");
                }
            }
        } else if (theUntouched && theWhy.empty()) {
            // A still or a clip with no sound gives silence, and that silence is encoded.
            theWhy = WhyClipSoundNotCopied(i, theRender.stills[i] ? "is a still's silence" : "is silence: the clip has none");
        }
        // Each untouched run becomes a part even when its sound is copied; its empty reason later
        // marks the encoded edges around the copy.
        if (theUntouched) theParts.push_back(Part{theSample(theFirst), theSample(theEnd), theWhy});
    }
    for (const MovieSegment& theSegment : ioPlan.segments) {
        if (theSegment.source != MovieSegment::Source::RenderTransition) continue;
        // Transition sound is the plug-in's mix, so every transition part is encoded.
        theParts.push_back(Part{theSample(theSegment.movieFirst), theSample(theSegment.movieEnd),
                                WhyTransitionSoundEncoded(theJob.which, theSegment.clip, theSegment.clipB)});
    }
    // Parts are sorted by their start so the fill below walks the track in order.
    std::sort(theParts.begin(), theParts.end(), [](const Part& a, const Part& b) { return a.first < b.first; });
    // The encoded stretches fill what the copied ones leave, with the reasons of the parts they
    // cover; a copied stretch's edge has a reason of its own.
    std::vector<SoundStretch> theCopied = std::move(ioPlan.sound);
    // A moved-from vector is valid but unspecified, so it is cleared before being filled again.
    ioPlan.sound.clear();
    SInt64 theAt = 0;
    // Encodes from theAt up to theEnd, splitting the gap by the parts it overlaps so each piece
    // keeps its part's reason. A part with an empty reason is the edge of a copied run and is
    // given the join reason.
    const auto theEncodeTo = [&](SInt64 theEnd) {
        for (const Part& thePart : theParts) {
            const SInt64 theFrom = std::max(theAt, thePart.first), theTo = std::min(theEnd, thePart.end);
            if (theFrom >= theTo) continue;
            AddEncodedSound(ioPlan, theFrom, theTo, thePart.why.empty() ? WhyJoinSoundEncoded() : thePart.why);
        }
        theAt = std::max(theAt, theEnd);
    };
    // Copied stretches were pushed in clip order, which is movie order, so each gap lies between
    // theAt and the next copy.
    for (SoundStretch& theStretch : theCopied) {
        theEncodeTo(std::max<SInt64>(0, theStretch.first));
        // A copy that starts before sample 0 is listed from 0.
        theStretch.first = std::max<SInt64>(0, theStretch.first);
        theAt = theStretch.end;
        ioPlan.sound.push_back(theStretch);
    }
    // Whatever follows the last copy is encoded up to the track's end.
    theEncodeTo(theTrackEnd);
}

std::string SecondsText(SInt64 theSamples)
{
    char theText[32];
    // Turns a sample position into seconds with three decimals.
    std::snprintf(theText, sizeof theText, "%.3f", double(theSamples) / video::cAudioSampleRate);
    return theText;
}

} // namespace

bool PlanMovie(HYPluginMainProc theMain, const RenderJob& theJob, MoviePlan& outPlan, std::string& outError,
               const std::function<bool()>& theStopped)
{
    // The plan is reset first so that a failure leaves no stale segments.
    outPlan = MoviePlan{};
    if (!PlanRender(theMain, theJob, outPlan.render, outError, theStopped)) return false;
    const RenderPlan& theRender = outPlan.render;
    outPlan.smartWhyNot = WhyMovieNotCopied(theJob, theRender);
    // The only reason the person did not choose outright.
    if (!outPlan.smartWhyNot.empty() && outPlan.smartWhyNot == WhyLosslessNotCopied(theJob))
        std::fprintf(stderr, "glintweave: note: %s\n", outPlan.smartWhyNot.c_str());
    const size_t theCount = theJob.clips.size();
    const SInt32 theLength = theRender.transitionFrames;
    std::vector<int> theCopyOf;
    std::vector<std::string> theWhyNot;
    ChooseCopiedClips(theJob, outPlan, theCopyOf, theWhyNot);
    using Source = MovieSegment::Source;
    SInt32 theMovieFrame = 0;
    for (size_t i = 0; i < theCount; ++i) {
        // A Cross has a transition after every clip but the last. An In has one only before the
        // first clip. Any other kind (Out) has one only after the last clip.
        const bool theTransitionHere = theJob.which == 3 ? i + 1 < theCount : theJob.which == 2 ? i == 0 : i + 1 == theCount;
        // A Cross showed the head of this clip in the transition before it; --at narrows the first.
        const FrameStretch& theTrim = theRender.trims[i];
        // Clip 0 uses the span PlanRender chose for clip A. In a Cross, each later clip skips the
        // theLength frames the previous transition already showed: clip 1 trimmed to [0, 200) with
        // a 30-frame Cross starts its own segments at 30.
        const SInt32 theFirst = i == 0 ? theRender.firstOfA : theTrim.first + (theJob.which == 3 ? theLength : 0);
        const SInt32 theEnd = i == 0 ? theRender.endOfA : theTrim.end;
        if (!theTransitionHere) {
            AddUntouched(outPlan, theJob, i, theCopyOf[i], theWhyNot[i], theFirst, theEnd, false, theMovieFrame);
        } else if (theJob.which == 2) {
            // An In's transition takes the first theLength frames, and the rest of the clip is
            // untouched.
            AddSegment(outPlan, theJob, Source::RenderTransition, i, theFirst, theFirst + theLength, "", theMovieFrame);
            AddUntouched(outPlan, theJob, i, theCopyOf[i], theWhyNot[i], theFirst + theLength, theEnd, false,
                         theMovieFrame);
        } else {
            // Out and Cross keep the last theLength frames for the transition. theTransitionAfter
            // picks the reason given to the encoded tail before it.
            AddUntouched(outPlan, theJob, i, theCopyOf[i], theWhyNot[i], theFirst, theEnd - theLength, true,
                         theMovieFrame);
            AddSegment(outPlan, theJob, Source::RenderTransition, i, theEnd - theLength, theEnd, "", theMovieFrame);
        }
    }
    // Sound is planned last because it reads the finished segments.
    PlanSound(theJob, outPlan);
    return true;
}

std::string DescribeMoviePlan(const RenderJob& theJob, const MoviePlan& thePlan)
{
    const video::MovieSettings& theSettings = thePlan.render.settings;
    // Every row goes through this 512-byte buffer, and snprintf cuts any longer row.
    char theLine[512];
    std::snprintf(theLine, sizeof theLine, "%s: %dx%d at %d/%d fps, %d frames\n", video::Quoted(theJob.output).c_str(),
                  int(theSettings.width), int(theSettings.height), int(theSettings.rate.num), int(theSettings.rate.den),
                  int(thePlan.render.totalFrames));
    std::string theText = theLine;
    // Picture details are printed only when there is a video codec. The libavutil name functions
    // return null for unknown values, which print as ?.
    if (!theSettings.videoCodec.empty()) {
        const char* theFormatName = av_get_pix_fmt_name(AVPixelFormat(theSettings.pixelFormat));
        const char* thePrimaries = av_color_primaries_name(AVColorPrimaries(theSettings.primaries));
        const char* theTransfer = av_color_transfer_name(AVColorTransferCharacteristic(theSettings.transfer));
        const char* theMatrix = av_color_space_name(AVColorSpace(theSettings.matrix));
        std::snprintf(theLine, sizeof theLine, "pictures: %s, %s, colours %s/%s/%s%s\n", theSettings.videoCodec.c_str(),
                      theFormatName ? theFormatName : "?", thePrimaries ? thePrimaries : "?", theTransfer ? theTransfer : "?",
                      theMatrix ? theMatrix : "?",
                      theSettings.hdr.hasDisplay || theSettings.hdr.hasLight ? ", with HDR10 metadata" : "");
        theText += theLine;
    }
    for (size_t i = 0; i < theJob.clips.size(); ++i)
        if (theJob.clips[i].Trimmed()) theText += TrimText(theJob, thePlan.render, i) + "\n";
    if (!thePlan.render.orientation.empty()) theText += "orientation: " + thePlan.render.orientation + "\n";
    if (!thePlan.smartWhyNot.empty()) theText += "nothing is copied: " + thePlan.smartWhyNot + "\n";
    std::snprintf(theLine, sizeof theLine, "%-13s  %-26s  %-14s  %s\n", "movie frames", "pictures", "clip frames", "why");
    theText += theLine;
    for (const MovieSegment& theSegment : thePlan.segments) {
        std::string theWhat, theClipFrames = RangeText(theSegment.first, theSegment.end), theWhy = theSegment.why;
        const std::string theClip = "clip " + std::to_string(theSegment.clip + 1);
        switch (theSegment.source) {
        case MovieSegment::Source::CopyPackets:
            theWhat = "copied from " + theClip;
            break;
        case MovieSegment::Source::PassDecoded:
            theWhat = "encoded from " + theClip;
            if (theSegment.drawn) theWhy += "; drawn: " + theSegment.whyDrawn;
            break;
        case MovieSegment::Source::RenderTransition:
            theWhat = std::string(TransitionName(theJob.which)) + ", " + theClip;
            // Only a Cross has a clipB that differs from clip. Its second range is the incoming
            // clip's frames, of the same length as the outgoing range.
            if (theSegment.clipB != theSegment.clip) {
                theWhat += " into clip " + std::to_string(theSegment.clipB + 1);
                theClipFrames +=
                    ", " + RangeText(theSegment.firstB, theSegment.firstB + theSegment.end - theSegment.first);
            }
            break;
        }
        std::snprintf(theLine, sizeof theLine, "%-13s  %-26s  %-14s  %s\n",
                      RangeText(theSegment.movieFirst, theSegment.movieEnd).c_str(), theWhat.c_str(),
                      theClipFrames.c_str(), theWhy.c_str());
        theText += theLine;
    }
    const video::OutputFormat* theFormat = thePlan.render.format;
    // Three cases: no sound at all, a container that carries none, or a track whose rows are
    // listed.
    if (!theSettings.withAudio) theText += "sound: none; the clips have none\n";
    else if (theFormat && !theFormat->audioCodec) theText += std::string("sound: none; ") + theFormat->extension + " carries none\n";
    else {
        const bool theCopies = !theSettings.soundCopies.empty();
        theText += std::string("sound: the clips' sound mixed into one track, faded by the plug-in, ") +
                   (theCopies ? "its AAC packets copied where nothing changes it, encoded around them\n" : "encoded\n");
        std::snprintf(theLine, sizeof theLine, "%-17s  %-38s  %s\n", "sound seconds", "sound", "why");
        theText += theLine;
        for (const SoundStretch& theStretch : thePlan.sound) {
            std::string theWhat = "encoded";
            if (theStretch.copied) {
                theWhat = "copied from clip " + std::to_string(theStretch.clip + 1);
                if (theStretch.delay != 0) {
                    char theDelay[48];
                    // The delay is converted from samples to milliseconds and called late when
                    // positive; at a rate of 48000, a delay of -1200 prints 25.0 ms early.
                    std::snprintf(theDelay, sizeof theDelay, ", %.1f ms %s", std::abs(double(theStretch.delay)) * 1000.0 / video::cAudioSampleRate,
                                  theStretch.delay > 0 ? "late" : "early");
                    theWhat += theDelay;
                }
            }
            std::snprintf(theLine, sizeof theLine, "%-17s  %-38s  %s\n",
                          (SecondsText(theStretch.first) + "-" + SecondsText(theStretch.end)).c_str(), theWhat.c_str(),
                          theStretch.why.c_str());
            theText += theLine;
        }
    }
    return theText;
}
