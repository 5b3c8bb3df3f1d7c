/*
 * Tests ParallelAudioEncoder, which takes interleaved stereo float blocks through Write, encodes
 * them in parts whose encoders come from the given factory, and hands packets to a sink callback
 * until Finish. The first test encodes one sound with a single AAC encoder and with the parallel
 * encoder. It decodes both with the single encoder's header and compares packet times and
 * signal-to-noise, over the whole track and around each join. The second makes the factory's
 * second call fail and expects that error from Write or Finish.
 */
#include "ParallelAudioEncoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using video::CodecPtr;
using video::FramePtr;
using video::PacketPtr;
using video::ParallelAudioEncoder;

namespace {

// The movie's AAC: 48 kHz stereo at 192 kb/s, FFmpeg's fast coder.
CodecPtr OpenAac(std::string& outError)
{
    // Returns null with outError set if avcodec_open2 fails.
    const AVCodec* theCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    CodecPtr theEncoder(avcodec_alloc_context3(theCodec));
    AVChannelLayout theStereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&theEncoder->ch_layout, &theStereo);
    theEncoder->sample_rate = 48000;
    theEncoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    theEncoder->time_base = AVRational{1, 48000};
    theEncoder->bit_rate = 192000;
    // The global header puts the codec setup in the context, and Decode copies it from there into
    // the decoder.
    theEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* theOptions = nullptr;
    av_dict_set(&theOptions, "aac_coder", "fast", 0);
    const int theResult = avcodec_open2(theEncoder.get(), theCodec, &theOptions);
    // The options dictionary is freed whether or not opening succeeded.
    av_dict_free(&theOptions);
    if (theResult < 0) {
        outError = "no AAC encoder";
        return nullptr;
    }
    return theEncoder;
}

// Music-like stereo: a beeping tone, noise, and a sharp click every 0.37 s, which makes the
// encoder switch to short blocks.
std::vector<float> TestSound(int64_t theCount)
{
    // theCount is the number of stereo pairs, two floats each.
    std::vector<float> theSound(size_t(theCount) * 2);
    uint32_t theSeed = 12345;
    for (int64_t i = 0; i < theCount; ++i) {
        const double t = double(i) / 48000;
        // A linear congruential generator with a fixed seed makes the sound the same on every run.
        theSeed = theSeed * 1664525u + 1013904223u;
        // The top 24 bits of the seed, scaled to [-0.5, 0.5) and then by 0.02, give noise within
        // plus or minus 0.01.
        const double theNoise = (double(theSeed >> 8) / double(1 << 24) - 0.5) * 0.02;
        // The click lasts the first 4 ms of every 0.37 s: a 3000 Hz burst at 0.8.
        const double theClick = std::fmod(t, 0.37) < 0.004 ? 0.8 * std::sin(2 * M_PI * 3000 * t) : 0;
        const double theTone = std::fmod(t, 1.0) < 0.5 ? 0.3 * std::sin(2 * M_PI * 440 * t) : 0;
        theSound[size_t(i) * 2] = float(theTone + theNoise + theClick);
        // The right channel has half the tone and inverted noise, so the two channels differ.
        theSound[size_t(i) * 2 + 1] = float(0.5 * theTone - theNoise + theClick);
    }
    return theSound;
}

struct Encoded {
    // The pts of each packet, in the order given.
    std::vector<int64_t> times;
    std::vector<float> decoded; // interleaved, the priming dropped
};

// Decodes the packets as a player does, from the first encoder's header.
Encoded Decode(const std::vector<PacketPtr>& thePackets, const AVCodecContext* theHeader)
{
    Encoded theResult;
    const AVCodec* theCodec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    CodecPtr theDecoder(avcodec_alloc_context3(theCodec));
    AVCodecParameters* theParameters = avcodec_parameters_alloc();
    // Codec setup, including the global header, passes from the header context through
    // AVCodecParameters into the decoder.
    avcodec_parameters_from_context(theParameters, theHeader);
    avcodec_parameters_to_context(theDecoder.get(), theParameters);
    avcodec_parameters_free(&theParameters);
    EXPECT_EQ(avcodec_open2(theDecoder.get(), theCodec, nullptr), 0);
    FramePtr theFrame(av_frame_alloc());
    auto theTake = [&] {
        // Takes every frame the decoder has ready, interleaving planar left (data[0]) and right
        // (data[1]).
        while (avcodec_receive_frame(theDecoder.get(), theFrame.get()) == 0) {
            const float* theLeft = reinterpret_cast<const float*>(theFrame->data[0]);
            const float* theRight = reinterpret_cast<const float*>(theFrame->data[1]);
            for (int i = 0; i < theFrame->nb_samples; ++i) {
                theResult.decoded.push_back(theLeft[i]);
                theResult.decoded.push_back(theRight[i]);
            }
        }
    };
    for (const PacketPtr& thePacket : thePackets) {
        theResult.times.push_back(thePacket->pts);
        EXPECT_EQ(avcodec_send_packet(theDecoder.get(), thePacket.get()), 0) << "at " << thePacket->pts;
        theTake();
    }
    // A null packet flushes the decoder so its last frames come out.
    avcodec_send_packet(theDecoder.get(), nullptr);
    theTake();
    // 2048 floats are 1024 stereo samples removed from the front; min keeps a short output from
    // overrunning.
    theResult.decoded.erase(theResult.decoded.begin(), theResult.decoded.begin() + std::min<size_t>(2048, theResult.decoded.size()));
    return theResult;
}

// Signal to noise in dB over samples [theFrom, theTo).
double Snr(const std::vector<float>& theSound, const std::vector<float>& theDecoded, int64_t theFrom, int64_t theTo)
{
    double theSignal = 0, theNoise = 0;
    // theFrom and theTo count sample pairs, so the float indices are doubled.
    for (size_t i = size_t(theFrom) * 2; i < size_t(theTo) * 2; ++i) {
        theSignal += double(theSound[i]) * theSound[i];
        theNoise += (double(theDecoded[i]) - theSound[i]) * (double(theDecoded[i]) - theSound[i]);
    }
    return 10 * std::log10(theSignal / theNoise);
}

} // namespace

TEST(ParallelAudioEncoder, JoinsItsPartsIntoTheTrackOneEncoderWouldWrite)
{
    av_log_set_level(AV_LOG_ERROR);
    // 960777 samples are 938 full frames of 1024 plus a last frame of 265.
    const int64_t theCount = 20 * 48000 + 777; // many parts, and a short last frame
    const std::vector<float> theSound = TestSound(theCount);
    std::string theError;

    // One encoder for the whole track.
    CodecPtr theSingle = OpenAac(theError);
    ASSERT_TRUE(theSingle) << theError;
    std::vector<PacketPtr> theSinglePackets;
    {
        FramePtr theFrame(av_frame_alloc());
        PacketPtr thePacket(av_packet_alloc());
        // Each frame's pts is its first sample's position. Once no samples are left, a null frame
        // flushes the encoder, and the loop ends after draining it.
        for (int64_t theAt = 0;; theAt += 1024) {
            const int theLength = int(std::min<int64_t>(1024, theCount - theAt));
            if (theLength > 0) {
                av_frame_unref(theFrame.get());
                theFrame->format = AV_SAMPLE_FMT_FLTP;
                theFrame->nb_samples = theLength;
                theFrame->sample_rate = 48000;
                AVChannelLayout theStereo = AV_CHANNEL_LAYOUT_STEREO;
                av_channel_layout_copy(&theFrame->ch_layout, &theStereo);
                ASSERT_EQ(av_frame_get_buffer(theFrame.get(), 0), 0);
                for (int i = 0; i < theLength; ++i) {
                    reinterpret_cast<float*>(theFrame->data[0])[i] = theSound[size_t(theAt + i) * 2];
                    reinterpret_cast<float*>(theFrame->data[1])[i] = theSound[size_t(theAt + i) * 2 + 1];
                }
                theFrame->pts = theAt;
            }
            ASSERT_EQ(avcodec_send_frame(theSingle.get(), theLength > 0 ? theFrame.get() : nullptr), 0);
            while (avcodec_receive_packet(theSingle.get(), thePacket.get()) == 0)
                theSinglePackets.emplace_back(av_packet_clone(thePacket.get()));
            if (theLength <= 0) break;
        }
    }

    // In parts, fed as a 25 fps movie feeds it, with an empty and a one-sample block among them.
    std::vector<PacketPtr> theParts;
    {
        // Each packet is cloned so theParts owns its copy; returning true tells the encoder to
        // continue.
        ParallelAudioEncoder theEncoder("\"test.mp4\"", OpenAac, [&](AVPacket* thePacket, std::string&) {
            theParts.emplace_back(av_packet_clone(thePacket));
            return true;
        });
        int64_t theAt = 0;
        // 0 + 1 + 1919 = 1920, one 25 fps frame of sound at 48 kHz, so the 1920-sample blocks that
        // follow start on a frame boundary.
        for (int64_t theBlock : {int64_t(0), int64_t(1), int64_t(1919)}) {
            ASSERT_TRUE(theEncoder.Write(theSound.data() + theAt * 2, theBlock, theError)) << theError;
            theAt += theBlock;
        }
        for (; theAt < theCount; theAt += 1920)
            ASSERT_TRUE(theEncoder.Write(theSound.data() + theAt * 2, std::min<int64_t>(1920, theCount - theAt), theError))
                << theError;
        ASSERT_TRUE(theEncoder.Finish(theError)) << theError;
    }

    // Both tracks are decoded with the single encoder's header, so the joined parts must play with
    // that header.
    const Encoded theOne = Decode(theSinglePackets, theSingle.get()), theJoined = Decode(theParts, theSingle.get());
    EXPECT_EQ(theJoined.times, theOne.times) << "the same packets, priming first, 1024 samples apart";
    // Dropping the priming must still leave at least the whole input.
    ASSERT_GE(theJoined.decoded.size(), theSound.size());
    const double theWhole = Snr(theSound, theJoined.decoded, 0, theCount);
    // The joined track's overall SNR may fall at most 0.3 dB below the single encoder's.
    EXPECT_GT(theWhole, Snr(theSound, theOne.decoded, 0, theCount) - 0.3);
    // Around each join (parts of 5.5 s) no click: the sound there is coded about as well as by
    // the one encoder.
    for (int64_t theJoin = 262144; theJoin + 2048 < theCount; theJoin += 262144)
        EXPECT_GT(Snr(theSound, theJoined.decoded, theJoin - 2048, theJoin + 2048),
                  Snr(theSound, theOne.decoded, theJoin - 2048, theJoin + 2048) - 3)
            << "join at " << theJoin;
}

TEST(ParallelAudioEncoder, APartThatFailsStopsTheTrackWithItsError)
{
    av_log_set_level(AV_LOG_ERROR);
    std::atomic<int> theOpened = 0; // parts open their encoders on threads of their own
    ParallelAudioEncoder theEncoder(
        "\"test.mp4\"",
        [&](std::string& outError) -> CodecPtr {
            // Only the second encoder opened fails, so the first part encodes normally.
            if (++theOpened == 2) {
                outError = "cannot start the aac encoder for \"test.mp4\": out of memory";
                return nullptr;
            }
            return OpenAac(outError);
        },
        [](AVPacket*, std::string&) { return true; });
    const std::vector<float> theSound = TestSound(10 * 48000);
    std::string theError;
    bool theWritten = true;
    // 4800-sample blocks (0.1 s); the loop stops at the first Write that fails.
    for (int64_t theAt = 0; theWritten && theAt < 10 * 48000; theAt += 4800)
        theWritten = theEncoder.Write(theSound.data() + theAt * 2, 4800, theError);
    // Finish runs only if every Write succeeded, so the error may come from either call.
    if (theWritten) theWritten = theEncoder.Finish(theError);
    EXPECT_FALSE(theWritten);
    // The factory's message must come back unchanged.
    EXPECT_EQ(theError, "cannot start the aac encoder for \"test.mp4\": out of memory");
}
