// One PNG per frame. The pictures gather in a hidden folder beside the destination and move
// into place together when the sequence is complete. The sequence behaves as one file: the
// pictures of an earlier one, to its last, step aside first and are removed only once every new
// picture is in place; a failure puts them back.
#include "FrameOutput.h"

#include "PendingFile.h"
#include "SignalCleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace video {

namespace {

// Writes one PNG per frame into a hidden staging folder and moves the whole set into place only in
// Finish. The calls go Open, then WriteVideo or WriteDecoded once per frame, then Finish. Each
// staged picture's name comes from its position in mNames.
class PngSequence : public FrameOutput {
public:
    ~PngSequence() override;
    bool Open(const std::string& thePath, const OutputFormat& theFormat, const MovieSettings& theSettings,
              std::string& outError);
    bool WriteVideo(const ArgbPixels& thePicture, std::string& outError) override;
    bool WriteDecoded(const AVFrame* thePicture, std::string& outError) override;
    bool WriteAudio(const AudioBlock&, std::string&) override { return true; }
    bool Finish(std::string& outError) override;
    bool CarriesAudio() const override { return false; }
    std::string Description() const override { return "PNG sequence " + mPatternText + ", no sound"; }

private:
    std::string StagedPath(const std::string& theName) const { return mStaging + "/" + theName; }
    std::string FinalPath(const std::string& theName) const { return mFolder + "/" + theName; }
    bool WritePacket(std::string& outError);
    bool EncodeFrame(std::string& outError);
    void RemoveStaging();
    bool MoveIntoPlace(std::string& outError);

    std::string mFolder;
    std::string mPatternText;
    FrameNamePattern mPattern;
    std::string mStaging; // hidden folder of finished pictures; empty once moved into place
    SignalCleanup mCleanup;
    // Names of the staged pictures in frame order. A picture's index here is the number NameOf was
    // given for it.
    std::vector<std::string> mNames;
    CodecPtr mEncoder;
    FramePtr mFrame;
    PacketPtr mPacket;
    FrameScaler mScaler;
};

// Clears staging left behind when Open failed part way or Finish never ran. After Finish, mStaging
// is already empty, so this does nothing.
PngSequence::~PngSequence()
{
    RemoveStaging();
}

// Only names in mNames are unlinked, and rmdir removes the folder only once it is empty. After a
// successful move mNames is empty, so only the folder goes.
void PngSequence::RemoveStaging()
{
    if (mStaging.empty()) return;
    for (const std::string& theName : mNames) unlink(StagedPath(theName).c_str());
    rmdir(mStaging.c_str());
    mCleanup.Forget();
    mStaging.clear();
}

bool PngSequence::Open(const std::string& thePath, const OutputFormat& theFormat, const MovieSettings& theSettings,
                       std::string& outError)
{
    mFolder = FolderOf(thePath);
    if (!ParseFrameNamePattern(FileNameOf(thePath), mPattern, outError)) return false;
    // For example, prefix "shot_", 4 digits and suffix ".png" give "shot_%04d.png"; a single digit
    // gives plain "%d".
    mPatternText = Quoted(mPattern.prefix + (mPattern.digits > 1 ? "%0" + std::to_string(mPattern.digits) + "d" : "%d") +
                          mPattern.suffix);
    // Checked before the staging folder is made, so a refused destination leaves nothing behind.
    if (!CheckPngSequenceOutput(thePath, outError)) return false;
    // The staging folder sits in the destination's own folder, so the renames in MoveIntoPlace
    // stay within one file system.
    std::string theTemplate = HiddenTemplateFor(FinalPath(mPattern.prefix + "frames"));
    // mkdtemp rewrites its template in place, so it needs a writable, null-terminated copy.
    std::vector<char> theName(theTemplate.begin(), theTemplate.end());
    theName.push_back('\0');
    if (!mkdtemp(theName.data())) {
        outError = "cannot write in " + Quoted(mFolder) + ": " + std::strerror(errno);
        return false;
    }
    mStaging = theName.data();
    mCleanup.Remember(mStaging);

    const AVCodec* theCodec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!theCodec) {
        outError = "FFmpeg has no PNG encoder";
        return false;
    }
    mEncoder.reset(avcodec_alloc_context3(theCodec));
    mFrame.reset(av_frame_alloc());
    mPacket.reset(av_packet_alloc());
    if (!mEncoder || !mFrame || !mPacket) {
        outError = "out of memory for " + mPatternText;
        return false;
    }
    mEncoder->width = theSettings.width;
    mEncoder->height = theSettings.height;
    // A pixel format in the settings (0 or more) wins over the format's default. The frame gets
    // the same format, so the scaler converts straight into what the encoder takes.
    const int thePixelFormat = theSettings.pixelFormat >= 0 ? theSettings.pixelFormat : theFormat.pixelFormat;
    mEncoder->pix_fmt = AVPixelFormat(thePixelFormat);
    // The time base is the inverse of the rate: 25/1 frames a second gives 1/25.
    mEncoder->time_base = AVRational{theSettings.rate.den, theSettings.rate.num};
    int theResult = avcodec_open2(mEncoder.get(), theCodec, nullptr);
    if (theResult >= 0) {
        mFrame->format = AVPixelFormat(thePixelFormat);
        mFrame->width = theSettings.width;
        mFrame->height = theSettings.height;
        theResult = av_frame_get_buffer(mFrame.get(), 0);
    }
    if (theResult < 0) {
        outError = "cannot start the PNG encoder for " + mPatternText + ": " + ErrorText(theResult);
        return false;
    }
    return true;
}

bool PngSequence::WritePacket(std::string& outError)
{
    // The first packet is named NameOf(0), the next NameOf(1), and so on. The index counts every
    // file created, including one left incomplete.
    std::string theName = mPattern.NameOf(SInt64(mNames.size()));
    std::string thePath = StagedPath(theName);
    std::FILE* theFile = std::fopen(thePath.c_str(), "wb");
    bool theOk = theFile && std::fwrite(mPacket->data, 1, size_t(mPacket->size), theFile) == size_t(mPacket->size);
    // errno is saved before fclose can overwrite it.
    int theCode = errno;
    // A failing fclose sets the error only when the write itself succeeded, so the first failure's
    // code is the one reported.
    if (theFile && std::fclose(theFile) != 0 && theOk) {
        theOk = false;
        theCode = errno;
    }
    if (theFile) mNames.push_back(theName); // removed with the staging folder even when incomplete
    if (!theOk) {
        // The error names the final path the user asked for, not the hidden staging path.
        outError = DescribeWriteFailure(FinalPath(theName), theCode);
        return false;
    }
    return true;
}

bool PngSequence::WriteVideo(const ArgbPixels& thePicture, std::string& outError)
{
    // The encoder may still hold a reference to the frame's buffers. Making the frame writable
    // first keeps the conversion from changing a picture already sent.
    int theResult = av_frame_make_writable(mFrame.get());
    if (theResult < 0) {
        outError = "cannot encode " + mPatternText + ": " + ErrorText(theResult);
        return false;
    }
    if (!mScaler.FromArgb(thePicture, mFrame.get(), outError)) return false;
    return EncodeFrame(outError);
}

// A decoded picture of the movie's shape, in the sequence's depth: 16 bits a channel keep a
// deep clip's own levels.
bool PngSequence::WriteDecoded(const AVFrame* thePicture, std::string& outError)
{
    int theResult = av_frame_make_writable(mFrame.get());
    if (theResult < 0) {
        outError = "cannot encode " + mPatternText + ": " + ErrorText(theResult);
        return false;
    }
    // The decoded picture's own size is passed, and Convert fits it into the frame in the
    // sequence's depth.
    if (!mScaler.Convert(thePicture, thePicture->width, thePicture->height, mFrame.get(), outError)) return false;
    return EncodeFrame(outError);
}

// Sends one frame, then writes packets until the encoder asks for more input. Any other negative
// result, including a failed send, ends in an error.
bool PngSequence::EncodeFrame(std::string& outError)
{
    int theResult = avcodec_send_frame(mEncoder.get(), mFrame.get());
    while (theResult >= 0) {
        theResult = avcodec_receive_packet(mEncoder.get(), mPacket.get());
        if (theResult == AVERROR(EAGAIN)) return true;
        if (theResult < 0) break;
        bool theOk = WritePacket(outError);
        av_packet_unref(mPacket.get());
        if (!theOk) return false;
    }
    outError = "cannot encode " + mPatternText + ": " + ErrorText(theResult);
    return false;
}

bool PngSequence::Finish(std::string& outError)
{
    SignalHold theHold;
    // Runs under theHold. Staging is removed on both outcomes; after a failure, any new picture
    // put back into staging is deleted with it.
    bool theDone = MoveIntoPlace(outError);
    RemoveStaging();
    return theDone;
}

// Sets the earlier pictures aside into a second hidden folder, then moves every staged picture to
// its final name. Earlier ones are deleted only when all of that succeeds; any failure undoes both
// steps.
bool PngSequence::MoveIntoPlace(std::string& outError)
{
    std::vector<std::string> theEarlier;
    if (!FindPictures(mFolder, mPattern, theEarlier, outError)) return false;
    // Only pictures step aside: anything else that took a name since Open makes the move fail.
    std::erase_if(theEarlier, [&](const std::string& theName) {
        struct stat theStatus;
        return lstat(FinalPath(theName).c_str(), &theStatus) != 0 || !S_ISREG(theStatus.st_mode);
    });
    std::string theAside;
    if (!theEarlier.empty()) {
        std::string theTemplate = HiddenTemplateFor(FinalPath(mPattern.prefix + "earlier"));
        std::vector<char> theName(theTemplate.begin(), theTemplate.end());
        theName.push_back('\0');
        if (!mkdtemp(theName.data())) {
            outError = "cannot write in " + Quoted(mFolder) + ": " + std::strerror(errno);
            return false;
        }
        theAside = theName.data();
    }
    auto theAsidePath = [&](const std::string& theName) { return theAside + "/" + theName; };

    std::string theFailedPath;
    int theCode = 0;
    // Moves the pictures in turn until one fails; how many moved.
    auto theMoveAll = [&](const std::vector<std::string>& theNames, auto theFrom, auto theTo) {
        size_t i = 0;
        for (; i < theNames.size(); ++i) {
            if (rename(theFrom(theNames[i]).c_str(), theTo(theNames[i]).c_str()) != 0) {
                theCode = errno;
                theFailedPath = FinalPath(theNames[i]);
                break;
            }
        }
        return i;
    };
    auto theFinal = [&](const std::string& theName) { return FinalPath(theName); };
    auto theStaged = [&](const std::string& theName) { return StagedPath(theName); };
    const size_t theSetAside = theMoveAll(theEarlier, theFinal, theAsidePath);
    // New pictures move only if every earlier one was set aside first; otherwise none moved.
    const size_t theMoved = theFailedPath.empty() ? theMoveAll(mNames, theStaged, theFinal) : 0;
    if (theFailedPath.empty()) {
        // With earlier frames 0 to 99 and new frames 0 to 49, all 100 are set aside and then
        // deleted. Frames 50 to 99 do not linger beside the new sequence.
        for (const std::string& theName : theEarlier) unlink(theAsidePath(theName).c_str());
        if (!theAside.empty()) rmdir(theAside.c_str());
        mNames.clear();
        return true;
    }

    // All or nothing: the new pictures go back, the earlier ones return.
    outError = "cannot create " + Quoted(theFailedPath) + ": " + std::strerror(theCode);
    for (size_t i = 0; i < theMoved; ++i) {
        // A new picture that cannot go back into staging is deleted, so none of the new sequence
        // stays in place.
        if (rename(FinalPath(mNames[i]).c_str(), StagedPath(mNames[i]).c_str()) != 0) unlink(FinalPath(mNames[i]).c_str());
    }
    bool theRestored = true;
    for (size_t i = 0; i < theSetAside; ++i) {
        // The rename comes before &&, so every picture is tried even after one fails.
        theRestored = rename(theAsidePath(theEarlier[i]).c_str(), FinalPath(theEarlier[i]).c_str()) == 0 && theRestored;
    }
    // If any picture could not be restored, the aside folder is kept and its path is added to the
    // error.
    if (!theAside.empty() && theRestored) rmdir(theAside.c_str());
    if (!theRestored) outError += "; the earlier pictures are in " + Quoted(theAside);
    return false;
}

} // namespace

// Refuses a destination whose existing pictures include a symbolic link or a file CheckReplaceable
// rejects. Open runs it before creating anything.
bool CheckPngSequenceOutput(const std::string& thePath, std::string& outError)
{
    FrameNamePattern thePattern;
    if (!ParseFrameNamePattern(FileNameOf(thePath), thePattern, outError)) return false;
    const std::string theFolder = FolderOf(thePath);
    std::vector<std::string> theNames;
    if (!FindPictures(theFolder, thePattern, theNames, outError)) return false;
    for (const std::string& theName : theNames) {
        const std::string thePicture = theFolder + "/" + theName;
        struct stat theStatus;
        if (lstat(thePicture.c_str(), &theStatus) == 0 && S_ISLNK(theStatus.st_mode)) {
            outError = "cannot write " + Quoted(thePicture) + ": it is a symbolic link; a sequence replaces only pictures";
            return false;
        }
        mode_t theMode;
        if (!CheckReplaceable(thePicture, theMode, outError)) return false;
    }
    return true;
}

std::unique_ptr<FrameOutput> OpenPngSequence(const std::string& thePath, const OutputFormat& theFormat,
                                             const MovieSettings& theSettings, std::string& outError)
{
    auto theOutput = std::make_unique<PngSequence>();
    // On failure the half-opened object is destroyed, and its destructor removes the staging
    // folder.
    if (!theOutput->Open(thePath, theFormat, theSettings, outError)) return nullptr;
    return theOutput;
}

} // namespace video
