/*
 * Fits an x264 encoder to the clips whose H.264 pictures are copied, then builds the track's avcC
 * record from their sets and the encoder's. MatchEncoderToCopies runs before the encoder opens. It
 * merges every clip's parameter sets and picks an id above all of theirs for the encoder's SPS and
 * PPS. It takes profile, level, colour tags and pixel shape from the first clip, and B-frames from
 * the deepest reorder. AvcConfigWithEncoder runs after opening: it reads the encoder's global
 * header, checks it used that id, and merges its sets in.
 */
#include "EncoderMatch.h"

#include <algorithm>

namespace video {

namespace {

// Profile numbers not listed get x264's high profile.
const char* X264Profile(int theProfile)
{
    switch (theProfile) {
    case 66:
        return "baseline";
    case 77:
        return "main";
    case 110:
        return "high10";
    default:
        return "high";
    }
}

} // namespace

bool MatchEncoderToCopies(const std::vector<ClipCopyFacts>& theClips, AVCodecContext* theEncoder,
                          AVDictionary** ioOptions, std::string& ioX264Params, EncoderMatch& outMatch,
                          std::string& outError)
{
    outMatch = EncoderMatch();
    if (theClips.empty()) {
        outError = "no clip to copy from";
        return false;
    }
    // Seeding with the first clip's sets makes its own merge in the loop a no-op, since every set
    // meets an identical one of its id.
    outMatch.sets = theClips.front().parameterSets;
    for (const ClipCopyFacts& theClip : theClips) {
        std::string theWhyNot;
        if (!h264::MergeParameterSets(outMatch.sets, theClip.parameterSets, theWhyNot)) {
            outError = "cannot copy from " + Quoted(FileNameOf(theClip.path)) + ": it " + theWhyNot;
            return false;
        }
        outMatch.reorderDepth = std::max(outMatch.reorderDepth, theClip.reorderDepth);
    }
    outMatch.encoderId = h264::FreeParameterSetId(outMatch.sets);
    // The encoder's SPS and PPS share this one id, and an SPS id cannot exceed 31. The free id
    // lies above every SPS and PPS id, so a clip's PPS with a high id can push it past 31 too.
    if (outMatch.encoderId > 31) {
        outError = "cannot copy from the clips: they use every SPS id";
        return false;
    }
    const ClipCopyFacts& theModel = theClips.front();
    // Reorder depth 1 is one B-frame; 2 takes a pyramid, which needs at least two.
    const int theDepth = std::min(outMatch.reorderDepth, 2);
    // Depth 0 gives bframes=0, depth 1 gives 1, and depth 2 or more gives 3 with a normal pyramid.
    // For example, clips of depth 1 and 3 merge to depth 3, capped to 2, so bframes=3 and
    // b-pyramid=normal.
    ioX264Params += ":bframes=" + std::to_string(theDepth == 0 ? 0 : theDepth == 1 ? 1 : 3) +
                    ":b-pyramid=" + (theDepth == 2 ? "normal" : "none") + ":level=" + std::to_string(theModel.sps.level) +
                    ":sps-id=" + std::to_string(outMatch.encoderId) + ":stitchable=1:open-gop=0";
    av_dict_set(ioOptions, "profile", X264Profile(theModel.sps.profile), 0);
    theEncoder->color_primaries = AVColorPrimaries(theModel.primaries);
    theEncoder->color_trc = AVColorTransferCharacteristic(theModel.transfer);
    theEncoder->colorspace = AVColorSpace(theModel.matrix);
    theEncoder->color_range = AVColorRange(theModel.range);
    // Square pixels (1:1) when the first clip's SPS tags a shape, else 0:1, leaving the encoder's
    // pixel shape unset.
    theEncoder->sample_aspect_ratio = theModel.tagsAspect ? AVRational{1, 1} : AVRational{0, 1};
    return true;
}

bool AvcConfigWithEncoder(const EncoderMatch& theMatch, const AVCodecContext* theEncoder,
                          std::vector<uint8_t>& outRecord, std::string& outError)
{
    h264::ParameterSets theOwn;
    theOwn.lengthSize = 4;
    // The encoder's global header is split at start codes, and a negative extradata size is read
    // as empty.
    for (h264::Nal& theUnit : h264::SplitAnnexB(theEncoder->extradata, size_t(std::max(0, theEncoder->extradata_size)))) {
        if ((theUnit[0] & 0x1F) == h264::cSps) theOwn.sps.push_back(std::move(theUnit));
        else if ((theUnit[0] & 0x1F) == h264::cPps) theOwn.pps.push_back(std::move(theUnit));
    }
    h264::SpsFacts theFacts;
    int thePps = -1, theSps = -1;
    // The encoder must give exactly one SPS and one PPS, and both must carry the id
    // MatchEncoderToCopies chose.
    if (theOwn.sps.size() != 1 || theOwn.pps.size() != 1 || !h264::ReadSps(theOwn.sps.front(), theFacts) ||
        !h264::ReadPpsIds(theOwn.pps.front(), thePps, theSps) || theFacts.id != theMatch.encoderId ||
        thePps != theMatch.encoderId) {
        outError = "the H.264 encoder did not give the parameter sets asked of it";
        return false;
    }
    h264::ParameterSets theAll = theMatch.sets;
    std::string theWhyNot;
    // encoderId lies above every merged id, so no id can clash, and only the length field size can
    // make this merge fail.
    if (!h264::MergeParameterSets(theAll, theOwn, theWhyNot)) {
        outError = "cannot copy from the clips: their NAL units carry other than 4-byte lengths";
        return false;
    }
    outRecord = h264::WriteAvcConfig(theAll);
    return true;
}

} // namespace video
