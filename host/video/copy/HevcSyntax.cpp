/*
 * Parses and rewrites H.265 units so pictures from several streams can share one track. Syntax
 * wraps a BitReader that stops at the first bad field. The parsers read the SPS, PPS and
 * slice-header fields that steer later parsing and note where ids lie. The Rewrite functions
 * rebuild a unit with new VPS, SPS or PPS ids by copying the bits around each id with BitWriter
 * and escaping the result. RewriteIds takes each parameter set into a SetsInForce before the
 * slices that need it. Access units are grouped, open starts are turned into broken links, and
 * hvcC records are read.
 */
#include "HevcSyntax.h"

#include <algorithm>

namespace video::hevc {

namespace {

// The two-byte H.265 NAL unit header, which the payload follows.
constexpr size_t cHeaderSize = 2;

// Reads syntax elements one after another; the first one that runs past the end or out of its
// range stops the reading, and every later read gives 0, so a parse reads straight on and looks
// at Ok() where a value steers it.
class Syntax {
public:
    // theWhat names the structure being read in the error message.
    Syntax(const std::vector<uint8_t>& theRbsp, const char* theWhat) : mReader(theRbsp.data(), theRbsp.size()), mWhat(theWhat) {}

    // A field that runs past the end records a failure under its name, and only the first
    // failure's message is kept.
    uint32_t U(int theCount, const char* theField)
    {
        uint32_t theValue = 0;
        if (Ok() && !mReader.Bits(theCount, theValue)) Fail(theField, "runs past the end");
        return Ok() ? theValue : 0;
    }
    bool Flag(const char* theField) { return U(1, theField) != 0; }
    // ue(v) checked against an inclusive maximum; for example, slice_type 3 with theMax 2 fails as
    // "is 3, above 2".
    uint32_t Ue(const char* theField, uint32_t theMax)
    {
        uint32_t theValue = 0;
        if (!Ok()) return 0;
        if (!mReader.Golomb(theValue)) Fail(theField, "runs past the end");
        else if (theValue > theMax) Fail(theField, "is " + std::to_string(theValue) + ", above " + std::to_string(theMax));
        return Ok() ? theValue : 0;
    }
    // se(v) checked against an inclusive range theMin..theMax.
    int32_t Se(const char* theField, int32_t theMin, int32_t theMax)
    {
        int32_t theValue = 0;
        if (!Ok()) return 0;
        if (!mReader.SignedGolomb(theValue)) Fail(theField, "runs past the end");
        else if (theValue < theMin || theValue > theMax)
            Fail(theField, "is " + std::to_string(theValue) + ", outside " + std::to_string(theMin) + ".." + std::to_string(theMax));
        return Ok() ? theValue : 0;
    }
    void Skip(size_t theCount, const char* theField)
    {
        if (Ok() && !mReader.Skip(theCount)) Fail(theField, "runs past the end");
    }
    // Only the first message is kept, as in "has a damaged SPS (pic_width_in_luma_samples gives no
    // picture)"; the false it returns lets a caller return it directly.
    bool Fail(const char* theField, const std::string& theWhy)
    {
        if (mError.empty()) mError = std::string("has a damaged ") + mWhat + " (" + theField + " " + theWhy + ")";
        return false;
    }
    bool Ok() const { return mError.empty(); }
    const std::string& Error() const { return mError; }
    // The bit offset into the RBSP, which parsers record to mark where ids and the header end.
    size_t Position() const { return mReader.Position(); }

private:
    BitReader mReader;
    const char* mWhat;
    std::string mError;
};

// The bits needed to code values below theValue, which is 0 for 0 or 1; for example, 510 CTBs need
// 9 bits because 2^9 = 512.
int CeilLog2(uint32_t theValue)
{
    int theBits = 0;
    while ((uint64_t(1) << theBits) < theValue) ++theBits;
    return theBits;
}

// Removes emulation prevention from everything after the two header bytes, and gives an empty RBSP
// for a unit that is only a header.
std::vector<uint8_t> PayloadOf(const Nal& theNal)
{
    return theNal.size() > cHeaderSize ? RbspOf(theNal.data() + cHeaderSize, theNal.size() - cHeaderSize)
                                       : std::vector<uint8_t>();
}

// Where a unit of theKind whose header is damaged or of another layer stops us.
bool CheckHeader(const Nal& theNal, int theType, const char* theKind, std::string& outError)
{
    // A header that will not read, or one of another type than asked, counts as damage.
    NalHeader theHeader;
    if (!ReadNalHeader(theNal, theHeader) || theHeader.type != theType) {
        outError = std::string("has a damaged ") + theKind + " (its NAL unit header)";
        return false;
    }
    // Only base-layer units are copied; a unit of any other layer fails with its own message.
    if (theHeader.layerId != 0) {
        outError = std::string("has a ") + theKind + " of layer " + std::to_string(theHeader.layerId) + ", which is not copied";
        return false;
    }
    return true;
}

// The bit position of rbsp_stop_one_bit, 0 when there is none.
size_t StopBitOf(const std::vector<uint8_t>& theRbsp)
{
    // Trailing zero bytes are skipped to reach the last non-zero byte, whose lowest set bit is the
    // stop bit. For example, a 10-byte RBSP ending 40 00 gives byte 8 and bit 6 of 0x40, so
    // position 8*8 + 1 = 65.
    size_t theByte = theRbsp.size();
    while (theByte > 0 && theRbsp[theByte - 1] == 0) --theByte;
    if (theByte == 0) return 0;
    const uint8_t theLast = theRbsp[theByte - 1];
    int theLow = 0;
    while (!((theLast >> theLow) & 1)) ++theLow;
    return (theByte - 1) * 8 + size_t(7 - theLow);
}

// The escaped unit: theNal's header, then theRbsp with emulation prevention.
Nal Escaped(const Nal& theNal, const std::vector<uint8_t>& theRbsp)
{
    // The header bytes are copied as they are, and only the payload is escaped.
    Nal theUnit(theNal.begin(), theNal.begin() + cHeaderSize);
    const std::vector<uint8_t> thePayload = EscapedOf(theRbsp.data(), theRbsp.size());
    theUnit.insert(theUnit.end(), thePayload.begin(), thePayload.end());
    return theUnit;
}

// The payload with theLeading's fields in front of its bits from theFrom up to the stop bit.
bool ReplaceLeadingFields(const Nal& theNal, const std::vector<uint8_t>& theRbsp, BitWriter& ioLeading, size_t theFrom,
                          const char* theKind, Nal& outNal, std::string& outError)
{
    // A stop bit before theFrom means the payload ends before the fields already parsed. The
    // result is the new leading fields, then the old bits from theFrom up to the stop bit, then a
    // fresh stop bit and alignment. Any trailing zero bytes after the old stop bit are left out.
    const size_t theStop = StopBitOf(theRbsp);
    if (theStop < theFrom) {
        outError = std::string("has a damaged ") + theKind + " (no rbsp_stop_one_bit)";
        return false;
    }
    ioLeading.Copy(theRbsp.data(), theFrom, theStop - theFrom);
    ioLeading.EndWithStopBit();
    outNal = Escaped(theNal, ioLeading.Bytes());
    return true;
}

// Callers pass 15 as theMax for VPS and SPS ids and 63 for PPS ids.
bool CheckId(int theId, int theMax, const char* theKind, std::string& outError)
{
    if (theId >= 0 && theId <= theMax) return true;
    outError = std::string("cannot give a ") + theKind + " the id " + std::to_string(theId);
    return false;
}

// Reads profile_tier_level with its general profile present: the general fields, then
// per-sub-layer presence flags, then the sub-layer fields, which are skipped. The 32+4+43+1 bits
// skipped are the compatibility flags, four source and frame flags, 43 constraint bits and one
// more bit.
void ReadProfileTierLevel(Syntax& ioSyntax, int theSubLayers, SpsFacts& outFacts)
{
    outFacts.profileSpace = int(ioSyntax.U(2, "general_profile_space"));
    outFacts.tier = int(ioSyntax.U(1, "general_tier_flag"));
    outFacts.profile = int(ioSyntax.U(5, "general_profile_idc"));
    ioSyntax.Skip(32 + 4 + 43 + 1, "general_profile_compatibility_flag");
    outFacts.level = int(ioSyntax.U(8, "general_level_idc"));
    bool theProfilePresent[8] = {}, theLevelPresent[8] = {};
    for (int i = 0; i < theSubLayers - 1; ++i) {
        theProfilePresent[i] = ioSyntax.Flag("sub_layer_profile_present_flag");
        theLevelPresent[i] = ioSyntax.Flag("sub_layer_level_present_flag");
    }
    // Reserved bits fill the sub-layer flag pairs out to eight; for example, 3 sub-layers send 2
    // pairs of flags and 6 reserved pairs, which is 12 bits.
    if (theSubLayers > 1) ioSyntax.Skip(size_t(2 * (9 - theSubLayers)), "reserved_zero_2bits");
    for (int i = 0; i < theSubLayers - 1; ++i) {
        // A present sub-layer profile takes 88 bits, and a present level takes 8.
        if (theProfilePresent[i]) ioSyntax.Skip(88, "sub_layer_profile_idc");
        if (theLevelPresent[i]) ioSyntax.Skip(8, "sub_layer_level_idc");
    }
}

// Moves past scaling_list_data() without keeping it. Each size has six matrices, except 32x32,
// which steps by three for two. A matrix either refers to an earlier one or sends up to 64
// coefficients, with a DC term from 16x16 up.
void SkipScalingListData(Syntax& ioSyntax)
{
    for (int theSize = 0; theSize < 4 && ioSyntax.Ok(); ++theSize) {
        for (int theMatrix = 0; theMatrix < 6; theMatrix += theSize == 3 ? 3 : 1) {
            if (!ioSyntax.Flag("scaling_list_pred_mode_flag")) {
                // The delta may not reach before matrix 0, and for 32x32 the matrix index counts
                // in threes.
                ioSyntax.Ue("scaling_list_pred_matrix_id_delta", uint32_t(theSize == 3 ? theMatrix / 3 : theMatrix));
                continue;
            }
            // A 4x4 matrix has 16 coefficients, and every larger size has 64.
            const int theCoefficients = std::min(64, 1 << (4 + (theSize << 1)));
            if (theSize > 1) ioSyntax.Se("scaling_list_dc_coef_minus8", -7, 247);
            for (int i = 0; i < theCoefficients; ++i) ioSyntax.Se("scaling_list_delta_coef", -128, 127);
        }
    }
}

// st_ref_pic_set(theIndex): theSets holds the SPS's sets before it (all of them in a slice
// header, where theIndex is their count). A predicted set keeps only the pictures its flags keep
// and whose distance is not 0, so its size needs the distances themselves.
ShortTermSet ReadShortTermSet(Syntax& ioSyntax, int theIndex, const std::vector<ShortTermSet>& theSets, bool theInSlice)
{
    ShortTermSet theSet;
    // Prediction needs an earlier set. In the SPS the reference is always the set just before,
    // while in a slice header delta_idx may reach any of the SPS's sets.
    if (theIndex != 0 && ioSyntax.Flag("inter_ref_pic_set_prediction_flag")) {
        uint32_t theDeltaIndex = 1;
        if (theInSlice) theDeltaIndex += ioSyntax.Ue("delta_idx_minus1", uint32_t(theIndex - 1));
        const int theSign = ioSyntax.Flag("delta_rps_sign") ? -1 : 1;
        const int theDeltaRps = theSign * (1 + int(ioSyntax.Ue("abs_delta_rps_minus1", 32767)));
        if (!ioSyntax.Ok()) return theSet;
        // delta_idx_minus1 is bounded by theIndex - 1, so the index stays between 0 and theIndex -
        // 1.
        const ShortTermSet& theReference = theSets[size_t(theIndex) - theDeltaIndex];
        // One flag pair for each of the reference's pictures, plus a last pair for the reference
        // set's own picture at theDeltaRps.
        const size_t theCount = size_t(theReference.DeltaPocs()) + 1, theBefore = theReference.before.size();
        std::vector<bool> theUsed(theCount), theKept(theCount);
        for (size_t j = 0; j < theCount; ++j) {
            theUsed[j] = ioSyntax.Flag("used_by_curr_pic_flag");
            // use_delta_flag is sent only when used_by_curr_pic_flag is 0, and it keeps the
            // picture as an unused reference.
            theKept[j] = theUsed[j] || ioSyntax.Flag("use_delta_flag");
        }
        // The reference set's pictures moved by theDeltaRps, and its own picture at theDeltaRps.
        auto Keep = [&](int theDelta, size_t theEntry, bool theWantBefore) {
            if (!theKept[theEntry] || theDelta == 0 || (theDelta < 0) != theWantBefore) return;
            (theWantBefore ? theSet.before : theSet.after).push_back(theDelta);
            (theWantBefore ? theSet.beforeUsed : theSet.afterUsed).push_back(theUsed[theEntry]);
        };
        // Negative deltas are gathered from the reference's positive ones in reverse, then its own
        // picture, then its negative ones; positive deltas in mirror order. For example, reference
        // before {-1}, after {2} and theDeltaRps -1 give before {-1, -2} and after {1}.
        for (size_t j = theReference.after.size(); j-- > 0;) Keep(theReference.after[j] + theDeltaRps, theBefore + j, true);
        Keep(theDeltaRps, theCount - 1, true);
        for (size_t j = 0; j < theBefore; ++j) Keep(theReference.before[j] + theDeltaRps, j, true);
        for (size_t j = theBefore; j-- > 0;) Keep(theReference.before[j] + theDeltaRps, j, false);
        Keep(theDeltaRps, theCount - 1, false);
        for (size_t j = 0; j < theReference.after.size(); ++j) Keep(theReference.after[j] + theDeltaRps, theBefore + j, false);
        // A set keeping more than 16 pictures cannot be valid.
        if (theSet.DeltaPocs() > 16) ioSyntax.Fail("used_by_curr_pic_flag", "keeps more than 16 pictures");
        return theSet;
    }
    // num_positive_pics is bounded so that both counts together stay within 16. Each delta adds to
    // the one before it; for example, delta_poc_s0_minus1 values of 0 and 1 give pictures -1 and
    // -3.
    const uint32_t theBefore = ioSyntax.Ue("num_negative_pics", 16);
    const uint32_t theAfter = ioSyntax.Ue("num_positive_pics", 16 - theBefore);
    int thePoc = 0;
    for (uint32_t i = 0; i < theBefore && ioSyntax.Ok(); ++i) {
        thePoc -= 1 + int(ioSyntax.Ue("delta_poc_s0_minus1", 32767));
        theSet.before.push_back(thePoc);
        theSet.beforeUsed.push_back(ioSyntax.Flag("used_by_curr_pic_s0_flag"));
    }
    thePoc = 0;
    for (uint32_t i = 0; i < theAfter && ioSyntax.Ok(); ++i) {
        thePoc += 1 + int(ioSyntax.Ue("delta_poc_s1_minus1", 32767));
        theSet.after.push_back(thePoc);
        theSet.afterUsed.push_back(ioSyntax.Flag("used_by_curr_pic_s1_flag"));
    }
    return theSet;
}

// The SPS, and where its own id lies in the RBSP.
bool ParseSps(const std::vector<uint8_t>& theRbsp, SpsFacts& outFacts, size_t& outIdBegin, size_t& outIdEnd, std::string& outError)
{
    outFacts = SpsFacts();
    Syntax theSyntax(theRbsp, "SPS");
    // The VPS id is the first four bits, which RewriteSpsIds replaces in place.
    outFacts.vpsId = int(theSyntax.U(4, "sps_video_parameter_set_id"));
    outFacts.maxSubLayers = int(theSyntax.U(3, "sps_max_sub_layers_minus1")) + 1;
    // A three-bit value of 7 would mean 8 sub-layers, one more than allowed.
    if (outFacts.maxSubLayers > 7) theSyntax.Fail("sps_max_sub_layers_minus1", "is 7");
    theSyntax.Flag("sps_temporal_id_nesting_flag");
    ReadProfileTierLevel(theSyntax, outFacts.maxSubLayers, outFacts);
    // The SPS's own id is the first ue(v) after profile_tier_level, and its bit range lets
    // RewriteSpsIds swap it.
    outIdBegin = theSyntax.Position();
    outFacts.id = int(theSyntax.Ue("sps_seq_parameter_set_id", 15));
    outIdEnd = theSyntax.Position();
    outFacts.chromaFormat = int(theSyntax.Ue("chroma_format_idc", 3));
    if (outFacts.chromaFormat == 3) outFacts.separateColourPlanes = theSyntax.Flag("separate_colour_plane_flag");
    outFacts.width = int(theSyntax.Ue("pic_width_in_luma_samples", 65535));
    outFacts.height = int(theSyntax.Ue("pic_height_in_luma_samples", 65535));
    // Ok() is tested first because after a failure every read gives 0, which would look like an
    // empty picture.
    if (theSyntax.Ok() && (outFacts.width == 0 || outFacts.height == 0)) theSyntax.Fail("pic_width_in_luma_samples", "gives no picture");
    if (theSyntax.Flag("conformance_window_flag")) {
        outFacts.cropLeft = int(theSyntax.Ue("conf_win_left_offset", 65535));
        outFacts.cropRight = int(theSyntax.Ue("conf_win_right_offset", 65535));
        outFacts.cropTop = int(theSyntax.Ue("conf_win_top_offset", 65535));
        outFacts.cropBottom = int(theSyntax.Ue("conf_win_bottom_offset", 65535));
    }
    outFacts.lumaBits = 8 + int(theSyntax.Ue("bit_depth_luma_minus8", 8));
    outFacts.chromaBits = 8 + int(theSyntax.Ue("bit_depth_chroma_minus8", 8));
    outFacts.pocLsbBits = 4 + int(theSyntax.Ue("log2_max_pic_order_cnt_lsb_minus4", 12));
    const bool theOrderingForEach = theSyntax.Flag("sps_sub_layer_ordering_info_present_flag");
    // Ordering info is sent for every sub-layer, or only for the highest when the flag is clear.
    for (int i = theOrderingForEach ? 0 : outFacts.maxSubLayers - 1; i < outFacts.maxSubLayers; ++i) {
        theSyntax.Ue("sps_max_dec_pic_buffering_minus1", 15);
        theSyntax.Ue("sps_max_num_reorder_pics", 15);
        theSyntax.Ue("sps_max_latency_increase_plus1", 0xFFFFFFFE);
    }
    outFacts.minCodingBlockLog2 = 3 + int(theSyntax.Ue("log2_min_luma_coding_block_size_minus3", 3));
    outFacts.codingTreeBlockLog2 = outFacts.minCodingBlockLog2 + int(theSyntax.Ue("log2_diff_max_min_luma_coding_block_size", 3));
    // A coding tree block above 64x64 (log2 6) is refused.
    if (theSyntax.Ok() && outFacts.codingTreeBlockLog2 > 6)
        theSyntax.Fail("log2_diff_max_min_luma_coding_block_size", "gives blocks above 64");
    outFacts.minTransformBlockLog2 = 2 + int(theSyntax.Ue("log2_min_luma_transform_block_size_minus2", 3));
    outFacts.maxTransformBlockLog2 = outFacts.minTransformBlockLog2 + int(theSyntax.Ue("log2_diff_max_min_luma_transform_block_size", 3));
    theSyntax.Ue("max_transform_hierarchy_depth_inter", 4);
    theSyntax.Ue("max_transform_hierarchy_depth_intra", 4);
    outFacts.scalingList = theSyntax.Flag("scaling_list_enabled_flag");
    // The SPS's scaling lists are skipped only when it sends them.
    if (outFacts.scalingList && theSyntax.Flag("sps_scaling_list_data_present_flag")) SkipScalingListData(theSyntax);
    outFacts.asymmetricMotion = theSyntax.Flag("amp_enabled_flag");
    outFacts.sampleAdaptiveOffset = theSyntax.Flag("sample_adaptive_offset_enabled_flag");
    outFacts.pcm = theSyntax.Flag("pcm_enabled_flag");
    if (outFacts.pcm) {
        theSyntax.Skip(8, "pcm_sample_bit_depth_minus1");
        theSyntax.Ue("log2_min_pcm_luma_coding_block_size_minus3", 2);
        theSyntax.Ue("log2_diff_max_min_pcm_luma_coding_block_size", 3);
        theSyntax.Flag("pcm_loop_filter_disabled_flag");
    }
    // Each set may predict from those before it, so they are appended in order to the vector that
    // ReadShortTermSet reads from.
    const int theSetCount = int(theSyntax.Ue("num_short_term_ref_pic_sets", 64));
    for (int i = 0; i < theSetCount && theSyntax.Ok(); ++i)
        outFacts.shortTermSets.push_back(ReadShortTermSet(theSyntax, i, outFacts.shortTermSets, false));
    // Long-term candidates keep only their used flag, which a slice header counts toward
    // NumPicTotalCurr.
    outFacts.longTermPictures = theSyntax.Flag("long_term_ref_pics_present_flag");
    if (outFacts.longTermPictures) {
        const uint32_t theCount = theSyntax.Ue("num_long_term_ref_pics_sps", 32);
        for (uint32_t i = 0; i < theCount && theSyntax.Ok(); ++i) {
            theSyntax.Skip(size_t(outFacts.pocLsbBits), "lt_ref_pic_poc_lsb_sps");
            outFacts.longTermUsedByCurrent.push_back(theSyntax.Flag("used_by_curr_pic_lt_sps_flag"));
        }
    }
    outFacts.temporalMvp = theSyntax.Flag("sps_temporal_mvp_enabled_flag");
    outFacts.strongIntraSmoothing = theSyntax.Flag("strong_intra_smoothing_enabled_flag");
    // Parsing ends at vui_parameters_present_flag; everything after it is never read and is
    // carried over as bits when the SPS is rewritten.
    outFacts.vui = theSyntax.Flag("vui_parameters_present_flag");
    outError = theSyntax.Error();
    return theSyntax.Ok();
}

// The PPS, and where its two leading ids end in the RBSP.
bool ParsePps(const std::vector<uint8_t>& theRbsp, PpsFacts& outFacts, size_t& outIdsEnd, std::string& outError)
{
    outFacts = PpsFacts();
    Syntax theSyntax(theRbsp, "PPS");
    // The PPS id (0–63) and its SPS id (0–15) lead the PPS, and outIdsEnd is where RewritePpsIds
    // resumes copying.
    outFacts.id = int(theSyntax.Ue("pps_pic_parameter_set_id", 63));
    outFacts.spsId = int(theSyntax.Ue("pps_seq_parameter_set_id", 15));
    outIdsEnd = theSyntax.Position();
    outFacts.dependentSlices = theSyntax.Flag("dependent_slice_segments_enabled_flag");
    outFacts.outputFlagPresent = theSyntax.Flag("output_flag_present_flag");
    // Sets how many slice_reserved_flag bits each slice header carries.
    outFacts.extraSliceHeaderBits = int(theSyntax.U(3, "num_extra_slice_header_bits"));
    outFacts.signDataHiding = theSyntax.Flag("sign_data_hiding_enabled_flag");
    outFacts.cabacInitPresent = theSyntax.Flag("cabac_init_present_flag");
    outFacts.refIdxL0Default = 1 + int(theSyntax.Ue("num_ref_idx_l0_default_active_minus1", 14));
    outFacts.refIdxL1Default = 1 + int(theSyntax.Ue("num_ref_idx_l1_default_active_minus1", 14));
    // The lower bound leaves room for the offset the largest bit depth allows.
    outFacts.initQp = 26 + theSyntax.Se("init_qp_minus26", -26 - 48, 25);
    outFacts.constrainedIntra = theSyntax.Flag("constrained_intra_pred_flag");
    outFacts.transformSkip = theSyntax.Flag("transform_skip_enabled_flag");
    outFacts.cuQpDelta = theSyntax.Flag("cu_qp_delta_enabled_flag");
    if (outFacts.cuQpDelta) theSyntax.Ue("diff_cu_qp_delta_depth", 3);
    outFacts.cbQpOffset = theSyntax.Se("pps_cb_qp_offset", -12, 12);
    outFacts.crQpOffset = theSyntax.Se("pps_cr_qp_offset", -12, 12);
    outFacts.sliceChromaQpOffsets = theSyntax.Flag("pps_slice_chroma_qp_offsets_present_flag");
    outFacts.weightedPred = theSyntax.Flag("weighted_pred_flag");
    outFacts.weightedBipred = theSyntax.Flag("weighted_bipred_flag");
    outFacts.transquantBypass = theSyntax.Flag("transquant_bypass_enabled_flag");
    outFacts.tiles = theSyntax.Flag("tiles_enabled_flag");
    outFacts.entropyCodingSync = theSyntax.Flag("entropy_coding_sync_enabled_flag");
    // Tile sizes are read only to move past them, and a uniform grid sends none.
    if (outFacts.tiles) {
        const uint32_t theColumns = theSyntax.Ue("num_tile_columns_minus1", 1023);
        const uint32_t theRows = theSyntax.Ue("num_tile_rows_minus1", 1023);
        if (!theSyntax.Flag("uniform_spacing_flag")) {
            for (uint32_t i = 0; i < theColumns && theSyntax.Ok(); ++i) theSyntax.Ue("column_width_minus1", 65535);
            for (uint32_t i = 0; i < theRows && theSyntax.Ok(); ++i) theSyntax.Ue("row_height_minus1", 65535);
        }
        theSyntax.Flag("loop_filter_across_tiles_enabled_flag");
    }
    outFacts.loopFilterAcrossSlices = theSyntax.Flag("pps_loop_filter_across_slices_enabled_flag");
    // The deblocking override and disable flags stay false unless this control flag is set.
    if (theSyntax.Flag("deblocking_filter_control_present_flag")) {
        outFacts.deblockingOverride = theSyntax.Flag("deblocking_filter_override_enabled_flag");
        outFacts.deblockingDisabled = theSyntax.Flag("pps_deblocking_filter_disabled_flag");
        if (!outFacts.deblockingDisabled) {
            theSyntax.Se("pps_beta_offset_div2", -6, 6);
            theSyntax.Se("pps_tc_offset_div2", -6, 6);
        }
    }
    outFacts.scalingList = theSyntax.Flag("pps_scaling_list_data_present_flag");
    if (outFacts.scalingList) SkipScalingListData(theSyntax);
    outFacts.listsModification = theSyntax.Flag("lists_modification_present_flag");
    outFacts.parallelMergeLevelLog2 = 2 + int(theSyntax.Ue("log2_parallel_merge_level_minus2", 4));
    outFacts.sliceHeaderExtension = theSyntax.Flag("slice_segment_header_extension_present_flag");
    // Of the extension flags only the range extension is parsed; the next three are checked, and
    // the last four bits are skipped.
    if (theSyntax.Flag("pps_extension_present_flag")) {
        const bool theRange = theSyntax.Flag("pps_range_extension_flag");
        const uint32_t theOthers = theSyntax.U(3, "pps_multilayer_extension_flag");
        theSyntax.Skip(4, "pps_extension_4bits");
        if (theRange) {
            // log2_max_transform_skip_block_size_minus2 is present only when transform skip is on.
            if (outFacts.transformSkip) theSyntax.Ue("log2_max_transform_skip_block_size_minus2", 3);
            theSyntax.Flag("cross_component_prediction_enabled_flag");
            outFacts.chromaQpOffsetList = theSyntax.Flag("chroma_qp_offset_list_enabled_flag");
            if (outFacts.chromaQpOffsetList) {
                theSyntax.Ue("diff_cu_chroma_qp_offset_depth", 3);
                const uint32_t theLength = theSyntax.Ue("chroma_qp_offset_list_len_minus1", 5);
                for (uint32_t i = 0; i <= theLength && theSyntax.Ok(); ++i) {
                    theSyntax.Se("cb_qp_offset_list", -12, 12);
                    theSyntax.Se("cr_qp_offset_list", -12, 12);
                }
            }
            theSyntax.Ue("log2_sao_offset_scale_luma", 10);
            theSyntax.Ue("log2_sao_offset_scale_chroma", 10);
        }
        // Multilayer, 3D and screen content extensions change what slice headers hold.
        if (theOthers != 0) theSyntax.Fail("pps_multilayer_extension_flag", "asks for extensions that are not copied");
    }
    outError = theSyntax.Error();
    return theSyntax.Ok();
}

// Moves past pred_weight_table(); P slices pass 0 for theL1, so only list 0 is read.
void SkipPredWeightTable(Syntax& ioSyntax, const SpsFacts& theSps, int theL0, int theL1)
{
    ioSyntax.Ue("luma_log2_weight_denom", 7);
    // Chroma weights and their denominator appear only when ChromaArrayType() is not 0.
    const bool theChroma = theSps.ChromaArrayType() != 0;
    if (theChroma) ioSyntax.Se("delta_chroma_log2_weight_denom", -7, 7);
    for (int theCount : {theL0, theL1}) {
        // A list's luma flags all come before its chroma flags, followed by each reference's
        // weights. num_ref_idx bounds of 15 keep the counts inside these 16-entry arrays.
        bool theLuma[16] = {}, theChromaWeights[16] = {};
        // Every reference has another POC than the picture itself in a single-layer stream
        // without screen content coding, so each one has its flags.
        for (int i = 0; i < theCount; ++i) theLuma[i] = ioSyntax.Flag("luma_weight_flag");
        if (theChroma)
            for (int i = 0; i < theCount; ++i) theChromaWeights[i] = ioSyntax.Flag("chroma_weight_flag");
        for (int i = 0; i < theCount && ioSyntax.Ok(); ++i) {
            if (theLuma[i]) {
                ioSyntax.Se("delta_luma_weight", -128, 127);
                ioSyntax.Se("luma_offset", -32768, 32767);
            }
            if (theChromaWeights[i])
                for (int j = 0; j < 2; ++j) {
                    ioSyntax.Se("delta_chroma_weight", -128, 127);
                    ioSyntax.Se("delta_chroma_offset", -131072, 131071);
                }
        }
    }
}

// Reads slice_segment_header(), checking ranges, to find where the PPS id lies
// (ppsIdBegin..ppsIdEnd in RBSP bits), where the header's fields end and at which RBSP byte the
// slice data starts. theSets must hold the PPS the slice names and the SPS that PPS names.
bool ParseSliceRbsp(const Nal& theNal, const SetsInForce& theSets, SliceHeader& outHeader, const std::vector<uint8_t>& theRbsp,
                    std::string& outError)
{
    outHeader = SliceHeader();
    NalHeader theNalHeader;
    if (!ReadNalHeader(theNal, theNalHeader) || !IsSliceType(theNalHeader.type) || theNal.size() <= cHeaderSize) {
        outError = "has a damaged slice (its NAL unit header)";
        return false;
    }
    if (theNalHeader.layerId != 0) {
        outError = "has a slice of layer " + std::to_string(theNalHeader.layerId) + ", which is not copied";
        return false;
    }
    const int theType = theNalHeader.type;
    Syntax theSyntax(theRbsp, "slice header");
    outHeader.firstInPicture = theSyntax.Flag("first_slice_segment_in_pic_flag");
    // IRAP pictures carry no_output_of_prior_pics_flag ahead of the PPS id, which moves the id by
    // one bit.
    if (IsIrapType(theType)) theSyntax.Flag("no_output_of_prior_pics_flag");
    outHeader.ppsIdBegin = theSyntax.Position();
    outHeader.ppsId = int(theSyntax.Ue("slice_pic_parameter_set_id", 63));
    outHeader.ppsIdEnd = theSyntax.Position();
    // Nothing further can be parsed without the PPS id, because the PPS and its SPS decide which
    // fields follow.
    if (!theSyntax.Ok()) {
        outError = theSyntax.Error();
        return false;
    }
    const auto theFoundPps = theSets.pps.find(outHeader.ppsId);
    if (theFoundPps == theSets.pps.end()) {
        outError = "has a slice naming PPS " + std::to_string(outHeader.ppsId) + ", which it has not sent";
        return false;
    }
    const PpsFacts& thePps = theFoundPps->second;
    const auto theFoundSps = theSets.sps.find(thePps.spsId);
    if (theFoundSps == theSets.sps.end()) {
        outError = "has a PPS naming SPS " + std::to_string(thePps.spsId) + ", which it has not sent";
        return false;
    }
    const SpsFacts& theSps = theFoundSps->second;
    // The picture's size in CTBs bounds slice_segment_address and gives its bit count. For
    // example, 1920x1080 with 64x64 CTBs is 30x17 = 510 CTBs, so 9 bits.
    const int theCtbs = theSps.PictureSizeInCtbs();
    if (!outHeader.firstInPicture) {
        // Only a segment that is not first can be dependent. A dependent segment takes its fields
        // from the segment before it, so none of the fields in the block below are present.
        if (thePps.dependentSlices) outHeader.dependent = theSyntax.Flag("dependent_slice_segment_flag");
        outHeader.address = int(theSyntax.U(CeilLog2(uint32_t(theCtbs)), "slice_segment_address"));
        if (theSyntax.Ok() && outHeader.address >= theCtbs) theSyntax.Fail("slice_segment_address", "lies outside the picture");
    }
    if (!outHeader.dependent) {
        theSyntax.Skip(size_t(thePps.extraSliceHeaderBits), "slice_reserved_flag");
        outHeader.sliceType = int(theSyntax.Ue("slice_type", 2));
        const bool theB = outHeader.sliceType == 0;
        const bool theP = outHeader.sliceType == 1;
        if (thePps.outputFlagPresent) theSyntax.Flag("pic_output_flag");
        if (theSps.separateColourPlanes) theSyntax.U(2, "colour_plane_id");
        // The count of references the picture may use, which sizes the list_entry fields below.
        int theCurrentRefs = 0; // NumPicTotalCurr
        bool theTemporalMvp = false;
        // IDR pictures carry no POC LSB and no reference picture sets.
        if (theType != cIdrWRadl && theType != cIdrNLp) {
            outHeader.pocLsb = int(theSyntax.U(theSps.pocLsbBits, "slice_pic_order_cnt_lsb"));
            const int theSetCount = int(theSps.shortTermSets.size());
            if (!theSyntax.Flag("short_term_ref_pic_set_sps_flag")) {
                // A set sent in the slice may predict from any of the SPS's sets, so its index is
                // their count.
                theCurrentRefs += ReadShortTermSet(theSyntax, theSetCount, theSps.shortTermSets, true).UsedByCurrent();
            } else if (theSyntax.Ok()) {
                // With one set in the SPS the index is not sent and is 0, while 5 sets give a
                // 3-bit index. With no sets at all, naming one fails.
                const int theIndex =
                    theSetCount > 1 ? int(theSyntax.U(CeilLog2(uint32_t(theSetCount)), "short_term_ref_pic_set_idx")) : 0;
                if (theIndex >= theSetCount) theSyntax.Fail("short_term_ref_pic_set_idx", "names a set the SPS does not have");
                else theCurrentRefs += theSps.shortTermSets[size_t(theIndex)].UsedByCurrent();
            }
            if (theSps.longTermPictures) {
                const uint32_t theInSps = uint32_t(theSps.longTermUsedByCurrent.size());
                // num_long_term_sps is sent only when the SPS has candidates, and it is bounded by
                // their number.
                const uint32_t theFromSps = theInSps > 0 ? theSyntax.Ue("num_long_term_sps", theInSps) : 0;
                const uint32_t theOwn = theSyntax.Ue("num_long_term_pics", 32);
                // Candidates named from the SPS come first, then pictures sent in the slice, and
                // each may carry an MSB cycle.
                for (uint32_t i = 0; i < theFromSps + theOwn && theSyntax.Ok(); ++i) {
                    if (i < theFromSps) {
                        // The index takes CeilLog2 of the candidate count in bits, which is none
                        // for a single candidate.
                        const uint32_t theIndex = theInSps > 1 ? theSyntax.U(CeilLog2(theInSps), "lt_idx_sps") : 0;
                        if (theIndex >= theInSps) theSyntax.Fail("lt_idx_sps", "names a picture the SPS does not have");
                        else if (theSps.longTermUsedByCurrent[theIndex]) ++theCurrentRefs;
                    } else {
                        theSyntax.Skip(size_t(theSps.pocLsbBits), "poc_lsb_lt");
                        if (theSyntax.Flag("used_by_curr_pic_lt_flag")) ++theCurrentRefs;
                    }
                    if (theSyntax.Flag("delta_poc_msb_present_flag")) theSyntax.Ue("delta_poc_msb_cycle_lt", 0xFFFFFFFE);
                }
            }
            if (theSps.temporalMvp) theTemporalMvp = theSyntax.Flag("slice_temporal_mvp_enabled_flag");
        }
        bool theSaoLuma = false, theSaoChroma = false;
        if (theSps.sampleAdaptiveOffset) {
            theSaoLuma = theSyntax.Flag("slice_sao_luma_flag");
            if (theSps.ChromaArrayType() != 0) theSaoChroma = theSyntax.Flag("slice_sao_chroma_flag");
        }
        if (theP || theB) {
            int theL0 = thePps.refIdxL0Default, theL1 = thePps.refIdxL1Default;
            if (theSyntax.Flag("num_ref_idx_active_override_flag")) {
                theL0 = 1 + int(theSyntax.Ue("num_ref_idx_l0_active_minus1", 14));
                if (theB) theL1 = 1 + int(theSyntax.Ue("num_ref_idx_l1_active_minus1", 14));
            }
            // List modification needs more than one current reference, and each entry takes
            // CeilLog2(NumPicTotalCurr) bits. For example, 3 references give 2-bit entries, so
            // list 0 with 4 active entries skips 8 bits.
            if (thePps.listsModification && theCurrentRefs > 1) {
                const size_t theEntryBits = size_t(CeilLog2(uint32_t(theCurrentRefs)));
                if (theSyntax.Flag("ref_pic_list_modification_flag_l0")) theSyntax.Skip(size_t(theL0) * theEntryBits, "list_entry_l0");
                if (theB && theSyntax.Flag("ref_pic_list_modification_flag_l1"))
                    theSyntax.Skip(size_t(theL1) * theEntryBits, "list_entry_l1");
            }
            if (theB) theSyntax.Flag("mvd_l1_zero_flag");
            if (thePps.cabacInitPresent) theSyntax.Flag("cabac_init_flag");
            // collocated_from_l0_flag is sent only in B slices, since P slices always use list 0.
            // The index is sent only when the chosen list has more than one entry.
            if (theTemporalMvp) {
                const bool theFromL0 = theB ? theSyntax.Flag("collocated_from_l0_flag") : true;
                const int theCount = theFromL0 ? theL0 : theL1;
                if (theCount > 1) theSyntax.Ue("collocated_ref_idx", uint32_t(theCount - 1));
            }
            // Weights are present for P slices under weighted_pred_flag and for B slices under
            // weighted_bipred_flag.
            if ((thePps.weightedPred && theP) || (thePps.weightedBipred && theB))
                SkipPredWeightTable(theSyntax, theSps, theL0, theB ? theL1 : 0);
            theSyntax.Ue("five_minus_max_num_merge_cand", 4);
        }
        theSyntax.Se("slice_qp_delta", -128, 128);
        if (thePps.sliceChromaQpOffsets) {
            theSyntax.Se("slice_cb_qp_offset", -12, 12);
            theSyntax.Se("slice_cr_qp_offset", -12, 12);
        }
        if (thePps.chromaQpOffsetList) theSyntax.Flag("cu_chroma_qp_offset_enabled_flag");
        // The PPS's deblocking state holds unless the slice overrides it. The across-slices flag
        // is sent only when SAO or deblocking is on.
        bool theDeblockingDisabled = thePps.deblockingDisabled;
        if (thePps.deblockingOverride && theSyntax.Flag("deblocking_filter_override_flag")) {
            theDeblockingDisabled = theSyntax.Flag("slice_deblocking_filter_disabled_flag");
            if (!theDeblockingDisabled) {
                theSyntax.Se("slice_beta_offset_div2", -6, 6);
                theSyntax.Se("slice_tc_offset_div2", -6, 6);
            }
        }
        if (thePps.loopFilterAcrossSlices && (theSaoLuma || theSaoChroma || !theDeblockingDisabled))
            theSyntax.Flag("slice_loop_filter_across_slices_enabled_flag");
    }
    // Entry points exist with tiles or wavefronts, dependent segments included; each offset takes
    // 1 to 32 bits and is skipped.
    if (thePps.tiles || thePps.entropyCodingSync) {
        outHeader.entryPoints = int(theSyntax.Ue("num_entry_point_offsets", uint32_t(theCtbs)));
        if (outHeader.entryPoints > 0) {
            const size_t theBits = 1 + theSyntax.Ue("offset_len_minus1", 31);
            theSyntax.Skip(size_t(outHeader.entryPoints) * theBits, "entry_point_offset_minus1");
        }
    }
    if (thePps.sliceHeaderExtension) {
        // The extension's length counts bytes, up to 256, and they are skipped as 8 bits each.
        const size_t theLength = theSyntax.Ue("slice_segment_header_extension_length", 256);
        theSyntax.Skip(8 * theLength, "slice_segment_header_extension_data_byte");
    }
    // headerEnd is where the fields end before byte_alignment(); RewriteSlice copies up to it and
    // writes its own alignment.
    outHeader.headerEnd = theSyntax.Position();
    // byte_alignment() is a check on everything read before it.
    if (theSyntax.Ok() && !theSyntax.Flag("alignment_bit_equal_to_one")) theSyntax.Fail("alignment_bit_equal_to_one", "is 0");
    // After the one bit come zero bits up to the byte boundary; a one among them means the header
    // did not parse as it was written.
    while (theSyntax.Ok() && theSyntax.Position() % 8 != 0)
        if (theSyntax.Flag("alignment_bit_equal_to_zero")) theSyntax.Fail("alignment_bit_equal_to_zero", "is 1");
    // The RBSP byte where slice data begins, which EscapedOffsetOf maps back to a byte of the
    // escaped unit.
    outHeader.dataStart = theSyntax.Position() / 8;
    outError = theSyntax.Error();
    return theSyntax.Ok();
}

// The slice header and the RBSP it was read from: the first bytes of the slice, enough for most
// headers, else all of it.
bool ParseSlice(const Nal& theNal, const SetsInForce& theSets, SliceHeader& outHeader, std::vector<uint8_t>& outRbsp,
                std::string& outError)
{
    // The header is first parsed from the first 1024 escaped payload bytes, which unescape to at
    // most 1024 RBSP bytes. If it runs past them, the parse fails and the whole payload is
    // unescaped and parsed instead. A shorter unit is parsed whole straight away.
    constexpr size_t cFirstBytes = 1024;
    if (theNal.size() > cHeaderSize + cFirstBytes) {
        outRbsp = RbspOf(theNal.data() + cHeaderSize, cFirstBytes);
        if (ParseSliceRbsp(theNal, theSets, outHeader, outRbsp, outError)) return true;
    }
    outRbsp = PayloadOf(theNal);
    return ParseSliceRbsp(theNal, theSets, outHeader, outRbsp, outError);
}

// Where the RBSP's byte theOffset lies among theBytes, which carry emulation prevention.
size_t EscapedOffsetOf(const uint8_t* theBytes, size_t theSize, size_t theOffset)
{
    // Skips each 3 that follows two zeros, by the same rule as RbspOf, and returns the escaped
    // index of RBSP byte theOffset. For example, escaped 00 00 03 01 maps RBSP byte 2 (the 01) to
    // index 3. An offset past the end gives theSize.
    size_t theCount = 0;
    int theZeros = 0;
    for (size_t i = 0; i < theSize; ++i) {
        if (theZeros >= 2 && theBytes[i] == 3) {
            theZeros = 0;
            continue;
        }
        if (theCount++ == theOffset) return i;
        theZeros = theBytes[i] == 0 ? theZeros + 1 : 0;
    }
    return theSize;
}

// Rebuilds the header with a new PPS id: the RBSP bits before the old id, the new id as ue(v), and
// the bits from the old id's end up to headerEnd. A one and zeros to the byte boundary then stand
// in for byte_alignment().
bool RewriteSlice(const Nal& theNal, const SliceHeader& theHeader, const std::vector<uint8_t>& theRbsp, int thePpsId,
                  Nal& outNal, std::string& outError)
{
    if (!CheckId(thePpsId, 63, "PPS", outError)) return false;
    BitWriter theWriter;
    theWriter.Copy(theRbsp.data(), 0, theHeader.ppsIdBegin);
    theWriter.Golomb(uint32_t(thePpsId));
    theWriter.Copy(theRbsp.data(), theHeader.ppsIdEnd, theHeader.headerEnd - theHeader.ppsIdEnd);
    theWriter.EndWithStopBit();
    // The header ends in a byte holding its alignment bit, never zero, so the slice data's own
    // emulation prevention stands as it is and its entry points, which count those bytes, too.
    Nal theUnit = Escaped(theNal, theWriter.Bytes());
    // The offset adds the two header bytes that EscapedOffsetOf was not given.
    const size_t theData =
        cHeaderSize + EscapedOffsetOf(theNal.data() + cHeaderSize, theNal.size() - cHeaderSize, theHeader.dataStart);
    // The slice data is appended from its first escaped byte to the end of the unit, its emulation
    // prevention bytes included, unchanged.
    theUnit.insert(theUnit.end(), theNal.begin() + long(theData), theNal.end());
    outNal = std::move(theUnit);
    return true;
}

// theNal without its buffering period and active parameter sets messages, which name an SPS or
// VPS by the ids it had; the header alone when nothing else is left.
bool DropSeiNamingSets(const Nal& theNal, Nal& outNal, std::string& outError)
{
    // The payload is a chain of messages filling the bytes before the stop bit's byte. Each
    // message is a type and a size, each coded as a run of 0xFF bytes added to a last byte (FF 05
    // is 260), followed by size bytes.
    const std::vector<uint8_t> theRbsp = PayloadOf(theNal);
    const size_t theStop = StopBitOf(theRbsp);
    std::vector<uint8_t> theKept;
    bool theDropped = false;
    size_t thePosition = 0;
    auto ReadNumber = [&](size_t& outNumber) {
        outNumber = 0;
        while (thePosition < theStop / 8 && theRbsp[thePosition] == 0xFF) outNumber += theRbsp[thePosition++];
        if (thePosition >= theStop / 8) return false;
        outNumber += theRbsp[thePosition++];
        return true;
    };
    while (thePosition < theStop / 8) {
        const size_t theStart = thePosition;
        size_t theType = 0, theSize = 0;
        // A message whose numbers or body run past the stop bit's byte fails the whole unit.
        if (!ReadNumber(theType) || !ReadNumber(theSize) || theStop / 8 - thePosition < theSize) {
            outError = "has a damaged SEI";
            return false;
        }
        thePosition += theSize;
        // Types 0 and 129 are the messages dropped; every other message is kept byte for byte,
        // type and size included.
        if (theType == 0 || theType == 129) theDropped = true;
        else theKept.insert(theKept.end(), theRbsp.begin() + long(theStart), theRbsp.begin() + long(thePosition));
    }
    // A unit with nothing dropped is returned exactly as it came.
    if (!theDropped) {
        outNal = theNal;
        return true;
    }
    // When every message was dropped, only the header remains, and RewriteIds leaves such a unit
    // out.
    outNal = Nal(theNal.begin(), theNal.begin() + cHeaderSize);
    if (theKept.empty()) return true;
    // 0x80 is the rbsp_trailing_bits that end the rebuilt payload.
    theKept.push_back(0x80);
    outNal = Escaped(theNal, theKept);
    return true;
}

// An id with no entry keeps its own value.
int Mapped(const std::map<int, int>& theMapping, int theId)
{
    const auto theFound = theMapping.find(theId);
    return theFound == theMapping.end() ? theId : theFound->second;
}

// True only when some id actually changes, so a mapping of ids onto themselves leaves SEI
// untouched.
bool Moves(const std::map<int, int>& theMapping)
{
    return std::any_of(theMapping.begin(), theMapping.end(), [](const auto& theIds) { return theIds.first != theIds.second; });
}

// Types that begin a new access unit once a picture has been seen: the cVps..cAccessUnitDelimiter
// range, prefix SEI and the two other ranges listed.
bool IsAccessUnitStart(int theType)
{
    return (theType >= cVps && theType <= cAccessUnitDelimiter) || theType == cPrefixSei || (theType >= 41 && theType <= 44) ||
           (theType >= 48 && theType <= 55);
}

// -1 for any other type, or for a set that does not parse.
int IdOf(const Nal& theNal)
{
    std::string theError;
    switch (NalTypeOf(theNal)) {
    case cVps: { VpsFacts theFacts; return ReadVps(theNal, theFacts, theError) ? theFacts.id : -1; }
    case cSps: { SpsFacts theFacts; return ReadSps(theNal, theFacts, theError) ? theFacts.id : -1; }
    case cPps: { PpsFacts theFacts; return ReadPps(theNal, theFacts, theError) ? theFacts.id : -1; }
    default: return -1;
    }
}

// The lowest id in 0..theCount-1 that no set uses, or -1 when all are taken; ids of unreadable
// sets are ignored. For example, SPS ids 0 and 2 give 1.
int LowestFree(const std::vector<Nal>& theSets, int theCount)
{
    std::vector<bool> theTaken(size_t(theCount), false);
    for (const Nal& theSet : theSets) {
        const int theId = IdOf(theSet);
        if (theId >= 0 && theId < theCount) theTaken[size_t(theId)] = true;
    }
    const auto theFree = std::find(theTaken.begin(), theTaken.end(), false);
    return theFree == theTaken.end() ? -1 : int(theFree - theTaken.begin());
}

} // namespace

// forbidden_zero_bit must be 0 and nuh_temporal_id_plus1 must not be 0. The type is six bits, and
// the layer is six bits split across the two bytes. For example, bytes 40 01 give type 32, layer 0
// and temporal id 0.
bool ReadNalHeader(const Nal& theNal, NalHeader& outHeader)
{
    if (theNal.size() < cHeaderSize || (theNal[0] & 0x80) || (theNal[1] & 7) == 0) return false;
    outHeader.type = (theNal[0] >> 1) & 0x3F;
    outHeader.layerId = ((theNal[0] & 1) << 5) | (theNal[1] >> 3);
    outHeader.temporalId = (theNal[1] & 7) - 1;
    return true;
}

// Reads the type alone, without checking the header, and gives -1 for an empty unit.
int NalTypeOf(const Nal& theNal)
{
    return theNal.empty() ? -1 : (theNal[0] >> 1) & 0x3F;
}

// Slice types, IRAP types and leading types are each one contiguous range of type numbers.
bool IsSliceType(int theType) { return theType >= 0 && theType <= 31; }
bool IsIrapType(int theType) { return theType >= cBlaWLp && theType <= 23; }
bool IsLeadingType(int theType) { return theType >= cRadlN && theType <= cRaslR; }

// Drops each 3 that follows two zeros and restarts the zero count after it, so 00 00 03 00 00 03
// loses both 3s; 00 00 03 01 becomes 00 00 01.
std::vector<uint8_t> RbspOf(const uint8_t* theBytes, size_t theSize)
{
    std::vector<uint8_t> theRbsp;
    theRbsp.reserve(theSize);
    int theZeros = 0;
    for (size_t i = 0; i < theSize; ++i) {
        if (theZeros >= 2 && theBytes[i] == 3) {
            theZeros = 0;
            continue;
        }
        theRbsp.push_back(theBytes[i]);
        theZeros = theBytes[i] == 0 ? theZeros + 1 : 0;
    }
    return theRbsp;
}

// Inserts a 3 before any byte of 0 to 3 that follows two zeros, the inverse of RbspOf; for
// example, 00 00 01 becomes 00 00 03 01. The reserve allows about one extra byte per 64.
std::vector<uint8_t> EscapedOf(const uint8_t* theBytes, size_t theSize)
{
    std::vector<uint8_t> theEscaped;
    theEscaped.reserve(theSize + theSize / 64 + 1);
    int theZeros = 0;
    for (size_t i = 0; i < theSize; ++i) {
        if (theZeros >= 2 && theBytes[i] <= 3) {
            theEscaped.push_back(3);
            theZeros = 0;
        }
        theEscaped.push_back(theBytes[i]);
        theZeros = theBytes[i] == 0 ? theZeros + 1 : 0;
    }
    // A unit ending in cabac_zero_words gets a last 3 so that it cannot run into a start code.
    if (!theEscaped.empty() && theEscaped.back() == 0) theEscaped.push_back(3);
    return theEscaped;
}

// The same splitting as for H.264: a unit ends where the next 00 00 01 begins, less the zeros just
// before it.
std::vector<Nal> SplitAnnexB(const uint8_t* theBytes, size_t theSize)
{
    std::vector<Nal> theUnits;
    size_t theStart = std::string::npos;
    size_t i = 0;
    while (i + 3 <= theSize) {
        if (theBytes[i] == 0 && theBytes[i + 1] == 0 && theBytes[i + 2] == 1) {
            if (theStart != std::string::npos) {
                size_t theEnd = i;
                while (theEnd > theStart && theBytes[theEnd - 1] == 0) --theEnd; // a 4-byte start code's zero
                theUnits.emplace_back(theBytes + theStart, theBytes + theEnd);
            }
            i += 3;
            theStart = i;
        } else {
            ++i;
        }
    }
    if (theStart != std::string::npos && theStart < theSize) theUnits.emplace_back(theBytes + theStart, theBytes + theSize);
    theUnits.erase(std::remove_if(theUnits.begin(), theUnits.end(), [](const Nal& n) { return n.empty(); }), theUnits.end());
    return theUnits;
}

// Each unit goes behind a 4-byte start code.
std::vector<uint8_t> JoinAnnexB(const std::vector<Nal>& theUnits)
{
    std::vector<uint8_t> theBytes;
    for (const Nal& theUnit : theUnits) {
        theBytes.insert(theBytes.end(), {0, 0, 0, 1});
        theBytes.insert(theBytes.end(), theUnit.begin(), theUnit.end());
    }
    return theBytes;
}

// Walks big-endian length fields as H.264's NalTypesOf does, but keeps whole units and refuses any
// unit shorter than its two-byte header.
bool UnitsOfSample(const uint8_t* theBytes, size_t theSize, int theLengthSize, std::vector<Nal>& outUnits)
{
    outUnits.clear();
    size_t thePosition = 0;
    while (thePosition < theSize) {
        if (theSize - thePosition < size_t(theLengthSize)) return false;
        size_t theLength = 0;
        for (int i = 0; i < theLengthSize; ++i) theLength = theLength << 8 | theBytes[thePosition++];
        if (theLength < cHeaderSize || theSize - thePosition < theLength) return false;
        outUnits.emplace_back(theBytes + thePosition, theBytes + thePosition + theLength);
        thePosition += theLength;
    }
    return true;
}

// Leaves out the units in the cVps..cAccessUnitDelimiter range, which the sample description
// holds, and gives every other unit a 4-byte big-endian length.
std::vector<uint8_t> SampleOf(const std::vector<Nal>& theUnits)
{
    std::vector<uint8_t> theSample;
    for (const Nal& theUnit : theUnits) {
        const int theType = NalTypeOf(theUnit);
        if ((theType >= cVps && theType <= cAccessUnitDelimiter) || theUnit.empty()) continue;
        for (int theShift = 24; theShift >= 0; theShift -= 8) theSample.push_back(uint8_t(theUnit.size() >> theShift));
        theSample.insert(theSample.end(), theUnit.begin(), theUnit.end());
    }
    return theSample;
}

// A new access unit starts at a slice marked first in its picture, or at a starting type, but only
// once the current unit holds a slice. Sets and SEI ahead of a picture therefore join that
// picture. Units after the last slice that start a unit form a final one without a picture.
std::vector<AccessUnit> AccessUnitsOf(const std::vector<Nal>& theUnits)
{
    std::vector<AccessUnit> theAccessUnits;
    AccessUnit theCurrent;
    bool theHasPicture = false;
    for (const Nal& theUnit : theUnits) {
        const int theType = NalTypeOf(theUnit);
        const bool theSlice = IsSliceType(theType);
        // first_slice_segment_in_pic_flag is the top bit of the byte after the two-byte header.
        const bool theFirstSlice = theSlice && theUnit.size() > cHeaderSize && (theUnit[cHeaderSize] & 0x80);
        if (theHasPicture && (theFirstSlice || IsAccessUnitStart(theType))) {
            theAccessUnits.push_back(std::move(theCurrent));
            theCurrent.clear();
            theHasPicture = false;
        }
        theCurrent.push_back(theUnit);
        theHasPicture = theHasPicture || theSlice;
    }
    if (!theCurrent.empty()) theAccessUnits.push_back(std::move(theCurrent));
    return theAccessUnits;
}

bool BitReader::Bits(int theCount, uint32_t& outValue)
{
    outValue = 0;
    // mSize and mPosition count bits; a read of more than 32 bits, or past the end, fails before
    // the position moves.
    if (theCount < 0 || theCount > 32 || mSize - mPosition < size_t(theCount)) return false;
    for (int i = 0; i < theCount; ++i, ++mPosition)
        outValue = (outValue << 1) | ((mBytes[mPosition / 8] >> (7 - mPosition % 8)) & 1u);
    return true;
}

// The same ue(v) as H.264's reader, but the shift is done in 64 bits, so 31 zeros give values up
// to 2^32 - 2.
bool BitReader::Golomb(uint32_t& outValue)
{
    int theZeros = 0;
    uint32_t theBit = 0;
    while (Bits(1, theBit) && theBit == 0)
        if (++theZeros > 31) return false;
    if (theBit != 1) return false;
    uint32_t theRest = 0;
    if (!Bits(theZeros, theRest)) return false;
    outValue = uint32_t((uint64_t(1) << theZeros) - 1 + theRest);
    return true;
}

// Odd codes are positive and even ones negative, so codes 1, 2, 3 and 4 give 1, -1, 2 and -2.
bool BitReader::SignedGolomb(int32_t& outValue)
{
    uint32_t theCode = 0;
    if (!Golomb(theCode)) return false;
    const int64_t theMagnitude = (int64_t(theCode) + 1) / 2;
    outValue = int32_t(theCode % 2 ? theMagnitude : -theMagnitude);
    return true;
}

// Fails without moving when fewer than theCount bits remain.
bool BitReader::Skip(size_t theCount)
{
    if (mSize - mPosition < theCount) return false;
    mPosition += theCount;
    return true;
}

// Appends the low theCount bits of theValue, most significant first, and opens a zero byte at each
// byte boundary.
void BitWriter::Bits(int theCount, uint32_t theValue)
{
    for (int i = theCount - 1; i >= 0; --i, ++mPosition) {
        if (mPosition % 8 == 0) mBytes.push_back(0);
        if ((theValue >> i) & 1) mBytes.back() |= uint8_t(0x80 >> (mPosition % 8));
    }
}

// Writes value + 1 in binary after as many zeros as it has bits below its top one. For example, 6
// gives code 7 = 111 and is written as 00111.
void BitWriter::Golomb(uint32_t theValue)
{
    const uint64_t theCode = uint64_t(theValue) + 1;
    int theLength = 0;
    while ((theCode >> (theLength + 1)) != 0) ++theLength;
    Bits(theLength, 0);
    Bits(1, 1);
    Bits(theLength, uint32_t(theCode)); // the bits below the leading one
}

// The inverse of SignedGolomb reading: 2 is written as code 3, -2 as 4 and 0 as 0.
void BitWriter::SignedGolomb(int32_t theValue)
{
    Golomb(theValue > 0 ? uint32_t(2 * int64_t(theValue) - 1) : uint32_t(-2 * int64_t(theValue)));
}

// Appends theCount bits of theBytes, starting at bit theFirst, to the end of the writer.
void BitWriter::Copy(const uint8_t* theBytes, size_t theFirst, size_t theCount)
{
    size_t theBit = theFirst;
    // Bit by bit up to a byte boundary of the writer, then whole bytes when the source is aligned too.
    for (; theCount > 0 && (mPosition % 8 != 0 || theBit % 8 != 0); --theCount, ++theBit)
        Bits(1, (theBytes[theBit / 8] >> (7 - theBit % 8)) & 1u);
    for (; theCount >= 8; theCount -= 8, theBit += 8) {
        if (mPosition % 8 == 0 && theBit % 8 == 0) {
            mBytes.push_back(theBytes[theBit / 8]);
            mPosition += 8;
        } else {
            // When the source is not aligned, each byte goes in bit by bit.
            for (int i = 0; i < 8; ++i) Bits(1, (theBytes[(theBit + size_t(i)) / 8] >> (7 - (theBit + size_t(i)) % 8)) & 1u);
        }
    }
    for (; theCount > 0; --theCount, ++theBit) Bits(1, (theBytes[theBit / 8] >> (7 - theBit % 8)) & 1u);
}

// Writes a one, then zero bits to the byte boundary. This serves as rbsp_trailing_bits, and in
// RewriteSlice also as the header's byte_alignment().
void BitWriter::EndWithStopBit()
{
    Bits(1, 1);
    // No padding is added when the one already ends a byte.
    if (mPosition % 8) Bits(int(8 - mPosition % 8), 0);
}

// The pictures flagged used by the current picture, before and after it; slice headers add this to
// NumPicTotalCurr.
int ShortTermSet::UsedByCurrent() const
{
    return int(std::count(beforeUsed.begin(), beforeUsed.end(), true) + std::count(afterUsed.begin(), afterUsed.end(), true));
}

// Width and height are each rounded up to whole CTBs, then multiplied.
int SpsFacts::PictureSizeInCtbs() const
{
    const int theSize = 1 << codingTreeBlockLog2;
    return ((width + theSize - 1) >> codingTreeBlockLog2) * ((height + theSize - 1) >> codingTreeBlockLog2);
}

// Only vps_video_parameter_set_id, the first four bits, is read.
bool ReadVps(const Nal& theNal, VpsFacts& outFacts, std::string& outError)
{
    if (!CheckHeader(theNal, cVps, "VPS", outError)) return false;
    const std::vector<uint8_t> theRbsp = PayloadOf(theNal);
    Syntax theSyntax(theRbsp, "VPS");
    outFacts.id = int(theSyntax.U(4, "vps_video_parameter_set_id"));
    outError = theSyntax.Error();
    return theSyntax.Ok();
}

// The id bit range that ParseSps gives is not needed here.
bool ReadSps(const Nal& theNal, SpsFacts& outFacts, std::string& outError)
{
    size_t theIdBegin = 0, theIdEnd = 0;
    return CheckHeader(theNal, cSps, "SPS", outError) && ParseSps(PayloadOf(theNal), outFacts, theIdBegin, theIdEnd, outError);
}

bool ReadPps(const Nal& theNal, PpsFacts& outFacts, std::string& outError)
{
    size_t theIdsEnd = 0;
    return CheckHeader(theNal, cPps, "PPS", outError) && ParsePps(PayloadOf(theNal), outFacts, theIdsEnd, outError);
}

// Parses a VPS, SPS or PPS and stores it under its id, replacing any earlier set of that id; other
// units are left alone. Slices parsed later look up their sets here.
bool TakeParameterSet(SetsInForce& ioSets, const Nal& theNal, std::string& outError)
{
    switch (NalTypeOf(theNal)) {
    case cVps: {
        VpsFacts theFacts;
        if (!ReadVps(theNal, theFacts, outError)) return false;
        ioSets.vps[theFacts.id] = theFacts;
        return true;
    }
    case cSps: {
        SpsFacts theFacts;
        if (!ReadSps(theNal, theFacts, outError)) return false;
        ioSets.sps[theFacts.id] = theFacts;
        return true;
    }
    case cPps: {
        PpsFacts theFacts;
        if (!ReadPps(theNal, theFacts, outError)) return false;
        ioSets.pps[theFacts.id] = theFacts;
        return true;
    }
    default:
        return true;
    }
}

bool ReadSliceHeader(const Nal& theNal, const SetsInForce& theSets, SliceHeader& outHeader, std::string& outError)
{
    std::vector<uint8_t> theRbsp;
    return ParseSlice(theNal, theSets, outHeader, theRbsp, outError);
}

// The VPS is parsed first to check its header; then only the four-bit id is replaced and the rest
// of the payload copied.
bool RewriteVpsId(const Nal& theNal, int theId, Nal& outNal, std::string& outError)
{
    VpsFacts theFacts;
    if (!CheckId(theId, 15, "VPS", outError) || !ReadVps(theNal, theFacts, outError)) return false;
    BitWriter theLeading;
    theLeading.Bits(4, uint32_t(theId));
    return ReplaceLeadingFields(theNal, PayloadOf(theNal), theLeading, 4, "VPS", outNal, outError);
}

// An SPS starts with its four-bit VPS id, then profile data up to its own ue(v) id. Both ids are
// written anew, and the rest is copied from the old id's end.
bool RewriteSpsIds(const Nal& theNal, int theVpsId, int theId, Nal& outNal, std::string& outError)
{
    if (!CheckId(theVpsId, 15, "VPS", outError) || !CheckId(theId, 15, "SPS", outError) ||
        !CheckHeader(theNal, cSps, "SPS", outError))
        return false;
    const std::vector<uint8_t> theRbsp = PayloadOf(theNal);
    SpsFacts theFacts;
    size_t theIdBegin = 0, theIdEnd = 0;
    if (!ParseSps(theRbsp, theFacts, theIdBegin, theIdEnd, outError)) return false;
    BitWriter theLeading;
    theLeading.Bits(4, uint32_t(theVpsId));
    theLeading.Copy(theRbsp.data(), 4, theIdBegin - 4); // up to the end of profile_tier_level
    theLeading.Golomb(uint32_t(theId));
    return ReplaceLeadingFields(theNal, theRbsp, theLeading, theIdEnd, "SPS", outNal, outError);
}

// A PPS's first two fields are its id and its SPS id, both ue(v); both are written anew, and the
// rest is copied from where they ended.
bool RewritePpsIds(const Nal& theNal, int theId, int theSpsId, Nal& outNal, std::string& outError)
{
    if (!CheckId(theId, 63, "PPS", outError) || !CheckId(theSpsId, 15, "SPS", outError) ||
        !CheckHeader(theNal, cPps, "PPS", outError))
        return false;
    const std::vector<uint8_t> theRbsp = PayloadOf(theNal);
    PpsFacts theFacts;
    size_t theIdsEnd = 0;
    if (!ParsePps(theRbsp, theFacts, theIdsEnd, outError)) return false;
    BitWriter theLeading;
    theLeading.Golomb(uint32_t(theId));
    theLeading.Golomb(uint32_t(theSpsId));
    return ReplaceLeadingFields(theNal, theRbsp, theLeading, theIdsEnd, "PPS", outNal, outError);
}

// The slice is parsed against theSets, which must hold the PPS and SPS it names under the ids it
// carries.
bool RewriteSlicePpsId(const Nal& theNal, const SetsInForce& theSets, int thePpsId, Nal& outNal, std::string& outError)
{
    SliceHeader theHeader;
    std::vector<uint8_t> theRbsp;
    return ParseSlice(theNal, theSets, theHeader, theRbsp, outError) &&
           RewriteSlice(theNal, theHeader, theRbsp, thePpsId, outNal, outError);
}

// Rewrites units in stream order, so each set is taken into ioSets before the slices that name it.
// ioSets keeps sets under their old ids, since slices are parsed with the ids they carry. On
// failure ioUnits is unchanged, though ioSets may already hold sets taken before the failure.
bool RewriteIds(std::vector<Nal>& ioUnits, const IdMapping& theMapping, SetsInForce& ioSets, std::string& outError)
{
    std::vector<Nal> theRewritten;
    theRewritten.reserve(ioUnits.size());
    for (const Nal& theUnit : ioUnits) {
        // A unit shorter than the two header bytes cannot be typed.
        if (theUnit.size() < cHeaderSize) {
            outError = "has a NAL unit too short for its header";
            return false;
        }
        const int theType = NalTypeOf(theUnit);
        Nal theNew;
        bool theDone = true;
        if (theType == cVps) {
            VpsFacts theFacts;
            // Each set is parsed once here for its ids and again when TakeParameterSet stores it.
            theDone = ReadVps(theUnit, theFacts, outError) && TakeParameterSet(ioSets, theUnit, outError) &&
                      RewriteVpsId(theUnit, Mapped(theMapping.vps, theFacts.id), theNew, outError);
        } else if (theType == cSps) {
            SpsFacts theFacts;
            theDone = ReadSps(theUnit, theFacts, outError) && TakeParameterSet(ioSets, theUnit, outError) &&
                      RewriteSpsIds(theUnit, Mapped(theMapping.vps, theFacts.vpsId), Mapped(theMapping.sps, theFacts.id), theNew,
                                    outError);
        } else if (theType == cPps) {
            PpsFacts theFacts;
            theDone = ReadPps(theUnit, theFacts, outError) && TakeParameterSet(ioSets, theUnit, outError) &&
                      RewritePpsIds(theUnit, Mapped(theMapping.pps, theFacts.id), Mapped(theMapping.sps, theFacts.spsId), theNew,
                                    outError);
        } else if (IsSliceType(theType)) {
            SliceHeader theHeader;
            std::vector<uint8_t> theRbsp;
            // The slice keeps everything but its PPS id, which is replaced by the mapped one.
            theDone = ParseSlice(theUnit, ioSets, theHeader, theRbsp, outError) &&
                      RewriteSlice(theUnit, theHeader, theRbsp, Mapped(theMapping.pps, theHeader.ppsId), theNew, outError);
        } else if (theType == cPrefixSei && (Moves(theMapping.vps) || Moves(theMapping.sps))) {
            theDone = DropSeiNamingSets(theUnit, theNew, outError);
            // continue skips the push, so an SEI left with only its header drops out of the
            // stream.
            if (theDone && theNew.size() <= cHeaderSize) continue;
        } else {
            // Every other unit, prefix SEI included when no VPS or SPS id moves, is kept as it is.
            theNew = theUnit;
        }
        if (!theDone) return false;
        theRewritten.push_back(std::move(theNew));
    }
    ioUnits = std::move(theRewritten);
    return true;
}

// Splits at start codes, rewrites, and joins again with 4-byte start codes, so any 3-byte codes in
// the input come out as 4-byte.
bool RewriteAnnexBIds(const uint8_t* theBytes, size_t theSize, const IdMapping& theMapping, SetsInForce& ioSets,
                      std::vector<uint8_t>& outBytes, std::string& outError)
{
    std::vector<Nal> theUnits = SplitAnnexB(theBytes, theSize);
    if (!RewriteIds(theUnits, theMapping, ioSets, outError)) return false;
    outBytes = JoinAnnexB(theUnits);
    return true;
}

// The type of the unit's first slice, or -1 when it has none.
int PictureTypeOf(const AccessUnit& theUnit)
{
    for (const Nal& theNal : theUnit)
        if (IsSliceType(NalTypeOf(theNal))) return NalTypeOf(theNal);
    return -1;
}

// For each access unit of a leading type, the index of the latest IRAP before it; -1 for every
// other unit, or when no IRAP came before.
std::vector<int> LeadingPicturesOf(const std::vector<AccessUnit>& theUnits)
{
    std::vector<int> theIraps(theUnits.size(), -1);
    int theLastIrap = -1;
    for (size_t i = 0; i < theUnits.size(); ++i) {
        const int theType = PictureTypeOf(theUnits[i]);
        if (IsIrapType(theType)) theLastIrap = int(i);
        else if (IsLeadingType(theType)) theIraps[i] = theLastIrap;
    }
    return theIraps;
}

// A CRA or BLA picture's slices are retyped: BLA_W_LP when RASL pictures are kept, BLA_W_RADL when
// only RADL pictures are, and BLA_N_LP otherwise. The type sits in bits 1–6 of the first byte, so
// the mask 0x81 keeps forbidden_zero_bit and the layer's top bit.
bool MarkBrokenLink(AccessUnit& ioUnit, bool theRaslKept, bool theRadlKept)
{
    const int theType = PictureTypeOf(ioUnit);
    if (theType != cCra && (theType < cBlaWLp || theType > cBlaNLp)) return false;
    const int theNew = theRaslKept ? cBlaWLp : theRadlKept ? cBlaWRadl : cBlaNLp;
    for (Nal& theNal : ioUnit)
        if (IsSliceType(NalTypeOf(theNal))) theNal[0] = uint8_t((theNal[0] & 0x81) | (theNew << 1));
    return true;
}

// The units must begin with an IRAP, and an IDR needs no change. Otherwise the RASL pictures tied
// to the first picture are dropped, and it is marked a BLA stating whether RADL pictures remain.
bool BeginAtBrokenLink(std::vector<AccessUnit>& ioUnits, std::string& outError)
{
    const int theType = ioUnits.empty() ? -1 : PictureTypeOf(ioUnits.front());
    if (!IsIrapType(theType)) {
        outError = "does not start at a random access picture";
        return false;
    }
    if (theType == cIdrWRadl || theType == cIdrNLp) return true;
    const std::vector<int> theIraps = LeadingPicturesOf(ioUnits);
    std::vector<AccessUnit> theKept;
    bool theRadlKept = false;
    for (size_t i = 0; i < ioUnits.size(); ++i) {
        const int thePicture = PictureTypeOf(ioUnits[i]);
        // theIraps[i] == 0 marks a leading picture of the first unit; leading pictures of later
        // IRAPs are all kept.
        if (theIraps[i] == 0 && (thePicture == cRaslN || thePicture == cRaslR)) continue;
        if (theIraps[i] == 0) theRadlKept = true;
        theKept.push_back(std::move(ioUnits[i]));
    }
    // None of the first picture's RASL pictures remain at this point, so theRaslKept is false.
    MarkBrokenLink(theKept.front(), false, theRadlKept);
    ioUnits = std::move(theKept);
    return true;
}

// In an hvcC record, byte 21's low two bits give the length size minus one and byte 22 counts the
// arrays. Each array is a type byte, a two-byte unit count, then units behind two-byte lengths.
bool ReadHevcConfig(const uint8_t* theBytes, size_t theSize, ParameterSets& outSets, std::string& outError)
{
    outSets = ParameterSets();
    if (theSize < 23 || theBytes[0] != 1) {
        outError = "has no hvcC record";
        return false;
    }
    outSets.lengthSize = (theBytes[21] & 3) + 1;
    const uint8_t* theNext = theBytes + 23;
    const uint8_t* theEnd = theBytes + theSize;
    // A length size of 3 is refused before any array is read.
    bool theRead = outSets.lengthSize != 3;
    for (int theArray = 0; theArray < theBytes[22] && theRead; ++theArray) {
        if (theEnd - theNext < 3) {
            theRead = false;
            break;
        }
        const int theType = theNext[0] & 0x3F;
        const int theCount = theNext[1] << 8 | theNext[2];
        theNext += 3;
        for (int i = 0; i < theCount && theRead; ++i) {
            if (theEnd - theNext < 2) {
                theRead = false;
                break;
            }
            const size_t theLength = size_t(theNext[0]) << 8 | theNext[1];
            theNext += 2;
            // Each unit must be of its array's type, checked from its first byte; units in arrays
            // other than VPS, SPS and PPS are read past.
            if (theLength < cHeaderSize || size_t(theEnd - theNext) < theLength || NalTypeOf(Nal(theNext, theNext + 1)) != theType) {
                theRead = false;
                break;
            }
            Nal theUnit(theNext, theNext + theLength);
            theNext += theLength;
            // FFmpeg's writer keeps the zero of a 4-byte start code that followed a unit.
            while (theUnit.size() > cHeaderSize && theUnit.back() == 0) theUnit.pop_back();
            if (theType == cVps) outSets.vps.push_back(std::move(theUnit));
            else if (theType == cSps) outSets.sps.push_back(std::move(theUnit));
            else if (theType == cPps) outSets.pps.push_back(std::move(theUnit));
        }
    }
    // A record must give at least one VPS, one SPS and one PPS.
    if (!theRead || outSets.vps.empty() || outSets.sps.empty() || outSets.pps.empty()) {
        outError = "has a damaged hvcC record";
        return false;
    }
    return true;
}

// VPS, then SPS, then PPS, each behind a 4-byte start code.
std::vector<uint8_t> AnnexBExtradata(const ParameterSets& theSets)
{
    std::vector<Nal> theUnits = theSets.vps;
    theUnits.insert(theUnits.end(), theSets.sps.begin(), theSets.sps.end());
    theUnits.insert(theUnits.end(), theSets.pps.begin(), theSets.pps.end());
    return JoinAnnexB(theUnits);
}

// Collects the sets in stream order without parsing them.
ParameterSets ParameterSetsOf(const std::vector<Nal>& theUnits)
{
    ParameterSets theSets;
    for (const Nal& theUnit : theUnits) {
        const int theType = NalTypeOf(theUnit);
        if (theType == cVps) theSets.vps.push_back(theUnit);
        if (theType == cSps) theSets.sps.push_back(theUnit);
        if (theType == cPps) theSets.pps.push_back(theUnit);
    }
    return theSets;
}

// The lowest unused VPS id (of 16), SPS id (of 16) and PPS id (of 64), -1 where all are taken;
// unlike H.264's FreeParameterSetId, gaps between ids are used.
FreeIds FreeParameterSetIds(const ParameterSets& theSets)
{
    return FreeIds{LowestFree(theSets.vps, 16), LowestFree(theSets.sps, 16), LowestFree(theSets.pps, 64)};
}

} // namespace video::hevc
