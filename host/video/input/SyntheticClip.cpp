/*
 * Builds a test movie from FFmpeg's generator filters. MakeSyntheticClip wraps MakeClip so that an
 * allocation failure becomes an error line instead of an exception. MakeClip first checks the
 * pattern and the tone, then opens a MovieWriter and builds two filter graphs: one gives ARGB
 * pictures, the other a stereo float sine. For each frame it pulls one picture and copies it row
 * by row into a 32-bit GWorld. It then pulls the frame's share of samples and hands both to the
 * writer, and Finish ends the file.
 */
#include "SyntheticClip.h"

#include "AudioFrames.h"
#include "MovieWriter.h"
#include "AvSupport.h"

extern "C" {
#include <libavfilter/buffersink.h>
}

#include <cstring>
#include <new>

namespace video {

namespace {

// The pattern names MakeClip accepts; each is also the source filter it builds, since the chain
// text starts with the name.
constexpr const char* cPatterns[] = {"testsrc2", "testsrc", "smptehdbars", "smptebars", "rgbtestsrc", "mandelbrot"};

// A source filter chain ending in a sink: "theChain" is FFmpeg's filter-graph text.
struct Generator {
    // Owns every filter in the graph, sink included, so sink is usable only while graph is alive.
    GraphPtr graph;
    AVFilterContext* sink = nullptr;

    // Creates the sink first, then parses theChain with the sink bound as the open end labelled
    // "out", so the chain's last filter feeds it; configuration runs only when both steps
    // succeeded. On any failure outError is set and graph may hold a partly built graph until the
    // Generator goes.
    bool Build(const std::string& theChain, bool theAudio, std::string& outError)
    {
        graph.reset(avfilter_graph_alloc());
        if (!graph) {
            outError = "out of memory";
            return false;
        }
        const AVFilter* theSinkFilter = avfilter_get_by_name(theAudio ? "abuffersink" : "buffersink");
        int theResult = avfilter_graph_create_filter(&sink, theSinkFilter, "out", nullptr, nullptr, graph.get());
        AVFilterInOut* theOutputs = nullptr;
        AVFilterInOut* theInputs = avfilter_inout_alloc();
        // A failed allocation of the link list counts as ENOMEM, so the single error path below
        // reports it.
        if (theResult >= 0 && !theInputs) theResult = AVERROR(ENOMEM);
        if (theResult >= 0) {
            theInputs->name = av_strdup("out");
            theInputs->filter_ctx = sink;
            theInputs->pad_idx = 0;
            theInputs->next = nullptr;
            theResult = avfilter_graph_parse_ptr(graph.get(), theChain.c_str(), &theInputs, &theOutputs, nullptr);
        }
        // Freed on every path: parsing hands back in these lists whatever it left unlinked.
        avfilter_inout_free(&theInputs);
        avfilter_inout_free(&theOutputs);
        if (theResult >= 0) theResult = avfilter_graph_config(graph.get(), nullptr);
        if (theResult < 0) {
            outError = "cannot set up the generator " + Quoted(theChain) + ": " + ErrorText(theResult);
            return false;
        }
        return true;
    }
};

// Copies width * 4 bytes per row, one ARGB line, into the GWorld's rows, whose stride may differ
// from the frame's; the GWorld must be at least the frame's size. Always returns true.
bool CopyToGWorld(const AVFrame* theFrame, GWorldPtr theWorld)
{
    PixMapHandle thePixMap = GetGWorldPixMap(theWorld);
    Ptr theBase = GetPixBaseAddr(thePixMap);
    SInt32 theRowBytes = GetPixRowBytes(thePixMap);
    for (int theRow = 0; theRow < theFrame->height; ++theRow) {
        std::memcpy(theBase + SInt64(theRow) * theRowBytes, theFrame->data[0] + SInt64(theRow) * theFrame->linesize[0],
                    size_t(theFrame->width) * 4);
    }
    return true;
}

bool MakeClip(const std::string& thePath, const SyntheticClip& theClip, std::string& outError)
{
    bool theKnown = false;
    // An exact match against the list; any other name is refused here and never reaches the filter
    // parser.
    for (const char* thePattern : cPatterns) theKnown = theKnown || theClip.pattern == thePattern;
    if (!theKnown) {
        outError = "unknown test pattern " + Quoted(theClip.pattern);
        return false;
    }
    // A tone of 0 means no sound, so only a negative one or one above 20000 fails; at least one
    // frame is needed.
    if (theClip.frameCount <= 0 || theClip.toneHertz < 0 || theClip.toneHertz > 20000) {
        outError = "a test clip needs frames, and a tone between 0 and 20000 Hz";
        return false;
    }
    MovieSettings theSettings;
    theSettings.width = theClip.width;
    theSettings.height = theClip.height;
    theSettings.rate = theClip.rate;
    theSettings.withAudio = theClip.toneHertz > 0;
    theSettings.keyFrameInterval = theClip.keyFrameInterval;
    std::unique_ptr<MovieWriter> theWriter = MovieWriter::Create(thePath, theSettings, outError);
    if (!theWriter) return false;

    std::string theSize = std::to_string(theClip.width) + "x" + std::to_string(theClip.height);
    // The rate as num/den text, e.g. 30000/1001, so the generator runs at exactly the movie's
    // rate.
    std::string theRate = std::to_string(theClip.rate.num) + "/" + std::to_string(theClip.rate.den);
    Generator thePictures;
    if (!thePictures.Build(theClip.pattern + "=size=" + theSize + ":rate=" + theRate + ",format=argb", false, outError))
        return false;
    Generator theTone;
    // The sine is mono: pan copies it to both channels, and aformat gives packed float, the
    // interleaved layout AudioBlock's samples are copied from below.
    if (theSettings.withAudio &&
        !theTone.Build("sine=frequency=" + std::to_string(theClip.toneHertz) + ":sample_rate=" +
                           std::to_string(cAudioSampleRate) + ",pan=stereo|c0=c0|c1=c0,aformat=sample_fmts=flt",
                       true, outError))
        return false;

    GWorldPtr theWorld = nullptr;
    // Rect runs top, left, bottom, right, so the GWorld is theClip.width wide and theClip.height
    // high.
    Rect theBounds{0, 0, SInt16(theClip.height), SInt16(theClip.width)};
    if (NewGWorld(&theWorld, 32, &theBounds, nullptr, nullptr, 0) != noErr) {
        outError = "out of memory for a " + theSize + " picture";
        return false;
    }
    // Disposes of the GWorld on every return below.
    std::unique_ptr<OpaqueGrafPort, void (*)(GWorldPtr)> theWorldOwner(theWorld, DisposeGWorld);
    FramePtr thePicture(av_frame_alloc());
    FramePtr theSound(av_frame_alloc());
    AudioBlock theAudio;
    if (!thePicture || !theSound) {
        outError = "out of memory";
        return false;
    }
    for (SInt32 theFrame = 0; theFrame < theClip.frameCount; ++theFrame) {
        // Each call pulls the next generated picture; a failure here ends the clip with an error.
        int theResult = av_buffersink_get_frame(thePictures.sink, thePicture.get());
        if (theResult < 0) {
            outError = "the " + theClip.pattern + " generator stopped: " + ErrorText(theResult);
            return false;
        }
        CopyToGWorld(thePicture.get(), theWorld);
        av_frame_unref(thePicture.get());
        if (theSettings.withAudio) {
            // The same count GetFrameAudio gives for this frame, so a reader gets back exactly the
            // samples written with it.
            SInt32 theLength = AudioSamplesInFrame(theFrame, theClip.rate);
            // Returns exactly theLength samples, keeping the rest in the sink for the next frame.
            theResult = av_buffersink_get_samples(theTone.sink, theSound.get(), theLength);
            if (theResult < 0) {
                outError = "the tone generator stopped: " + ErrorText(theResult);
                return false;
            }
            const float* theSamples = reinterpret_cast<const float*>(theSound->data[0]);
            // nb_samples counts per channel, so the float count is doubled for stereo.
            theAudio.samples.assign(theSamples, theSamples + size_t(theSound->nb_samples) * cAudioChannels);
            av_frame_unref(theSound.get());
        }
        // Without sound the writer gets null rather than an empty block.
        if (!theWriter->AddFrame(theWorld, theSettings.withAudio ? &theAudio : nullptr, outError)) return false;
    }
    // Only here is the file ended; an earlier return leaves the writer to its destructor.
    return theWriter->Finish(outError);
}

} // namespace

// Catches only bad_alloc; MakeClip's own failures come back through outError.
bool MakeSyntheticClip(const std::string& thePath, const SyntheticClip& theClip, std::string& outError) noexcept
{
    try {
        return MakeClip(thePath, theClip, outError);
    } catch (const std::bad_alloc&) {
        outError = "out of memory making " + Quoted(FileNameOf(thePath));
        return false;
    }
}

} // namespace video
