/*
 * Drives a FrameOutput chosen by the path's extension one frame at a time, pairing every picture
 * with exactly one frame's sound, and turns every failure, running out of memory included, into an
 * error string. Create checks the path and settings, opens a container or PNG-sequence output and
 * wraps it in an Impl. AddFrame, AddDecodedFrame and AddCopiedPackets write pictures first and
 * then sound through Impl::WriteSound, which advances framesWritten, and Finish completes the
 * output. Impl's failure and finished fields gate every later call: after the first error the
 * output is released and each call reports that error.
 */
#include "MovieWriter.h"

#include "ClipPackets.h"
#include "FrameOutput.h"
#include "H264Syntax.h"
#include "PendingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace video {

struct MovieWriter::Impl {
    MovieSettings settings;
    std::unique_ptr<FrameOutput> output;
    std::string description;
    bool carriesAudio = false;
    std::string failure; // the first error; the writer refuses further work after it
    // Counts frames whose picture and sound both went out; it sets each frame's sound length and
    // the first PTS of copied stretches.
    SInt32 framesWritten = 0;
    bool finished = false;
    AudioBlock audio;

    // Every public writing call starts here, so after a failure or a successful Finish nothing
    // more is done and the reason comes back.
    bool Refuse(std::string& outError) const
    {
        if (failure.empty() && !finished) return false;
        outError = finished ? "the movie is already finished" : failure;
        return true;
    }
    // Returns false so callers can return its result directly; the message stays as the answer to
    // every later call.
    bool Fail(std::string& outError)
    {
        failure = outError;
        output.reset(); // discards what was written
        return false;
    }
    // The sound of the frame just written, which then counts as written.
    bool WriteSound(const AudioBlock* theAudio, std::string& outError)
    {
        // framesWritten advances even for outputs without sound, so frame numbering is the same
        // for every format.
        if (output->CarriesAudio()) {
            if (theAudio) audio = *theAudio;
            else audio.samples.clear();
            // A null block becomes an empty one that FitAudioLength extends to this frame's sample
            // count, giving silence.
            if (!FitAudioLength(audio, AudioSamplesInFrame(framesWritten, settings.rate), outError)) return false;
            ClipAudio(audio);
            if (!output->WriteAudio(audio, outError)) return false;
        }
        ++framesWritten;
        return true;
    }
};

bool CheckMovieOutput(const std::string& thePath, std::string& outError, OutputKind theKind) noexcept
{
    try {
        if (!CheckOutputIsNoFolderOrDevice(thePath, theKind == OutputKind::kMatte ? "matte.mkv" : "movie.mp4", outError))
            return false;
        const OutputFormat* theFormat = OutputFormatFor(thePath, outError, theKind);
        if (!theFormat) return false;
        // A format without a muxer is the PNG sequence: it needs a writable folder and checks on
        // the pictures already there, not on one file.
        if (!theFormat->muxer) return CheckOutputFolder(thePath, outError) && CheckPngSequenceOutput(thePath, outError);
        return CheckOutputFile(thePath, outError);
    } catch (const std::bad_alloc&) {
        outError = "out of memory";
        return false;
    }
}

std::string FirstFileOf(const std::string& thePath)
{
    std::string theError;
    const OutputFormat* theFormat = OutputFormatFor(thePath, theError);
    FrameNamePattern thePattern;
    // A sequence's first file is frame 0 in the same folder: "out/shot_%04d.png" gives
    // "out/shot_0000.png" and "out/movie.png" gives "out/movie_00000.png"; any other path, or a
    // name that fails to parse, comes back unchanged.
    if (theFormat && !theFormat->muxer && ParseFrameNamePattern(FileNameOf(thePath), thePattern, theError)) {
        const size_t theSlash = thePath.find_last_of('/');
        return (theSlash == std::string::npos ? "" : thePath.substr(0, theSlash + 1)) + thePattern.NameOf(0);
    }
    return thePath;
}

bool MovieOutputExists(const std::string& thePath) noexcept
{
    try {
        struct stat theStatus;
        // lstat, so a symbolic link counts as existing even when it points nowhere.
        return lstat(FirstFileOf(thePath).c_str(), &theStatus) == 0;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

MovieWriter::MovieWriter(std::unique_ptr<Impl> theImpl) : mImpl(std::move(theImpl)) {}

MovieWriter::~MovieWriter() = default;

std::unique_ptr<MovieWriter> MovieWriter::Create(const std::string& thePath, const MovieSettings& theSettings,
                                                 std::string& outError) noexcept
{
    try {
        QuietFFmpegLog();
        if (!CheckMovieOutput(thePath, outError, theSettings.kind)) return nullptr;
        // Width and height must each lie in 1 to 32767; a 0x480 or 40000x300 request fails with
        // both numbers in the message.
        if (theSettings.width <= 0 || theSettings.height <= 0 || theSettings.width > 32767 || theSettings.height > 32767) {
            outError = "cannot write " + Quoted(FileNameOf(thePath)) + " at " + std::to_string(theSettings.width) + "x" +
                       std::to_string(theSettings.height);
            return nullptr;
        }
        if (theSettings.rate.num <= 0 || theSettings.rate.den <= 0) {
            outError = "cannot write " + Quoted(FileNameOf(thePath)) + " at " + std::to_string(theSettings.rate.num) + "/" +
                       std::to_string(theSettings.rate.den) + " frames per second";
            return nullptr;
        }
        // CheckMovieOutput has already found a format for this path and kind, so theFormat is not
        // null here.
        const OutputFormat* theFormat = OutputFormatFor(thePath, outError, theSettings.kind);
        auto theImpl = std::make_unique<Impl>();
        theImpl->settings = theSettings;
        theImpl->output = theFormat->muxer ? OpenContainerOutput(thePath, *theFormat, theSettings, outError)
                                           : OpenPngSequence(thePath, *theFormat, theSettings, outError);
        if (!theImpl->output) return nullptr;
        // Copy sources given to an output that cannot copy packets fail here, before any frame,
        // not at the first AddCopiedPackets.
        if (!theSettings.copySources.empty() && !theImpl->output->CopiesPackets()) {
            outError = "only .mp4, .mov and .mkv movies take copied pictures, not " + Quoted(FileNameOf(thePath));
            return nullptr;
        }
        // Kept apart from the output so Description and CarriesAudio still answer after Finish or
        // a failure has dropped it.
        theImpl->description = theImpl->output->Description();
        theImpl->carriesAudio = theImpl->output->CarriesAudio();
        return std::unique_ptr<MovieWriter>(new MovieWriter(std::move(theImpl)));
    } catch (const std::bad_alloc&) {
        outError = "out of memory preparing " + Quoted(FileNameOf(thePath));
        return nullptr;
    }
}

bool MovieWriter::AddFrame(GWorldPtr theFrame, const AudioBlock* theAudio, std::string& outError) noexcept
{
    Impl& theImpl = *mImpl;
    if (theImpl.Refuse(outError)) return false;
    try {
        PixMapHandle thePixMap = GetGWorldPixMap(theFrame);
        // Wrong depth and empty bounds return false without Fail, so the writer stays usable;
        // thePicture points straight into the GWorld's pixels.
        if (!thePixMap || GetPixDepth(thePixMap) != 32) {
            outError = "movies are written only from 32-bit GWorlds";
            return false;
        }
        Rect theBounds;
        GetPixBounds(thePixMap, &theBounds);
        ArgbPixels thePicture;
        thePicture.base = reinterpret_cast<uint8_t*>(GetPixBaseAddr(thePixMap));
        thePicture.rowBytes = GetPixRowBytes(thePixMap);
        thePicture.width = theBounds.right - theBounds.left;
        thePicture.height = theBounds.bottom - theBounds.top;
        if (thePicture.width <= 0 || thePicture.height <= 0) {
            outError = "cannot write an empty frame";
            return false;
        }
        // Picture then sound; if either fails the whole writer fails.
        if (!theImpl.output->WriteVideo(thePicture, outError) || !theImpl.WriteSound(theAudio, outError))
            return theImpl.Fail(outError);
        return true;
    } catch (const std::bad_alloc&) {
        // framesWritten is the number of the frame being written, since it advances only once that
        // frame's sound is out.
        outError = "out of memory writing frame " + std::to_string(theImpl.framesWritten);
        return theImpl.Fail(outError);
    }
}

bool MovieWriter::AddDecodedFrame(const AVFrame* thePicture, const AudioBlock* theAudio, std::string& outError) noexcept
{
    Impl& theImpl = *mImpl;
    if (theImpl.Refuse(outError)) return false;
    try {
        // Outputs that do not override WriteDecoded fail with the base class's message, and that
        // too ends the writer.
        if (!theImpl.output->WriteDecoded(thePicture, outError) || !theImpl.WriteSound(theAudio, outError))
            return theImpl.Fail(outError);
        return true;
    } catch (const std::bad_alloc&) {
        outError = "out of memory writing frame " + std::to_string(theImpl.framesWritten);
        return theImpl.Fail(outError);
    }
}

bool MovieWriter::AddCopiedPackets(const ClipCopyFacts& theClip, SInt32 theFirst, SInt32 theEnd, const SoundOfFrame& theSound,
                                   std::string& outError) noexcept
{
    Impl& theImpl = *mImpl;
    if (theImpl.Refuse(outError)) return false;
    try {
        const std::string theName = Quoted(FileNameOf(theClip.path));
        bool theKnown = false;
        // A clip is recognised among copySources by its path alone.
        for (const ClipCopyFacts& theSource : theImpl.settings.copySources) theKnown = theKnown || theSource.path == theClip.path;
        if (!theImpl.output->CopiesPackets() || !theKnown) {
            outError = "cannot copy the pictures of " + theName + " into " + theImpl.description;
            return theImpl.Fail(outError);
        }
        if (theFirst >= theEnd || !theClip.CanEndAt(theEnd)) {
            outError = "cannot copy frames " + std::to_string(theFirst) + " to " + std::to_string(theEnd) + " of " + theName +
                       ": no clean split at their end";
            return theImpl.Fail(outError);
        }
        ClipPackets thePackets;
        if (!thePackets.Open(theClip, theFirst, outError)) return theImpl.Fail(outError);
        // Copied frames continue the movie's numbering: clip frames 100 to 109 (theEnd 110) after
        // 40 written frames get PTS 40 to 49.
        const SInt32 theMovieFirst = theImpl.framesWritten;
        std::vector<int> theTypes;
        for (SInt32 i = theFirst; i < theEnd; ++i) {
            PacketPtr thePacket(av_packet_alloc());
            SInt32 theFrame = 0;
            if (!thePacket) throw std::bad_alloc();
            if (!thePackets.Next(thePacket.get(), theFrame, outError)) return theImpl.Fail(outError);
            // The PTS comes from the frame number each packet carries, not from the loop counter;
            // a number outside the range ends the writer.
            if (theFrame < theFirst || theFrame >= theEnd) {
                outError = theName + " changed while the movie was made";
                return theImpl.Fail(outError);
            }
            // The container's keyframe flags are not trusted for H.264: an IDR picture is one.
            const bool theIdr = theClip.intraOnly ||
                                (h264::NalTypesOf(thePacket->data, size_t(thePacket->size), 4, theTypes) &&
                                 std::find(theTypes.begin(), theTypes.end(), h264::cIdrSlice) != theTypes.end());
            // All flags are replaced, so only IDR pictures, or every picture of an intra-only
            // clip, end up marked as keys.
            thePacket->flags = theIdr ? AV_PKT_FLAG_KEY : 0;
            thePacket->pts = theMovieFirst + (theFrame - theFirst);
            // The clip's DTS, file position and side data are dropped; only the PTS set above
            // carries over.
            thePacket->dts = AV_NOPTS_VALUE;
            thePacket->pos = -1;
            av_packet_free_side_data(thePacket.get());
            if (!theImpl.output->WriteCopiedPacket(std::move(thePacket), outError)) return theImpl.Fail(outError);
            // Sound is asked for by framesWritten, the count of movie frames so far, not by the
            // packet's PTS.
            if (!theImpl.WriteSound(theSound ? theSound(theImpl.framesWritten) : nullptr, outError)) return theImpl.Fail(outError);
        }
        return true;
    } catch (const std::bad_alloc&) {
        outError = "out of memory copying frame " + std::to_string(theImpl.framesWritten);
        return theImpl.Fail(outError);
    }
}

bool MovieWriter::CopiesPackets() const noexcept
{
    // output is null after Finish or a failure, so this is false then.
    return mImpl->output && mImpl->output->CopiesPackets();
}

bool MovieWriter::Finish(std::string& outError) noexcept
{
    Impl& theImpl = *mImpl;
    if (theImpl.Refuse(outError)) return false;
    try {
        // A movie without frames is failed and discarded rather than finished.
        if (theImpl.framesWritten == 0) {
            outError = "cannot write a movie without frames";
            return theImpl.Fail(outError);
        }
        if (!theImpl.output->Finish(outError)) return theImpl.Fail(outError);
        // Set only after the output finished, so Refuse answers "already finished" from now on and
        // never after a failed Finish.
        theImpl.finished = true;
        theImpl.output.reset();
        return true;
    } catch (const std::bad_alloc&) {
        outError = "out of memory finishing the movie";
        return theImpl.Fail(outError);
    }
}

bool MovieWriter::CarriesAudio() const noexcept
{
    // Read from Impl, so it still answers after the output is gone.
    return mImpl->carriesAudio;
}

SInt32 MovieWriter::FramesWritten() const noexcept
{
    return mImpl->framesWritten;
}

const std::string& MovieWriter::Description() const noexcept
{
    return mImpl->description;
}

} // namespace video
