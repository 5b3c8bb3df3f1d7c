// A movie file through libavformat, written to a pending file through our own I/O callbacks.
#include "FrameOutput.h"

#include "ClipCopy.h"
#include "EncoderMatch.h"
#include "EncodeWorker.h"
#include "HdrLevels.h"
#include "ParallelAudioEncoder.h"
#include "PendingFile.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace video {

namespace {

// 64 KiB, the buffer libavformat fills before each call to WriteToDescriptor.
constexpr int cIoBufferSize = 1 << 16;
// Bits per second, set for AAC only; other audio encoders keep their own.
constexpr int cAudioBitRate = 192000;
// Pictures converted ahead of the encoder: enough to keep it busy, few enough to keep a 1080p
// render small (some 3 MB each).
constexpr size_t cPicturesAhead = 1;

struct FifoFreer {
    void operator()(AVAudioFifo* theFifo) const { av_audio_fifo_free(theFifo); }
};

// Frees the buffer the context holds now, which libavformat may have swapped for the one given to
// avio_alloc_context, then the context itself.
struct IoFreer {
    void operator()(AVIOContext* theContext) const
    {
        av_freep(&theContext->buffer);
        avio_context_free(&theContext);
    }
};

// The I/O context's write callback: loops until all theCount bytes are out, retrying on EINTR. A
// write of zero bytes becomes EIO so the loop cannot spin. Returns the count or a negative
// AVERROR, which libavformat keeps in the context's error.
int WriteToDescriptor(void* theOpaque, uint8_t* theBytes, int theCount)
{
    int theDescriptor = *static_cast<int*>(theOpaque);
    int theDone = 0;
    while (theDone < theCount) {
        ssize_t theWritten = write(theDescriptor, theBytes + theDone, size_t(theCount - theDone));
        if (theWritten < 0 && errno == EINTR) continue;
        if (theWritten <= 0) return theWritten < 0 ? AVERROR(errno) : AVERROR(EIO);
        theDone += int(theWritten);
    }
    return theDone;
}

// The seek callback: AVSEEK_SIZE asks only for the file's size, answered by fstat. Otherwise
// AVSEEK_FORCE is masked off and the rest of theWhence goes to lseek as SEEK_SET, SEEK_CUR or
// SEEK_END.
int64_t SeekDescriptor(void* theOpaque, int64_t theOffset, int theWhence)
{
    int theDescriptor = *static_cast<int*>(theOpaque);
    if (theWhence & AVSEEK_SIZE) {
        struct stat theStatus;
        return fstat(theDescriptor, &theStatus) == 0 ? int64_t(theStatus.st_size) : AVERROR(errno);
    }
    off_t thePosition = lseek(theDescriptor, theOffset, theWhence & ~AVSEEK_FORCE);
    return thePosition < 0 ? AVERROR(errno) : int64_t(thePosition);
}

// True when the pixel format has an alpha component; an unknown format counts as having none.
bool HasAlpha(int theFormat)
{
    const AVPixFmtDescriptor* theLayout = av_pix_fmt_desc_get(AVPixelFormat(theFormat));
    return theLayout && (theLayout->flags & AV_PIX_FMT_FLAG_ALPHA);
}

// A readable codec name for Description. Depth comes from the pixel format's first component and
// shows only above 8 bits, e.g. encoder libx265 with yuv420p10le gives "HEVC (libx265, 10-bit)".
// Audio contexts always count as 8 bits.
std::string CodecLabel(const AVCodecContext* theContext)
{
    const AVCodec* theCodec = theContext->codec;
    const AVPixFmtDescriptor* theLayout = av_pix_fmt_desc_get(theContext->pix_fmt);
    const int theDepth = theLayout && theCodec->type == AVMEDIA_TYPE_VIDEO ? theLayout->comp[0].depth : 8;
    const std::string theBits = theDepth > 8 ? std::to_string(theDepth) + "-bit" : "";
    switch (theCodec->id) {
    case AV_CODEC_ID_H264:
        return std::string("H.264 (") + theCodec->name + (theBits.empty() ? "" : ", " + theBits) + ")";
    case AV_CODEC_ID_HEVC:
        return std::string("HEVC (") + theCodec->name + (theBits.empty() ? "" : ", " + theBits) + ")";
    case AV_CODEC_ID_MPEG4:
        return "MPEG-4 Part 2";
    case AV_CODEC_ID_UTVIDEO:
        return "UT Video (lossless RGB)";
    case AV_CODEC_ID_WRAPPED_AVFRAME:
        return "raw 4:2:0" + (theBits.empty() ? "" : " " + theBits);
    case AV_CODEC_ID_AAC:
        return "AAC";
    case AV_CODEC_ID_FLAC:
        return "FLAC";
    case AV_CODEC_ID_PRORES:
        return HasAlpha(theContext->pix_fmt) ? "ProRes 4444 with alpha" : "ProRes 422 HQ";
    case AV_CODEC_ID_FFV1:
        return "FFV1 (lossless" + (theBits.empty() ? "" : ", " + theBits) + ")";
    case AV_CODEC_ID_PCM_S24LE:
        return "PCM";
    default:
        return theCodec->long_name ? theCodec->long_name : theCodec->name;
    }
}

// The encoders and the muxer belong to the worker thread from Open to Finish: the caller's side
// only converts pictures and hands them over with the sound.
class ContainerOutput : public FrameOutput {
public:
    ContainerOutput();
    ~ContainerOutput() override;
    bool Open(const std::string& thePath, const OutputFormat& theFormat, const MovieSettings& theSettings,
              std::string& outError);
    bool WriteVideo(const ArgbPixels& thePicture, std::string& outError) override;
    bool WriteDecoded(const AVFrame* thePicture, std::string& outError) override;
    bool WriteAudio(const AudioBlock& theAudio, std::string& outError) override;
    bool WriteCopiedPacket(PacketPtr thePacket, std::string& outError) override;
    bool Finish(std::string& outError) override;
    bool CarriesAudio() const override { return mAudio != nullptr; }
    bool CopiesPackets() const override { return mCopying; }
    std::string Description() const override { return mDescription; }

private:
    bool OpenVideo(const OutputFormat& theFormat, const MovieSettings& theSettings, std::string& outError);
    bool StartVideoEncoder(std::string& outError);
    bool EndVideoRun(std::string& outError);
    bool WriteVideoPacket(AVPacket* thePacket, bool theEncoded, std::string& outError);
    CodecPtr OpenAudioEncoder(const AVCodec* theCodec, std::string& outError) const;
    bool OpenAudio(const OutputFormat& theFormat, std::string& outError);
    bool WriteAudioPacket(AVPacket* thePacket, AVRational theTimeBase, std::string& outError);
    bool Encode(AVCodecContext* theEncoder, AVStream* theStream, const AVFrame* theFrame, std::string& outError);
    bool EncodeJob(EncodeWorker::Job& theJob, std::string& outError);
    bool EncodeAudio(const AudioBlock& theAudio, std::string& outError);
    bool EncodeAudioChunk(int theCount, std::string& outError);
    FramePtr NewPicture(std::string& outError);
    std::string Failure(const std::string& theStep, int theCode) const;

    std::string mPath;
    std::string mDescription;
    PendingFile mFile;
    // The pending file's descriptor; the I/O context's callbacks dereference this field's address,
    // so it must outlive mIo.
    int mDescriptor = -1;
    OutputPtr mFormat;
    // Custom I/O through mDescriptor; it must outlive mFormat, which the destructor resets first.
    std::unique_ptr<AVIOContext, IoFreer> mIo;
    CodecPtr mVideo;
    CodecPtr mAudio;
    AVStream* mVideoStream = nullptr;
    AVStream* mAudioStream = nullptr;
    // Format and size the encoder takes, copied at Open so the caller's thread never reads mVideo,
    // which belongs to the worker.
    int mPictureFormat = AV_PIX_FMT_NONE;
    int mPictureWidth = 0;
    int mPictureHeight = 0;
    FramePtr mAudioFrame;
    PacketPtr mPacket;
    FrameScaler mScaler;
    FrameScaler mDecodedScaler;
    ResamplerPtr mResampler;
    std::unique_ptr<AVAudioFifo, FifoFreer> mFifo; // interleaved float stereo awaiting a full encoder frame
    std::vector<float> mChunk;
    std::unique_ptr<ParallelAudioEncoder> mParallelAudio; // in place of mAudio, which then only describes the track
    // Samples per encoder frame: the encoder's frame_size, or 1024 when it reports none.
    int mAudioFrameSize = 0;
    // The size the settings asked for; the encoder's may be one less on a side when the format
    // needs even sizes.
    SInt32 mMovieWidth = 0;
    SInt32 mMovieHeight = 0;
    // Next picture's pts in frames, kept on the caller's thread; copied packets push it past their
    // own pts.
    int64_t mVideoPts = 0;
    // Next audio frame's pts, in samples at cAudioSampleRate.
    int64_t mAudioPts = 0;
    const AVCodec* mVideoCodec = nullptr;
    // Points at the caller's OutputFormat, which must live until Finish, since each later run
    // reopens the encoder from it.
    const OutputFormat* mOutputFormat = nullptr;
    MovieSettings mSettings;
    // Copying packets from clips: the encoder runs between copied stretches, each run a fresh
    // encoder starting on an IDR picture; every video packet's DTS is renumbered.
    bool mCopying = false;
    bool mIntraCopies = false; // pictures that stand alone: no parameter sets, no reordering
    EncoderMatch mMatch;
    std::vector<uint8_t> mEncoderHeaders; // the first run's, which every later run must repeat
    // Set once the current encoder has been flushed for a copied packet; the next picture then
    // opens a new encoder.
    bool mRunEnded = false;
    // Video packets written so far, copied and encoded alike: each packet's place in decode order.
    int64_t mVideoPackets = 0;
    // Frames by which DTS trails that place, the deepest reordering of the encoder and the copied
    // clips.
    int mReorderDelay = 0;
    // Buffer for an encoded picture rewritten from start codes into sample form.
    PacketPtr mSample;
    struct Colours {
        AVColorPrimaries primaries;
        AVColorTransferCharacteristic transfer;
        AVColorSpace matrix;
        AVColorRange range;
        AVChromaLocation chroma;
    };
    // The tags the encoder was opened with; copied onto the track when copying.
    Colours mTrackColours{};
    // The same, and the pixels' shape, for the caller's thread: the encoder belongs to the worker.
    Colours mPictureColours{};
    AVRational mPictureShape{0, 1};
    EncodeWorker mWorker;
};

// The worker runs EncodeJob for each posted job on its own thread, with cPicturesAhead as its
// limit of pictures waiting.
ContainerOutput::ContainerOutput()
    : mWorker([this](EncodeWorker::Job& theJob, std::string& outError) { return EncodeJob(theJob, outError); },
              cPicturesAhead)
{
}

// Members would go in reverse order, mIo before mFormat; the body stops the worker first, then
// frees the muxer while its I/O context still exists.
ContainerOutput::~ContainerOutput()
{
    mWorker.Stop(); // before anything it encodes with
    mParallelAudio.reset(); // its threads open encoders as this does
    mFormat.reset(); // before the I/O context it writes through
}

// One line for a failed step, e.g. "cannot write "a.mp4": ..."; a full disk gets
// DescribeWriteFailure's wording instead.
std::string ContainerOutput::Failure(const std::string& theStep, int theCode) const
{
    if (theCode == AVERROR(ENOSPC)) return DescribeWriteFailure(mPath, ENOSPC);
    return "cannot " + theStep + " " + Quoted(FileNameOf(mPath)) + ": " + ErrorText(theCode);
}

// The order matters. The file exists before the muxer, and both streams are added, video then
// audio, before the header is written. The worker starts only after the header, since from then on
// the encoders and muxer belong to it. No failure commits the pending file.
bool ContainerOutput::Open(const std::string& thePath, const OutputFormat& theFormat, const MovieSettings& theSettings,
                           std::string& outError)
{
    mPath = thePath;
    mMovieWidth = theSettings.width;
    mMovieHeight = theSettings.height;
    if (!mFile.Create(thePath, outError)) return false;
    mDescriptor = mFile.Descriptor();

    AVFormatContext* theContext = nullptr;
    // The muxer is chosen by name alone; no filename is given, since output goes through custom
    // I/O.
    int theResult = avformat_alloc_output_context2(&theContext, nullptr, theFormat.muxer, nullptr);
    mFormat.reset(theContext);
    mPacket.reset(av_packet_alloc());
    if (theResult < 0 || !mPacket) {
        outError = Failure("prepare", theResult < 0 ? theResult : AVERROR(ENOMEM));
        return false;
    }
    // Y4M's headers for more than 8 bits (C420p10 and the like) are FFmpeg's, not the format's first.
    if (std::strcmp(theFormat.muxer, "yuv4mpegpipe") == 0) mFormat->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    if (!OpenVideo(theFormat, theSettings, outError)) return false;
    // Sound only when the settings want it and the format names an audio codec; otherwise mAudio
    // stays null and CarriesAudio is false.
    if (theSettings.withAudio && theFormat.audioCodec && !OpenAudio(theFormat, outError)) return false;

    uint8_t* theBuffer = static_cast<uint8_t*>(av_malloc(cIoBufferSize));
    // Write flag 1 and no read callback; mDescriptor's address is the opaque both callbacks
    // dereference.
    AVIOContext* theIo = theBuffer ? avio_alloc_context(theBuffer, cIoBufferSize, 1, &mDescriptor, nullptr,
                                                        WriteToDescriptor, SeekDescriptor)
                                   : nullptr;
    // When av_malloc gave a buffer but avio_alloc_context failed, the buffer is still ours to
    // free; av_free also takes null.
    if (!theIo) {
        av_free(theBuffer);
        outError = Failure("prepare", AVERROR(ENOMEM));
        return false;
    }
    mIo.reset(theIo);
    mFormat->pb = theIo;
    // Marks pb as ours, so libavformat neither opens nor closes a file for it.
    mFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    theResult = avformat_write_header(mFormat.get(), nullptr);
    if (theResult < 0) {
        outError = Failure("start", theResult);
        return false;
    }
    // Started only now, so the header is written on this thread before any job can reach the
    // muxer.
    if (!mWorker.Start(outError)) return false;
    // Skips the extension's first character and upper-cases the rest: an extension ".mov" gives
    // "MOV".
    std::string theContainer = theFormat.extension + 1;
    for (char& c : theContainer) c = char(std::toupper(static_cast<unsigned char>(c)));
    // E.g. "H.264 (libx264) and AAC in MP4", or with no audio track "... in MP4, no sound".
    mDescription = CodecLabel(mVideo.get()) + (mAudio ? " and " + CodecLabel(mAudio.get()) : "") + " in " + theContainer +
                   (mAudio ? "" : ", no sound");
    return true;
}

// Picks the encoder, checks that any copied clips suit it, opens the first encoder and describes
// the video stream from it. When copying, it also fixes the one sample description that copied and
// encoded packets must both match.
bool ContainerOutput::OpenVideo(const OutputFormat& theFormat, const MovieSettings& theSettings, std::string& outError)
{
    const std::string theName = theSettings.videoCodec.empty() ? theFormat.videoCodec : theSettings.videoCodec;
    const AVCodec* theCodec = avcodec_find_encoder_by_name(theName.c_str());
    // The fallback applies only when the settings named no codec; a named one that is missing
    // fails.
    if (!theCodec && theSettings.videoCodec.empty() && theFormat.fallbackVideoCodec)
        theCodec = avcodec_find_encoder_by_name(theFormat.fallbackVideoCodec);
    if (!theCodec) {
        outError = "FFmpeg has no " + theName + " encoder for " + Quoted(FileNameOf(mPath));
        return false;
    }
    // Kept so that StartVideoEncoder can reopen the encoder after every copied stretch.
    mVideoCodec = theCodec;
    mOutputFormat = &theFormat;
    mSettings = theSettings;
    if (!theSettings.copySources.empty()) {
        std::string theWhyNot;
        if (!MovieTakesCopies(mPath, theWhyNot)) {
            outError = "cannot copy pictures into " + Quoted(FileNameOf(mPath)) + ": it " + theWhyNot;
            return false;
        }
        mCopying = true;
        // Any codec but H.264 copies stand-alone pictures, and every source must have been
        // examined for the same kind, checked below.
        mIntraCopies = theCodec->id != AV_CODEC_ID_H264;
        for (const ClipCopyFacts& theSource : theSettings.copySources) {
            if (theSource.intraOnly == mIntraCopies) continue;
            outError = "cannot copy the pictures of " + Quoted(FileNameOf(theSource.path)) + " into " +
                       Quoted(FileNameOf(mPath)) + ": they were examined for another codec";
            return false;
        }
        // Only copying needs the buffer WriteVideoPacket rewrites encoded pictures into.
        mSample.reset(av_packet_alloc());
        if (!mSample) {
            outError = Failure("prepare", AVERROR(ENOMEM));
            return false;
        }
    }
    if (!StartVideoEncoder(outError)) return false;
    AVCodecContext* theEncoder = mVideo.get();
    // Snapshots for the caller's thread, taken before the worker owns the encoder.
    mPictureFormat = theEncoder->pix_fmt;
    mPictureWidth = theEncoder->width;
    mPictureHeight = theEncoder->height;
    mPictureColours = mTrackColours;
    mPictureShape = theEncoder->sample_aspect_ratio;
    mVideoStream = avformat_new_stream(mFormat.get(), nullptr);
    if (!mVideoStream) {
        outError = Failure("prepare", AVERROR(ENOMEM));
        return false;
    }
    // Only a request: writing the header may change it, which is why every packet is rescaled to
    // the stream's time base when written.
    mVideoStream->time_base = theEncoder->time_base;
    mVideoStream->avg_frame_rate = theEncoder->framerate;
    int theResult = avcodec_parameters_from_context(mVideoStream->codecpar, theEncoder);
    if (theResult < 0) {
        outError = Failure("prepare", theResult);
        return false;
    }
    // Apple's players take HEVC only with every parameter set in the sample description.
    if (theCodec->id == AV_CODEC_ID_HEVC && std::strcmp(theFormat.muxer, "mp4") == 0)
        mVideoStream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    if (!AddHdrSideData(mVideoStream, theSettings.hdr)) {
        outError = Failure("prepare", AVERROR(ENOMEM));
        return false;
    }
    // Multiples of four, negative ones included, need no matrix.
    if (theSettings.quarterTurns % 4 != 0) {
        if (!CarriesDisplayMatrix(theFormat)) {
            outError = "cannot write " + Quoted(FileNameOf(mPath)) + ": " + theFormat.extension +
                       " carries no display matrix to turn its pictures by";
            return false;
        }
        // Nine 32-bit values, the 3x3 layout of a display matrix in FFmpeg's side data.
        uint8_t* theMatrix = av_stream_new_side_data(mVideoStream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
        if (!theMatrix) {
            outError = Failure("prepare", AVERROR(ENOMEM));
            return false;
        }
        int32_t theValues[9];
        DisplayMatrixOf(theSettings.quarterTurns, theValues);
        std::memcpy(theMatrix, theValues, sizeof theValues);
    }
    if (mCopying) {
        // One sample description for all the pictures, copied and encoded: the movie's colour
        // tags, though the encoder repeats the clips' own, and every parameter set in one record.
        AVCodecParameters* theTrack = mVideoStream->codecpar;
        theTrack->color_primaries = mTrackColours.primaries;
        theTrack->color_trc = mTrackColours.transfer;
        theTrack->color_space = mTrackColours.matrix;
        theTrack->color_range = mTrackColours.range;
        theTrack->chroma_location = mTrackColours.chroma;
        // The first run's headers; EncodeJob checks every later run's against them byte for byte.
        mEncoderHeaders.assign(theEncoder->extradata, theEncoder->extradata + theEncoder->extradata_size);
        if (mIntraCopies) {
            // The track's codec private data is the encoder's: the copied pictures need the same.
            for (const ClipCopyFacts& theSource : theSettings.copySources) {
                if (theSource.codecPrivate == mEncoderHeaders) continue;
                outError = "cannot copy the pictures of " + Quoted(FileNameOf(theSource.path)) + " into " +
                           Quoted(FileNameOf(mPath)) + ": its codec settings are not the encoder's";
                return false;
            }
            return true;
        }
        std::vector<uint8_t> theRecord;
        // The record AvcConfigWithEncoder builds from mMatch and the encoder replaces the
        // encoder's extradata on the track, in a zeroed buffer with FFmpeg's required padding.
        if (!AvcConfigWithEncoder(mMatch, theEncoder, theRecord, outError)) return false;
        av_freep(&theTrack->extradata);
        theTrack->extradata_size = 0;
        theTrack->extradata = static_cast<uint8_t*>(av_mallocz(theRecord.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!theTrack->extradata) {
            outError = Failure("prepare", AVERROR(ENOMEM));
            return false;
        }
        std::memcpy(theTrack->extradata, theRecord.data(), theRecord.size());
        theTrack->extradata_size = int(theRecord.size());
        // The deeper reordering wins, so DTS never passes PTS: copied clips reordering 2 deep and
        // an encoder delay of 1 give 2.
        mReorderDelay = std::max(mMatch.reorderDepth, theEncoder->has_b_frames);
    }
    return true;
}

// Opens a fresh encoder from mVideoCodec, mOutputFormat and mSettings, which is why it reads
// members rather than arguments. OpenVideo calls it once, and EncodeJob again for each run after a
// copied stretch. It also records mTrackColours.
bool ContainerOutput::StartVideoEncoder(std::string& outError)
{
    const AVCodec* theCodec = mVideoCodec;
    const OutputFormat& theFormat = *mOutputFormat;
    const MovieSettings& theSettings = mSettings;
    mVideo.reset(avcodec_alloc_context3(theCodec));
    if (!mVideo) {
        outError = Failure("prepare", AVERROR(ENOMEM));
        return false;
    }
    AVCodecContext* theEncoder = mVideo.get();
    // A pixel format in the settings, when not negative, overrides the format's.
    const int thePixelFormat = theSettings.pixelFormat >= 0 ? theSettings.pixelFormat : theFormat.pixelFormat;
    const AVPixFmtDescriptor* theLayout = av_pix_fmt_desc_get(AVPixelFormat(thePixelFormat));
    // YUV means not RGB and at least three components, grey one component; any other layout is
    // neither.
    const bool theYuv = theLayout && !(theLayout->flags & AV_PIX_FMT_FLAG_RGB) && theLayout->nb_components >= 3;
    const bool theGrey = theLayout && theLayout->nb_components == 1;
    bool theNeedsEven = NeedsEvenSize(theFormat);
    // & ~1 drops an odd last column or line: 1919x1081 becomes 1918x1080, and a width of 1 becomes
    // 0, refused below.
    theEncoder->width = theNeedsEven ? theSettings.width & ~1 : theSettings.width;
    theEncoder->height = theNeedsEven ? theSettings.height & ~1 : theSettings.height;
    if (theEncoder->width <= 0 || theEncoder->height <= 0) {
        outError = "cannot write " + Quoted(FileNameOf(mPath)) + ": " + std::to_string(theSettings.width) + "x" +
                   std::to_string(theSettings.height) + " is too small for this format";
        return false;
    }
    AVRational theRate{theSettings.rate.num, theSettings.rate.den};
    // One tick per frame, so pts are frame numbers: a rate of 30000/1001 gives a time base of
    // 1001/30000.
    theEncoder->time_base = av_inv_q(theRate);
    theEncoder->framerate = theRate;
    theEncoder->pix_fmt = AVPixelFormat(thePixelFormat);
    theEncoder->thread_count = CodecThreadCount();
    // A key frame every keyFrameInterval frames, else about every two seconds: 2 * 29.97 + 0.5 =
    // 60.44, so 60; never below 1.
    theEncoder->gop_size = theSettings.keyFrameInterval > 0 ? theSettings.keyFrameInterval
                                                            : std::max(1, int(2 * av_q2d(theRate) + 0.5));
    // Every movie says how to read its pixels back: a player guessing would shift the colours.
    theEncoder->color_primaries = AVColorPrimaries(SettledPrimaries(theSettings.primaries, theEncoder->height));
    theEncoder->color_trc = AVColorTransferCharacteristic(SettledTransfer(theSettings.transfer, theEncoder->height));
    // Grey pictures have no matrix; they use every level, as the scaler writes them.
    theEncoder->colorspace = theYuv    ? AVColorSpace(SettledMatrix(theSettings.matrix, theEncoder->height, false))
                             : theGrey ? AVCOL_SPC_UNSPECIFIED
                                       : AVCOL_SPC_RGB;
    // YUV in limited range; RGB and grey use every level.
    theEncoder->color_range = theYuv ? AVCOL_RANGE_MPEG : AVCOL_RANGE_JPEG;
    // Tagged only when chroma is halved vertically, as in 4:2:0; 4:2:2 and 4:4:4 leave it
    // unspecified.
    theEncoder->chroma_sample_location =
        theYuv && theLayout->log2_chroma_h > 0 ? AVChromaLocation(theSettings.chromaLocation) : AVCHROMA_LOC_UNSPECIFIED;
    mTrackColours = {theEncoder->color_primaries, theEncoder->color_trc, theEncoder->colorspace, theEncoder->color_range,
                     theEncoder->chroma_sample_location};
    // The encoders' own words for where chroma sits and the HDR metadata, for their SEI and VUI.
    std::string theSeiParams;
    if (theEncoder->chroma_sample_location != AVCHROMA_LOC_UNSPECIFIED)
        theSeiParams = ":chromaloc=" + std::to_string(int(theEncoder->chroma_sample_location) - 1);
    // With a global header the parameter sets go into extradata, which is what mEncoderHeaders
    // keeps and later runs are checked against.
    if (mFormat->oformat->flags & AVFMT_GLOBALHEADER) theEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* theOptions = nullptr;
    switch (theCodec->id) {
    case AV_CODEC_ID_H264:
        // Every frame x264 holds costs some 12 MB at 1080p: slice threads instead of frame
        // threads, a short look-ahead and one B-frame keep a render small in memory for
        // files within a few percent of the defaults' size.
        av_dict_set(&theOptions, "preset", theSettings.preset.empty() ? "veryfast" : theSettings.preset.c_str(), 0);
        // crf from the settings when not negative, else 18.
        av_dict_set(&theOptions, "crf", theSettings.crf >= 0 ? std::to_string(theSettings.crf).c_str() : "18", 0);
        // A macroblock tree over so short a look-ahead gains little and costs pictures.
        if (mCopying) {
            // B-frames as the copied clips have them, and headers they can sit beside.
            std::string theParams = "sliced-threads=1:rc-lookahead=3:mbtree=0";
            // With copies, MatchEncoderToCopies gets the parameters and options and fills mMatch,
            // which OpenVideo uses for the track's record; on failure the dictionary is freed
            // here, since it never reaches avcodec_open2.
            if (!MatchEncoderToCopies(theSettings.copySources, theEncoder, &theOptions, theParams, mMatch, outError)) {
                av_dict_free(&theOptions);
                return false;
            }
            theParams += theSeiParams;
            if (!X264HdrParams(theSettings.hdr).empty()) theParams += ":" + X264HdrParams(theSettings.hdr);
            av_dict_set(&theOptions, "x264-params", theParams.c_str(), 0);
            break;
        }
        // Without copies one B-frame is fixed, and any chroma location follows the fixed
        // parameters.
        theSeiParams = "sliced-threads=1:rc-lookahead=3:bframes=1:mbtree=0" + theSeiParams;
        if (!X264HdrParams(theSettings.hdr).empty()) theSeiParams += ":" + X264HdrParams(theSettings.hdr);
        av_dict_set(&theOptions, "x264-params", theSeiParams.c_str(), 0);
        break;
    case AV_CODEC_ID_HEVC:
        // x265 would print its settings on stderr; crf 20 looks as x264's 18 does, at a smaller size.
        av_dict_set(&theOptions, "preset", theSettings.preset.empty() ? "veryfast" : theSettings.preset.c_str(), 0);
        av_dict_set(&theOptions, "crf", theSettings.crf >= 0 ? std::to_string(theSettings.crf).c_str() : "20", 0);
        // A leading parameter, so the colon-led entries after it form a well-formed list.
        theSeiParams = "log-level=error" + theSeiParams;
        if (!X265HdrParams(theSettings.hdr).empty()) theSeiParams += ":" + X265HdrParams(theSettings.hdr);
        av_dict_set(&theOptions, "x265-params", theSeiParams.c_str(), 0);
        break;
    case AV_CODEC_ID_MPEG4:
        // A constant quantiser of 2 for every picture, with up to two B-frames.
        theEncoder->flags |= AV_CODEC_FLAG_QSCALE;
        theEncoder->global_quality = 2 * FF_QP2LAMBDA;
        theEncoder->max_b_frames = 2;
        break;
    case AV_CODEC_ID_PRORES:
        SetIntraEncoderOptions(theCodec->name, &theOptions);
        // With alpha, 4444 and its lossless 16-bit alpha.
        if (HasAlpha(theEncoder->pix_fmt)) av_dict_set(&theOptions, "profile", "4", 0);
        break;
    case AV_CODEC_ID_UTVIDEO:
        // Every UT Video picture is a key frame.
        theEncoder->gop_size = 1;
        SetIntraEncoderOptions(theCodec->name, &theOptions);
        break;
    default:
        break;
    }
    // avcodec_open2 leaves in the dictionary whatever options the encoder did not take; they are
    // freed unread.
    int theResult = avcodec_open2(theEncoder, theCodec, &theOptions);
    av_dict_free(&theOptions);
    if (theResult < 0) {
        outError = Failure("start the " + std::string(theCodec->name) + " encoder for", theResult);
        return false;
    }
    return true;
}

// Opens one stereo encoder at cAudioSampleRate in the codec's first listed sample format. The
// track's encoder comes from here, and so does each encoder ParallelAudioEncoder asks for through
// its lambda.
CodecPtr ContainerOutput::OpenAudioEncoder(const AVCodec* theCodec, std::string& outError) const
{
    CodecPtr theEncoder(avcodec_alloc_context3(theCodec));
    if (!theEncoder) {
        outError = Failure("prepare", AVERROR(ENOMEM));
        return nullptr;
    }
    AVChannelLayout theStereo = AV_CHANNEL_LAYOUT_STEREO;
    theEncoder->sample_rate = cAudioSampleRate;
    av_channel_layout_copy(&theEncoder->ch_layout, &theStereo);
    // The codec's first listed format; in OpenAudio the resampler converts float samples to it.
    theEncoder->sample_fmt = theCodec->sample_fmts[0];
    // pts count samples.
    theEncoder->time_base = AVRational{1, cAudioSampleRate};
    if (theCodec->id == AV_CODEC_ID_AAC) theEncoder->bit_rate = cAudioBitRate;
    if (mFormat->oformat->flags & AVFMT_GLOBALHEADER) theEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* theOptions = nullptr;
    // At this rate FFmpeg's default two-loop search costs four times the CPU of the fast one and
    // sounds no better (27.5 against 28.5 dB SNR on a test mix): with copied pictures it would be
    // most of a render's time.
    if (theCodec->id == AV_CODEC_ID_AAC) av_dict_set(&theOptions, "aac_coder", "fast", 0);
    const int theResult = avcodec_open2(theEncoder.get(), theCodec, &theOptions);
    av_dict_free(&theOptions);
    if (theResult < 0) {
        outError = Failure("start the " + std::string(theCodec->name) + " encoder for", theResult);
        return nullptr;
    }
    return theEncoder;
}

// Opens the track's encoder and stream and checks the sound copies. Then either AAC encoding is
// handed to a ParallelAudioEncoder, or a FIFO, a frame and a resampler are set up for EncodeAudio
// on the worker.
bool ContainerOutput::OpenAudio(const OutputFormat& theFormat, std::string& outError)
{
    const AVCodec* theCodec = avcodec_find_encoder_by_name(theFormat.audioCodec);
    if (!theCodec || !theCodec->sample_fmts) {
        outError = std::string("FFmpeg has no ") + theFormat.audioCodec + " encoder for " + Quoted(FileNameOf(mPath));
        return false;
    }
    mAudio = OpenAudioEncoder(theCodec, outError);
    if (!mAudio) return false;
    AVCodecContext* theEncoder = mAudio.get();
    mAudioStream = avformat_new_stream(mFormat.get(), nullptr);
    if (!mAudioStream) {
        outError = Failure("prepare the sound of", AVERROR(ENOMEM));
        return false;
    }
    mAudioStream->time_base = theEncoder->time_base;
    int theResult = avcodec_parameters_from_context(mAudioStream->codecpar, theEncoder);
    if (theResult < 0) {
        outError = Failure("prepare the sound of", theResult);
        return false;
    }
    static_assert(cAudioChannels == 2, "the parts take stereo");
    if (!mSettings.soundCopies.empty() && theCodec->id != AV_CODEC_ID_AAC) {
        outError = "cannot copy sound into " + Quoted(FileNameOf(mPath)) + ": only an .mp4's AAC takes it";
        return false;
    }
    // The copied stretches in order on the track's packets, which start at -1024.
    int64_t theTrackAt = -cAacFrame;
    for (const SoundCopy& theCopy : mSettings.soundCopies) {
        if (theCopy.first < theTrackAt || theCopy.end <= theCopy.first || (theCopy.first + cAacFrame) % cAacFrame != 0 ||
            (theCopy.end - theCopy.first) % cAacFrame != 0) {
            outError = "cannot copy the sound of " + Quoted(FileNameOf(theCopy.clip.path)) + " into " +
                       Quoted(FileNameOf(mPath)) + ": its stretch is not on the track's packets";
            return false;
        }
        theTrackAt = theCopy.end;
    }
    if (theCodec->id == AV_CODEC_ID_AAC) {
        // On one core AAC would be most of a copied movie's time.
        mParallelAudio = std::make_unique<ParallelAudioEncoder>(
            Quoted(FileNameOf(mPath)), [this, theCodec](std::string& outError) { return OpenAudioEncoder(theCodec, outError); },
            [this](AVPacket* thePacket, std::string& outError) {
                // Packets from the parallel encoder are written here, rescaled from mAudio's time
                // base, which they carry.
                return WriteAudioPacket(thePacket, mAudio->time_base, outError);
            },
            mSettings.soundCopies);
        // The muxer is to wait for the sound rather than write pictures ahead of it.
        mFormat->max_interleave_delta =
            std::max(mFormat->max_interleave_delta, ParallelAudioEncoder::LagMicroseconds(cAudioSampleRate));
        return true;
    }

    mAudioFrame.reset(av_frame_alloc());
    // av_audio_fifo_write grows the FIFO as needed; 4096 is only its starting size.
    mFifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, cAudioChannels, 4096));
    if (!mAudioFrame || !mFifo) {
        outError = Failure("prepare", AVERROR(ENOMEM));
        return false;
    }
    AVChannelLayout theStereo = AV_CHANNEL_LAYOUT_STEREO;
    mAudioFrameSize = theEncoder->frame_size > 0 ? theEncoder->frame_size : 1024;
    mAudioFrame->format = theEncoder->sample_fmt;
    mAudioFrame->sample_rate = cAudioSampleRate;
    mAudioFrame->nb_samples = mAudioFrameSize;
    av_channel_layout_copy(&mAudioFrame->ch_layout, &theStereo);
    theResult = av_frame_get_buffer(mAudioFrame.get(), 0);
    SwrContext* theResampler = nullptr;
    if (theResult >= 0) {
        // Same rate and layout on both sides: only the sample format changes, from interleaved
        // float to the encoder's.
        theResult = swr_alloc_set_opts2(&theResampler, &theStereo, theEncoder->sample_fmt, cAudioSampleRate, &theStereo,
                                        AV_SAMPLE_FMT_FLT, cAudioSampleRate, 0, nullptr);
    }
    mResampler.reset(theResampler);
    if (theResult >= 0) theResult = swr_init(theResampler);
    if (theResult < 0) {
        outError = Failure("prepare the sound of", theResult);
        return false;
    }
    mChunk.resize(size_t(mAudioFrameSize) * cAudioChannels);
    return true;
}

// Sends one frame, or null to flush, then writes every packet the encoder has ready; EAGAIN and
// EOF both end the loop successfully. Packets of the video stream go through WriteVideoPacket for
// renumbering; any other packet is audio.
bool ContainerOutput::Encode(AVCodecContext* theEncoder, AVStream* theStream, const AVFrame* theFrame, std::string& outError)
{
    int theResult = avcodec_send_frame(theEncoder, theFrame);
    if (theResult < 0) {
        outError = Failure("encode", theResult);
        return false;
    }
    for (;;) {
        theResult = avcodec_receive_packet(theEncoder, mPacket.get());
        if (theResult == AVERROR(EAGAIN) || theResult == AVERROR_EOF) return true;
        if (theResult < 0) {
            outError = Failure("encode", theResult);
            return false;
        }
        if (theStream == mVideoStream) {
            if (!WriteVideoPacket(mPacket.get(), true, outError)) return false;
            continue;
        }
        if (!WriteAudioPacket(mPacket.get(), theEncoder->time_base, outError)) return false;
    }
}

bool ContainerOutput::WriteAudioPacket(AVPacket* thePacket, AVRational theTimeBase, std::string& outError)
{
    // From the encoder's time base to the stream's, which the muxer may have set when writing the
    // header.
    av_packet_rescale_ts(thePacket, theTimeBase, mAudioStream->time_base);
    thePacket->stream_index = mAudioStream->index;
    // The muxer buffers packets to interleave the streams, takes over the packet's data and leaves
    // thePacket blank.
    const int theResult = av_interleaved_write_frame(mFormat.get(), thePacket);
    if (theResult < 0) {
        outError = Failure("write", theResult);
        return false;
    }
    return true;
}

// thePacket's times are frame numbers. Among copied pictures x264's own decode times mean
// nothing: a packet's DTS is its place in decode order, less the deepest reordering of any
// part, so that DTS always increases and no picture is shown before it is decoded.
bool ContainerOutput::WriteVideoPacket(AVPacket* thePacket, bool theEncoded, std::string& outError)
{
    if (mCopying) {
        if (theEncoded && !mIntraCopies) {
            // x264 writes start codes and repeats its headers; the track's record holds them.
            std::vector<uint8_t> theSample = h264::SampleFromAnnexB(thePacket->data, size_t(thePacket->size));
            int theResult = av_new_packet(mSample.get(), int(theSample.size()));
            // Timestamps and flags carry over to the rewritten sample; the encoder's packet is
            // released either way.
            if (theResult >= 0) theResult = av_packet_copy_props(mSample.get(), thePacket);
            av_packet_unref(thePacket);
            if (theResult < 0) {
                outError = Failure("write", theResult);
                return false;
            }
            std::memcpy(mSample->data, theSample.data(), theSample.size());
            thePacket = mSample.get();
        }
        // With a reorder delay of 1 the first packet gets DTS -1, the second 0; PTS, a frame
        // number, is kept.
        thePacket->dts = mVideoPackets++ - mReorderDelay;
        thePacket->duration = 1;
    }
    // Frame numbers into the stream's time base.
    av_packet_rescale_ts(thePacket, mVideo->time_base, mVideoStream->time_base);
    thePacket->stream_index = mVideoStream->index;
    int theResult = av_interleaved_write_frame(mFormat.get(), thePacket);
    av_packet_unref(thePacket);
    if (theResult < 0) {
        outError = Failure("write", theResult);
        return false;
    }
    return true;
}

// The run's last pictures out of the encoder, so that a copied stretch can follow.
bool ContainerOutput::EndVideoRun(std::string& outError)
{
    // A second null frame to a flushed encoder returns EOF, which Encode would report as a
    // failure; the flag flushes each run once.
    if (mRunEnded) return true;
    mRunEnded = true;
    return Encode(mVideo.get(), mVideoStream, nullptr, outError);
}

// Reuses the picture TakePicture hands back when it is writable and of the encoder's format and
// size. Otherwise it gets fresh buffers, so the caller never writes into memory an encoder still
// holds.
FramePtr ContainerOutput::NewPicture(std::string& outError)
{
    FramePtr thePicture = mWorker.TakePicture();
    if (thePicture && av_frame_is_writable(thePicture.get()) && thePicture->format == mPictureFormat &&
        thePicture->width == mPictureWidth && thePicture->height == mPictureHeight)
        return thePicture;
    // An encoder that still holds the picture (frame threads, wrapped frames) keeps it: the
    // next one gets memory of its own rather than a copy it would overwrite.
    if (thePicture) av_frame_unref(thePicture.get());
    else thePicture.reset(av_frame_alloc());
    int theResult = AVERROR(ENOMEM);
    if (thePicture) {
        thePicture->format = mPictureFormat;
        thePicture->width = mPictureWidth;
        thePicture->height = mPictureHeight;
        theResult = av_frame_get_buffer(thePicture.get(), 0);
    }
    if (theResult < 0) {
        outError = Failure("encode", theResult);
        return nullptr;
    }
    return thePicture;
}

bool ContainerOutput::WriteVideo(const ArgbPixels& thePicture, std::string& outError)
{
    FramePtr theFrame = NewPicture(outError);
    if (!theFrame) return false;
    // A picture of the movie's own size loses its odd last column or line rather than being
    // resampled by a fraction of a pixel.
    ArgbPixels theSource = thePicture;
    // A 1919x1081 picture for a 1919x1081 movie the encoder takes as 1918x1080 is cropped to
    // 1918x1080, not scaled; any other size is scaled into the frame.
    if (theSource.width == mMovieWidth && theSource.height == mMovieHeight) {
        theSource.width = theFrame->width;
        theSource.height = theFrame->height;
    }
    theFrame->colorspace = mPictureColours.matrix;
    if (!mScaler.FromArgb(theSource, theFrame.get(), outError)) return false;
    theFrame->color_primaries = mPictureColours.primaries;
    theFrame->color_trc = mPictureColours.transfer;
    theFrame->chroma_location = mPictureColours.chroma;
    // pts counts frames on the caller's thread, kept past copied packets by WriteCopiedPacket.
    theFrame->pts = mVideoPts++;
    return mWorker.Post(EncodeWorker::Job{std::move(theFrame), {}, nullptr}, outError);
}

bool ContainerOutput::WriteCopiedPacket(PacketPtr thePacket, std::string& outError)
{
    if (!mCopying) {
        outError = "cannot copy pictures into " + Quoted(FileNameOf(mPath)) + ": no clip to copy was given";
        return false;
    }
    // A copied packet with pts 40 makes the next encoded picture 41 at the least.
    mVideoPts = std::max<int64_t>(mVideoPts, thePacket->pts + 1);
    return mWorker.Post(EncodeWorker::Job{nullptr, {}, std::move(thePacket)}, outError);
}

bool ContainerOutput::WriteDecoded(const AVFrame* thePicture, std::string& outError)
{
    // Only an encoder opened with a YUV or grey matrix takes decoded pictures.
    if (mPictureColours.matrix == AVCOL_SPC_RGB) {
        outError = "cannot write a decoded picture into " + Quoted(FileNameOf(mPath)) + ": its encoder takes RGB";
        return false;
    }
    // As in WriteVideo: the movie's own size means the encoder's possibly evened size, a crop
    // rather than a scale.
    const bool theOwnSize = thePicture->width == mMovieWidth && thePicture->height == mMovieHeight;
    const int theWidth = theOwnSize ? mPictureWidth : thePicture->width;
    const int theHeight = theOwnSize ? mPictureHeight : thePicture->height;
    FramePtr theFrame;
    // Same size and format: the frame shares the decoder's buffers by reference rather than being
    // converted.
    if (theWidth == mPictureWidth && theHeight == mPictureHeight && thePicture->format == mPictureFormat) {
        // The decoder's own buffers, shared: it takes other memory while the encoder holds them.
        theFrame.reset(av_frame_alloc());
        const int theResult = theFrame ? av_frame_ref(theFrame.get(), thePicture) : AVERROR(ENOMEM);
        if (theResult < 0) {
            outError = Failure("encode", theResult);
            return false;
        }
        theFrame->width = theWidth;
        theFrame->height = theHeight;
        // What the source's encoder chose (a key frame here, captions) is not the movie's.
        while (theFrame->nb_side_data > 0) av_frame_remove_side_data(theFrame.get(), theFrame->side_data[0]->type);
        theFrame->pict_type = AV_PICTURE_TYPE_NONE;
        theFrame->key_frame = 0;
    } else {
        theFrame = NewPicture(outError);
        if (!theFrame || !mDecodedScaler.Convert(thePicture, theWidth, theHeight, theFrame.get(), outError)) return false;
    }
    theFrame->sample_aspect_ratio = mPictureShape;
    theFrame->color_primaries = mPictureColours.primaries;
    theFrame->color_trc = mPictureColours.transfer;
    theFrame->colorspace = mPictureColours.matrix;
    // Limited range, as the YUV encoder is opened with.
    theFrame->color_range = AVCOL_RANGE_MPEG;
    theFrame->chroma_location = mPictureColours.chroma;
    theFrame->pts = mVideoPts++;
    return mWorker.Post(EncodeWorker::Job{std::move(theFrame), {}, nullptr}, outError);
}

// Runs on the worker, one job per call, in posting order. A copied packet first flushes the
// current run, then is written. A picture after it opens a new encoder, whose headers must equal
// the first run's in bytes and size. Any other job is sound.
bool ContainerOutput::EncodeJob(EncodeWorker::Job& theJob, std::string& outError)
{
    if (theJob.packet) return EndVideoRun(outError) && WriteVideoPacket(theJob.packet.get(), false, outError);
    if (theJob.picture) {
        if (mRunEnded) {
            // A fresh encoder starts on an IDR picture, and must give the headers the track has.
            if (!StartVideoEncoder(outError)) return false;
            if (!std::equal(mEncoderHeaders.begin(), mEncoderHeaders.end(), mVideo->extradata,
                            mVideo->extradata + mVideo->extradata_size) ||
                mVideo->extradata_size != int(mEncoderHeaders.size())) {
                outError = "the video encoder changed its headers within " + Quoted(FileNameOf(mPath));
                return false;
            }
            mRunEnded = false;
        }
        return Encode(mVideo.get(), mVideoStream, theJob.picture.get(), outError);
    }
    return EncodeAudio(theJob.sound, outError);
}

bool ContainerOutput::EncodeAudioChunk(int theCount, std::string& outError)
{
    void* theChunk = mChunk.data();
    // mChunk holds one encoder frame, and theCount never exceeds it; a short read means the FIFO
    // held fewer samples than counted.
    if (av_audio_fifo_read(mFifo.get(), &theChunk, theCount) != theCount) {
        outError = Failure("encode the sound of", AVERROR_BUG);
        return false;
    }
    int theResult = av_frame_make_writable(mAudioFrame.get());
    if (theResult >= 0) {
        mAudioFrame->nb_samples = theCount;
        const uint8_t* theInput = reinterpret_cast<const uint8_t*>(mChunk.data());
        // At the same rate swr_convert gives out as many samples as it takes in.
        theResult = swr_convert(mResampler.get(), mAudioFrame->data, theCount, &theInput, theCount);
    }
    if (theResult < 0) {
        outError = Failure("encode the sound of", theResult);
        return false;
    }
    mAudioFrame->pts = mAudioPts;
    mAudioPts += theCount;
    return Encode(mAudio.get(), mAudioStream, mAudioFrame.get(), outError);
}

bool ContainerOutput::WriteAudio(const AudioBlock& theAudio, std::string& outError)
{
    // Without an audio track the sound is dropped.
    if (!mAudio) return true;
    return mWorker.Post(EncodeWorker::Job{nullptr, theAudio, nullptr}, outError);
}

bool ContainerOutput::EncodeAudio(const AudioBlock& theAudio, std::string& outError)
{
    if (mParallelAudio) return mParallelAudio->Write(theAudio.samples.data(), theAudio.Length(), outError);
    void* theSamples = const_cast<float*>(theAudio.samples.data());
    // av_audio_fifo_write counts samples per channel; a short write means the FIFO could not grow.
    if (theAudio.Length() > 0 && av_audio_fifo_write(mFifo.get(), &theSamples, theAudio.Length()) != theAudio.Length()) {
        outError = Failure("encode the sound of", AVERROR(ENOMEM));
        return false;
    }
    // Whole encoder frames only; the remainder waits for the next block or for Finish.
    while (av_audio_fifo_size(mFifo.get()) >= mAudioFrameSize) {
        if (!EncodeAudioChunk(mAudioFrameSize, outError)) return false;
    }
    return true;
}

bool ContainerOutput::Finish(std::string& outError)
{
    // The worker's jobs are drained before this thread flushes the encoders.
    if (!mWorker.Drain(outError)) return false;
    if (mParallelAudio) {
        if (!mParallelAudio->Finish(outError)) return false;
    } else if (mAudio) {
        // A short last chunk: an encoder that takes only full frames gets silence to fill it, e.g.
        // 300 samples left with 1024 per frame adds 724.
        int theRest = av_audio_fifo_size(mFifo.get());
        if (theRest > 0 &&
            !(mAudio->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE))) {
            std::vector<float> theSilence(size_t(mAudioFrameSize - theRest) * cAudioChannels, 0.0f);
            void* theSamples = theSilence.data();
            av_audio_fifo_write(mFifo.get(), &theSamples, mAudioFrameSize - theRest);
            theRest = mAudioFrameSize;
        }
        if (theRest > 0 && !EncodeAudioChunk(theRest, outError)) return false;
        // Flushes the audio encoder's delayed packets.
        if (!Encode(mAudio.get(), mAudioStream, nullptr, outError)) return false;
    }
    // The video encoder's delayed pictures come last; EndVideoRun does nothing when a copied
    // packet already flushed this run.
    if (!EndVideoRun(outError)) return false;
    int theResult = av_write_trailer(mFormat.get());
    if (theResult >= 0) {
        // Errors from the write callback land in the I/O context's error, read after the final
        // flush.
        avio_flush(mIo.get());
        theResult = mIo->error;
    }
    if (theResult < 0) {
        outError = Failure("write", theResult);
        return false;
    }
    // Only a complete file is committed to the path.
    return mFile.Commit(outError);
}

} // namespace

// Null, with outError set, when any step of Open fails; the partly opened output is destroyed
// here.
std::unique_ptr<FrameOutput> OpenContainerOutput(const std::string& thePath, const OutputFormat& theFormat,
                                                 const MovieSettings& theSettings, std::string& outError)
{
    auto theOutput = std::make_unique<ContainerOutput>();
    if (!theOutput->Open(thePath, theFormat, theSettings, outError)) return nullptr;
    return theOutput;
}

} // namespace video
