/*
 * Writes a planned movie. RenderToSink plans with PlanMovie, makes the sink from the final
 * settings, then walks the segments in order, opening each clip lazily. It hands each segment to
 * MovieRender as copied packets, decoded frames, drawn frames or a plug-in transition. MovieRender
 * uses the sink's frame count as the movie's position, takes sound for a frame only where copied
 * sound does not cover it, and reports progress to the observer. RenderMovie wraps this around a
 * movie file: it refuses an existing output unless told to replace it, and finishes the writer
 * only when every segment was written.
 */
#include "RenderMovie.h"

#include "AudioFrames.h"
#include "DeepTransition.h"
#include "FrameSource.h"
#include "MovieClips.h"
#include "MovieWriter.h"
#include "MoviePlan.h"
#include "SegmentReasons.h"
#include "TransitionRun.h"
#include "AvSupport.h"

#include <memory>

namespace {

// Lets a unique_ptr own a GWorld and dispose of it.
struct GWorldDeleter {
    void operator()(OpaqueGrafPort* theWorld) const { DisposeGWorld(theWorld); }
};

// Hands the movie's frames to the sink in order, with their sound, and counts them.
class MovieRender {
public:
    // Keeps references to the plan, the observer and the sink, so all three must outlive it.
    MovieRender(const RenderPlan& thePlan, const RenderObserver& theObserver, FrameSink& theSink, bool theProxy)
        : mPlan(thePlan), mObserver(theObserver), mSink(theSink), mProxy(theProxy)
    {
    }

    // Hands frames [theFirst, theEnd) of theClip to the sink as the decoder gave them, with their
    // sound at full level.
    bool PassDecodedFrames(video::FrameSource& theClip, SInt32 theFirst, SInt32 theEnd, std::string& outError)
    {
        video::AudioBlock theAudio;
        for (SInt32 theFrame = theFirst; theFrame < theEnd; ++theFrame) {
            const AVFrame* thePicture = theClip.DecodedFrame(theFrame, outError);
            if (!thePicture) return false;
            // The sink's count is the movie frame about to be written, and that is what TakesSound
            // is asked about, not the clip frame.
            const bool theSound = TakesSound(mSink.FramesWritten());
            if (theSound && !theClip.GetFrameAudio(theFrame, theAudio, outError)) return false;
            if (!mSink.AddDecodedFrame(thePicture, theSound ? &theAudio : nullptr, outError)) return false;
            if (mObserver.progress) mObserver.progress(mSink.FramesWritten(), mPlan.totalFrames);
        }
        return true;
    }

    // Copies frames [theFirst, theEnd) of theClip's packets into the sink, with their sound at
    // full level.
    bool CopyFrames(video::FrameSource& theClip, const video::ClipCopyFacts& theFacts, SInt32 theFirst, SInt32 theEnd,
                    std::string& outError)
    {
        // Clip frame minus movie frame: the callback gets movie frames and adds this back. Copying
        // clip frames [12, 288) after 100 written frames gives -88, so movie frame 100 reads clip
        // frame 12's sound.
        const SInt32 theOffset = theFirst - mSink.FramesWritten();
        video::AudioBlock theAudio;
        std::string theSoundError;
        // The callback can only return a block or null, so a sound error is kept in theSoundError.
        // After the first error no more sound is read, and the error is reported once the packets
        // are in.
        const auto theSoundOf = [&](SInt32 theMovieFrame) -> const video::AudioBlock* {
            if (mObserver.progress) mObserver.progress(theMovieFrame, mPlan.totalFrames);
            if (!TakesSound(theMovieFrame) || !theSoundError.empty()) return nullptr;
            return theClip.GetFrameAudio(theMovieFrame + theOffset, theAudio, theSoundError) ? &theAudio : nullptr;
        };
        if (!mSink.AddCopiedPackets(theFacts, theFirst, theEnd, theSoundOf, outError)) return false;
        if (!theSoundError.empty()) {
            outError = theSoundError;
            return false;
        }
        if (mObserver.progress) mObserver.progress(mSink.FramesWritten(), mPlan.totalFrames);
        return true;
    }

    // Draws frames [theFirst, theEnd) of theClips into a frame of the movie's size and hands them
    // to the sink, with their sound at full level.
    bool DrawFrames(MovieClips& theClips, SInt32 theFirst, SInt32 theEnd, std::string& outError)
    {
        // An empty range returns before any frame is allocated.
        if (theFirst >= theEnd) return true;
        // mCopy is allocated on first use and reused for every frame drawn.
        if (!NewFrameWorld(mCopy, outError)) return false;
        // In a proxy render the clips are asked for quick scaling.
        theClips.SetQuickFrames(mProxy);
        video::AudioBlock theAudio;
        for (SInt32 theFrame = theFirst; theFrame < theEnd; ++theFrame) {
            if (!theClips.DrawFrame(theFrame, mCopy.get(), outError)) return false;
            const bool theSound = TakesSound(mSink.FramesWritten());
            if (theSound && !theClips.GetFrameAudio(theFrame, theAudio, outError)) return false;
            if (!Write(mCopy.get(), theSound ? &theAudio : nullptr, outError)) return false;
        }
        return true;
    }

    // Runs the plug-in's transition on the two clips around a cut (or the one clip of an In or
    // an Out), writing each frame with the sound the plug-in mixed for it.
    // With theDeep, the plug-in draws from its flat pictures and the frames written are made of
    // the clips' own samples.
    bool RunTransitionOf(HYPluginMainProc theMain, MovieClips& theClips, const TransitionPlan& thePlan,
                         DeepTransition* theDeep, std::string& outError)
    {
        // With a DeepTransition the plug-in reads the flat pictures, while the sound below still
        // comes from theClips.
        HostSession theSession(theMain, theDeep ? theDeep->Frames() : static_cast<ClipFrames&>(theClips));
        size_t theMixesDone = 0;
        std::string theSinkError;
        const SInt32 theCount = mPlan.transitionFrames;
        const bool theRan = RunTransition(
            theSession, thePlan,
            [&](SInt32 theIndex, GWorldPtr theFrame) {
                // In deep mode the observer sees the composed movie frame from WriteComposed
                // instead of the flat drawing.
                if (mObserver.transitionFrame && !theDeep) mObserver.transitionFrame(theIndex, theCount, theFrame);
                const std::vector<AudioMix>& theMixes = theSession.AudioMixes();
                video::AudioBlock theMix;
                // The mix is sized to the samples of the movie frame being written. An index past
                // theCount, or a sink without sound, leaves it empty.
                if (theIndex < theCount && mSink.CarriesAudio()) {
                    theMix.samples.assign(
                        size_t(video::AudioSamplesInFrame(mSink.FramesWritten(), mPlan.settings.rate)) *
                            video::cAudioChannels,
                        0.0f);
                    video::AudioBlock theSound;
                    // The session's mixes accumulate, and theMixesDone marks those already
                    // handled. Each frame adds only the clip sound the plug-in asked for since the
                    // previous frame, each at its level, and LimitAudio then bounds the sum.
                    for (; theMixesDone < theMixes.size(); ++theMixesDone) {
                        // A failed read returns false from the callback, with the reason in
                        // theSinkError.
                        if (!theClips.GetFrameAudio(theMixes[theMixesDone].frameNumber, theSound, theSinkError))
                            return false;
                        video::AddAudioAtLevel(theMix, theSound, theMixes[theMixesDone].level);
                    }
                    video::LimitAudio(theMix);
                }
                // Out's end state is silent: the sound has faded out by then.
                theMixesDone = theMixes.size();
                if (theDeep)
                    return WriteComposed(*theDeep, theIndex, theFrame, mSink.CarriesAudio() ? &theMix : nullptr, theSinkError);
                return Write(theFrame, mSink.CarriesAudio() ? &theMix : nullptr, theSinkError);
            },
            outError);
        mPluginSeconds += theSession.PluginSeconds();
        // An error from the callback replaces RunTransition's own message.
        if (!theRan && !theSinkError.empty()) outError = theSinkError;
        return theRan;
    }

    double PluginSeconds() const { return mPluginSeconds; }

private:
    // Whether the sink takes the sound of movie frame theFrame: not where the movie copies the
    // clip's own sound packets, which then need not be decoded.
    bool TakesSound(SInt32 theFrame) const
    {
        // Sound is needed only if the sink carries it and MixNeeded, given the copied stretches,
        // holds for the frame's sample span, from its first sample to the next frame's first.
        return mSink.CarriesAudio() &&
               video::MixNeeded(mPlan.settings.soundCopies, video::FirstAudioSampleOfFrame(theFrame, mPlan.settings.rate),
                                video::FirstAudioSampleOfFrame(theFrame + 1, mPlan.settings.rate));
    }

    using WorldPtr = std::unique_ptr<OpaqueGrafPort, GWorldDeleter>;

    // A frame of the movie's size in ioWorld, unless it has one.
    bool NewFrameWorld(WorldPtr& ioWorld, std::string& outError) const
    {
        // Allocated once; later calls keep the existing frame.
        if (ioWorld) return true;
        const SInt32 theWidth = mPlan.settings.width, theHeight = mPlan.settings.height;
        // Rect is top, left, bottom, right, so the height comes before the width.
        Rect theBounds{0, 0, SInt16(theHeight), SInt16(theWidth)};
        GWorldPtr theWorld = nullptr;
        // A 32-bit frame; either an error code or a null world counts as failure.
        if (NewGWorld(&theWorld, 32, &theBounds, nullptr, nullptr, 0) != noErr || !theWorld) {
            outError = "out of memory for a frame of " + std::to_string(theWidth) + "x" + std::to_string(theHeight);
            return false;
        }
        ioWorld.reset(theWorld);
        return true;
    }

    bool WriteComposed(DeepTransition& theDeep, SInt32 theIndex, GWorldPtr theFrame, const video::AudioBlock* theAudio,
                       std::string& outError)
    {
        // Compose's frame stays valid only until its next call, so it is shown and written before
        // returning.
        const AVFrame* thePicture = theDeep.Compose(theFrame, outError);
        if (!thePicture) return false;
        // The observer sees the movie's frame, not the flat pictures the plug-in drew from.
        if (mObserver.transitionFrame) {
            if (!NewFrameWorld(mShown, outError)) return false;
            PixMapHandle thePixMap = GetGWorldPixMap(mShown.get());
            const video::ArgbPixels theTarget{reinterpret_cast<uint8_t*>(GetPixBaseAddr(thePixMap)),
                                              int(GetPixRowBytes(thePixMap)), int(mPlan.settings.width),
                                              int(mPlan.settings.height)};
            if (!mShownScaler.ToArgb(thePicture, theTarget, outError)) return false;
            mObserver.transitionFrame(theIndex, mPlan.transitionFrames, mShown.get());
        }
        // The composed frame is already in the movie's format, so it goes in as a decoded frame
        // rather than a drawn one.
        if (!mSink.AddDecodedFrame(thePicture, theAudio, outError)) return false;
        if (mObserver.progress) mObserver.progress(mSink.FramesWritten(), mPlan.totalFrames);
        return true;
    }

    bool Write(GWorldPtr theFrame, const video::AudioBlock* theAudio, std::string& outError)
    {
        // Hands an 8-bit drawn frame to the sink, then reports progress.
        if (!mSink.AddFrame(theFrame, theAudio, outError)) return false;
        if (mObserver.progress) mObserver.progress(mSink.FramesWritten(), mPlan.totalFrames);
        return true;
    }

    const RenderPlan& mPlan;
    const RenderObserver& mObserver;
    FrameSink& mSink;
    bool mProxy;
    double mPluginSeconds = 0.0;
    // The reusable frame DrawFrames draws into.
    WorldPtr mCopy;
    WorldPtr mShown; // a composed transition frame, for the observer
    video::FrameScaler mShownScaler;
};

// A movie file as a sink; the writer stays with the caller, who finishes it.
class MovieFileSink : public FrameSink {
public:
    // Keeps a reference only; the writer must outlive the sink.
    explicit MovieFileSink(video::MovieWriter& theWriter) : mWriter(theWriter) {}
    bool CarriesAudio() const override { return mWriter.CarriesAudio(); }
    bool AddFrame(GWorldPtr theFrame, const video::AudioBlock* theAudio, std::string& outError) override
    {
        return mWriter.AddFrame(theFrame, theAudio, outError);
    }
    bool AddDecodedFrame(const AVFrame* theFrame, const video::AudioBlock* theAudio, std::string& outError) override
    {
        return mWriter.AddDecodedFrame(theFrame, theAudio, outError);
    }
    bool AddCopiedPackets(const video::ClipCopyFacts& theClip, SInt32 theFirst, SInt32 theEnd,
                          const video::MovieWriter::SoundOfFrame& theSound, std::string& outError) override
    {
        return mWriter.AddCopiedPackets(theClip, theFirst, theEnd, theSound, outError);
    }
    SInt32 FramesWritten() const override { return mWriter.FramesWritten(); }

private:
    video::MovieWriter& mWriter;
};

} // namespace

bool RenderToSink(HYPluginMainProc theMain, const RenderJob& theJob, const FrameSinkMaker& theMakeSink,
                  const RenderObserver& theObserver, std::string& outError, RenderStatistics* outStatistics)
{
    MoviePlan theMoviePlan;
    if (!PlanMovie(theMain, theJob, theMoviePlan, outError, theObserver.stopped)) return false;
    const RenderPlan& thePlan = theMoviePlan.render;
    // The sink is made after planning because it needs the final settings, including the copy
    // sources and sound copies the plan added.
    std::unique_ptr<FrameSink> theSink = theMakeSink(thePlan.settings, outError);
    if (!theSink) return false;

    MovieRender theRender(thePlan, theObserver, *theSink, theJob.proxy);
    const TransitionPlan theTransition{theJob.which,
                                       theJob.speed,
                                       SInt16(thePlan.settings.width),
                                       SInt16(thePlan.settings.height),
                                       theJob.proxy,
                                       true,
                                       thePlan.transitionFrames};
    // Each clip is opened when its first segment comes and closed once the segments have moved
    // past it: at most the two around a cut are open.
    std::vector<std::unique_ptr<video::FrameSource>> theOpen(theJob.clips.size());
    const auto theClip = [&](size_t theIndex) -> video::FrameSource* {
        if (!theOpen[theIndex]) {
            // The first moving clip opens at its own rate when the job gives none; every other
            // clip is conformed to the movie's rate.
            const video::FrameRate theRate =
                theIndex == thePlan.firstMoving && theJob.rate.num == 0 ? video::FrameRate{0, 0} : thePlan.settings.rate;
            theOpen[theIndex] = OpenMovieClip(theJob.clips[theIndex].path, theRate, outError);
            if (theOpen[theIndex]) theOpen[theIndex]->SetMovieTurns(thePlan.settings.quarterTurns);
            // Every frame is asked for once.
            if (theOpen[theIndex] && !theOpen[theIndex]->Info().still) theOpen[theIndex]->SetCacheLimits(0, 0);
            // The same delay PlanSound used to place this clip's copied sound packets.
            if (theOpen[theIndex]) theOpen[theIndex]->SetSoundDelay(theMoviePlan.soundDelays[theIndex]);
            // Colours are converted only for clips the plan lists conversions for.
            if (theOpen[theIndex] && !thePlan.colourConversions[theIndex].empty())
                theOpen[theIndex]->SetShownColours(thePlan.shownColours, thePlan.shownFormat);
        }
        return theOpen[theIndex].get();
    };
    RenderStatistics theCounts;
    const auto theRenderSegment = [&](const MovieSegment& theSegment) {
        // Segments come in clip order, so every clip before this one can be closed; a Cross still
        // has clip and clip + 1 open.
        for (size_t i = 0; i < theSegment.clip; ++i) theOpen[i].reset();
        video::FrameSource* theA = theClip(theSegment.clip);
        if (!theA) return false;
        // Counted in movie frames, so an Out transition includes its end-state frame.
        const SInt32 theFrames = theSegment.movieEnd - theSegment.movieFirst;
        switch (theSegment.source) {
        case MovieSegment::Source::CopyPackets:
            if (!theRender.CopyFrames(*theA, thePlan.settings.copySources[theSegment.copySource], theSegment.first,
                                      theSegment.end, outError))
                return false;
            theCounts.copied += theFrames;
            break;
        case MovieSegment::Source::PassDecoded:
            // An undrawn segment goes to the sink as decoded. A drawn one goes through an
            // untrimmed MovieClips, whose frame numbers are the clip's own.
            if (!theSegment.drawn) {
                if (!theRender.PassDecodedFrames(*theA, theSegment.first, theSegment.end, outError)) return false;
                theCounts.passedDecoded += theFrames;
            } else {
                MovieClips theClips(*theA, nullptr, thePlan.stillFrames);
                if (!theRender.DrawFrames(theClips, theSegment.first, theSegment.end, outError)) return false;
                theCounts.passedDrawn += theFrames;
            }
            break;
        case MovieSegment::Source::RenderTransition: {
            // Only a Cross has a second clip; an In or an Out runs on one.
            video::FrameSource* theB = theSegment.clipB != theSegment.clip ? theClip(theSegment.clipB) : nullptr;
            if (theSegment.clipB != theSegment.clip && !theB) return false;
            MovieClips theClips(*theA, theB, thePlan.stillFrames);
            theClips.TrimClipA(theSegment.first, theSegment.end);
            // Trimming makes MovieClips frame 0 the segment's first frame, with B's frames
            // numbered right after A's.
            if (theB) theClips.TrimClipB(theSegment.firstB, theSegment.firstB + theSegment.end - theSegment.first);
            std::unique_ptr<DeepTransition> theDeep;
            // For an In or an Out, both drawn flags come from the same clip.
            if (thePlan.deepTransitions)
                theDeep = std::make_unique<DeepTransition>(theClips, thePlan.settings, thePlan.composeFormat,
                                                           !WhyClipDrawn(thePlan, theSegment.clip).empty(),
                                                           !WhyClipDrawn(thePlan, theSegment.clipB).empty());
            if (!theRender.RunTransitionOf(theMain, theClips, theTransition, theDeep.get(), outError)) return false;
            theCounts.rendered += theFrames;
            break;
        }
        }
        return true;
    };
    bool theRendered = true;
    // Stops at the first segment that fails.
    for (const MovieSegment& theSegment : theMoviePlan.segments)
        if (!(theRendered = theRenderSegment(theSegment))) break;
    // A render stopped early (a player closed) still counts what it made.
    if (outStatistics) {
        // The count is taken from the sink, so a partial render reports what was actually written.
        theCounts.frames = theSink->FramesWritten();
        theCounts.pluginSeconds = theRender.PluginSeconds();
        *outStatistics = theCounts;
    }
    return theRendered;
}

bool RenderMovie(HYPluginMainProc theMain, const RenderJob& theJob, const RenderObserver& theObserver,
                 std::string& outError, RenderStatistics* outStatistics)
{
    // The output is checked, and an existing file refused, before any planning is done.
    if (!video::CheckMovieOutput(theJob.output, outError)) return false;
    if (!theJob.replace && video::MovieOutputExists(theJob.output)) {
        outError = video::Quoted(video::FirstFileOf(theJob.output)) + " exists; give -y to replace it";
        return false;
    }
    std::unique_ptr<video::MovieWriter> theWriter;
    // The writer is created inside the sink maker so it gets the planned settings; it stays owned
    // here so it can be finished.
    const FrameSinkMaker theMakeSink = [&](const video::MovieSettings& theSettings,
                                           std::string& theError) -> std::unique_ptr<FrameSink> {
        theWriter = video::MovieWriter::Create(theJob.output, theSettings, theError);
        if (!theWriter) return nullptr;
        return std::make_unique<MovieFileSink>(*theWriter);
    };
    // Finish runs only when every segment succeeded, and theWriter is set by then because the sink
    // was made.
    return RenderToSink(theMain, theJob, theMakeSink, theObserver, outError, outStatistics) &&
           theWriter->Finish(outError);
}
