// The H.265 syntax behind copying pictures: x265's streams renumbered bit for bit, two encodings
// in one stream under distinct ids, and cuts at open-GOP random access pictures, all checked by
// decoding with FFmpeg.
#include "HevcSyntax.h"
#include "ffmpegtools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

using namespace video::hevc;
using namespace videotest;

namespace {

std::vector<uint8_t> ReadBytes(const std::string& thePath)
{
    std::ifstream theFile(thePath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(theFile), std::istreambuf_iterator<char>());
}

std::string WriteUnits(const TemporaryFolder& theFolder, const std::string& theName, const std::vector<Nal>& theUnits)
{
    const std::string thePath = theFolder.PathOf(theName);
    const std::vector<uint8_t> theBytes = JoinAnnexB(theUnits);
    std::ofstream(thePath, std::ios::binary).write(reinterpret_cast<const char*>(theBytes.data()), std::streamsize(theBytes.size()));
    return thePath;
}

std::vector<Nal> UnitsOf(const std::string& thePath)
{
    const std::vector<uint8_t> theBytes = ReadBytes(thePath);
    return SplitAnnexB(theBytes.data(), theBytes.size());
}

// Two seconds of FFmpeg's moving pattern through x265 as a raw H.265 stream.
std::string MakeHevc(const TemporaryFolder& theFolder, const std::string& theName, const std::string& theParams,
                     const std::string& theOptions = "")
{
    return MakePatternClip(theFolder, theName, "testsrc2",
                           "-c:v libx265 " + theOptions + " -x265-params log-level=error:" + theParams + " -f hevc", 2);
}

// Every picture FFmpeg decodes, in output order, none dropped or repeated for its time.
std::vector<std::string> Hashes(const std::string& thePath, const std::string& theInputOptions = "")
{
    std::istringstream theLines(Output("ffmpeg -v error -nostdin " + theInputOptions + " -i '" + thePath +
                                       "' -fps_mode passthrough -f framemd5 - 2>/dev/null"));
    std::vector<std::string> theHashes;
    for (std::string theLine; std::getline(theLines, theLine);)
        if (!theLine.empty() && theLine[0] != '#') theHashes.push_back(theLine.substr(theLine.rfind(',') + 1));
    return theHashes;
}

std::string DecodeErrors(const std::string& thePath)
{
    return Output("ffmpeg -v error -xerror -nostdin -i '" + thePath + "' -f null - 2>&1");
}

// FFmpeg's own syntax tracer on the stream (which may start without a key frame).
std::string TraceOf(const std::string& thePath)
{
    return Output("ffmpeg -v trace -nostdin -i '" + thePath +
                  "' -c copy -copyinkf -bsf:v trace_headers -f null - 2>&1 | grep trace_headers");
}

// A syntax element's line of a trace, "[trace_headers @ 0x...] 120  name  bits = value", read
// after its position.
struct TracedElement {
    std::string name, bits, equals;
    long value = 0;
};

bool ReadTraced(const std::string& theLine, TracedElement& outElement)
{
    const size_t theBracket = theLine.find("] ");
    if (theBracket == std::string::npos) return false;
    std::istringstream theFields(theLine.substr(theBracket + 2));
    long thePosition = 0;
    return bool(theFields >> thePosition >> outElement.name >> outElement.bits >> outElement.equals >> outElement.value) &&
           outElement.equals == "=";
}

// The values a trace gives theField, in stream order.
std::vector<long> Traced(const std::string& theTrace, const std::string& theField)
{
    std::istringstream theLines(theTrace);
    std::vector<long> theValues;
    TracedElement theElement;
    for (std::string theLine; std::getline(theLines, theLine);)
        if (ReadTraced(theLine, theElement) && theElement.name == theField) theValues.push_back(theElement.value);
    return theValues;
}

std::vector<Nal> WithoutParameterSets(const std::vector<Nal>& theUnits)
{
    std::vector<Nal> theRest;
    for (const Nal& theUnit : theUnits) {
        const int theType = NalTypeOf(theUnit);
        if (theType != cVps && theType != cSps && theType != cPps) theRest.push_back(theUnit);
    }
    return theRest;
}

std::vector<Nal> Flattened(const std::vector<AccessUnit>& theUnits)
{
    std::vector<Nal> theAll;
    for (const AccessUnit& theUnit : theUnits) theAll.insert(theAll.end(), theUnit.begin(), theUnit.end());
    return theAll;
}

std::vector<Nal> Renumbered(std::vector<Nal> theUnits, const IdMapping& theMapping)
{
    SetsInForce theSets;
    std::string theError;
    EXPECT_TRUE(RewriteIds(theUnits, theMapping, theSets, theError)) << theError;
    return theUnits;
}

// The first unique set of each kind in theUnits, in the order an hvcC record wants them.
ParameterSets FirstSetsOf(const std::vector<Nal>& theUnits)
{
    ParameterSets theAll = ParameterSetsOf(theUnits), theFirst;
    theFirst.vps = {theAll.vps.at(0)};
    theFirst.sps = {theAll.sps.at(0)};
    theFirst.pps = {theAll.pps.at(0)};
    return theFirst;
}

// x265's scaling list file: the lists of a size alike, so that all but the first are predicted
// from another and scaling_list_data has both kinds of entries. (Not those of 32x32: FFmpeg
// refuses the prediction x265 writes for them.)
std::string WriteScalingLists(const TemporaryFolder& theFolder)
{
    const std::string thePath = theFolder.PathOf("scaling.txt");
    std::ofstream theFile(thePath);
    for (int theSize : {4, 8, 16, 32})
        for (const std::string theKind : {"INTRA", "INTER"})
            for (const std::string thePlane : {"LUMA", "CHROMAU", "CHROMAV"}) {
                if (theSize == 32 && thePlane != "LUMA") continue;
                const std::string theName = theKind + std::to_string(theSize) + "X" + std::to_string(theSize) + "_" + thePlane;
                const int theBase = theSize == 32 && theKind == "INTER" ? 17 : 16;
                theFile << theName << " =\n";
                for (int i = 0; i < (theSize == 4 ? 16 : 64); ++i)
                    theFile << theBase + (i * 7 + theSize) % 13 << (i % 8 == 7 ? ",\n" : ",");
                if (theSize >= 16) theFile << theName << "_DC =\n" << 20 + theSize % 7 << "\n";
            }
    return thePath;
}

Nal UnitOf(int theType, const BitWriter& theBits)
{
    Nal theUnit{uint8_t(theType << 1), 1};
    const std::vector<uint8_t> thePayload = EscapedOf(theBits.Bytes().data(), theBits.Bytes().size());
    theUnit.insert(theUnit.end(), thePayload.begin(), thePayload.end());
    return theUnit;
}

// Every line of FFmpeg's syntax trace, without the tracer's address, bit positions, sizes, ids and
// the alignment bits after them.
const char* const cUntraced[] = {"parameter_set_id", "alignment_", "Packet:"};

std::vector<std::string> TraceLines(const std::string& theTrace)
{
    std::istringstream theLines(theTrace);
    std::vector<std::string> theKept;
    TracedElement theElement;
    for (std::string theLine; std::getline(theLines, theLine);) {
        const bool theSkipped = std::any_of(std::begin(cUntraced), std::end(cUntraced),
                                            [&](const char* theWord) { return theLine.find(theWord) != std::string::npos; });
        if (theSkipped || theLine.find(']') == std::string::npos) continue;
        if (ReadTraced(theLine, theElement))
            theKept.push_back(theElement.name + " " + theElement.bits + " = " + std::to_string(theElement.value));
        else
            theKept.push_back(theLine.substr(theLine.find(']')));
    }
    return theKept;
}

} // namespace

TEST(HevcSyntax, BitsEscapesAndHeaders)
{
    struct EscapeCase {
        std::vector<uint8_t> rbsp, escaped;
    };
    for (const EscapeCase& theCase : {
             // cabac_zero_words at the end: a last 3 after them.
             EscapeCase{{0x80, 0x00, 0x00}, {0x80, 0x00, 0x00, 0x03}},
             EscapeCase{{0x80, 0x00, 0x00, 0x00, 0x00}, {0x80, 0x00, 0x00, 0x03, 0x00, 0x00, 0x03}},
             EscapeCase{{0x00, 0x00, 0x01, 0x00, 0x00, 0x02}, {0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x03, 0x02}},
             EscapeCase{{0x00, 0x00, 0x03, 0x04}, {0x00, 0x00, 0x03, 0x03, 0x04}},
             EscapeCase{{0x00, 0x00, 0x04, 0x00, 0x00}, {0x00, 0x00, 0x04, 0x00, 0x00, 0x03}},
             EscapeCase{{0x12, 0x00, 0x34}, {0x12, 0x00, 0x34}},
         }) {
        EXPECT_EQ(EscapedOf(theCase.rbsp.data(), theCase.rbsp.size()), theCase.escaped);
        EXPECT_EQ(RbspOf(theCase.escaped.data(), theCase.escaped.size()), theCase.rbsp);
    }

    // ue(v) 0, 1, 2, 3, 7 and se(v) -2: 1 010 011 00100 0001000 00101, then a stop bit.
    BitWriter theWriter;
    for (uint32_t theValue : {0u, 1u, 2u, 3u, 7u}) theWriter.Golomb(theValue);
    theWriter.SignedGolomb(-2);
    theWriter.EndWithStopBit();
    const std::vector<uint8_t> theExpected{0b10100110, 0b01000001, 0b00000101, 0b10000000};
    EXPECT_EQ(theWriter.Bytes(), theExpected);
    BitReader theReader(theExpected.data(), theExpected.size());
    uint32_t theValue = 0;
    for (uint32_t theWritten : {0u, 1u, 2u, 3u, 7u}) {
        ASSERT_TRUE(theReader.Golomb(theValue));
        EXPECT_EQ(theValue, theWritten);
    }
    int32_t theSigned = 0;
    ASSERT_TRUE(theReader.SignedGolomb(theSigned));
    EXPECT_EQ(theSigned, -2);
    EXPECT_FALSE(theReader.Bits(9, theValue)) << "8 bits are left";
    ASSERT_TRUE(theReader.Golomb(theValue)) << "the stop bit reads as 0";
    EXPECT_EQ(theValue, 0u);
    EXPECT_FALSE(theReader.Golomb(theValue)) << "zeros up to the end";
    const std::vector<uint8_t> theZeros(8, 0);
    BitReader theLong(theZeros.data(), theZeros.size());
    EXPECT_FALSE(theLong.Golomb(theValue)) << "64 leading zeros";

    struct HeaderCase {
        Nal nal;
        int type, layer, temporal;
    };
    for (const HeaderCase& theCase : {HeaderCase{{0x40, 0x01}, 32, 0, 0}, HeaderCase{{0x2A, 0x01}, 21, 0, 0},
                                      HeaderCase{{0x02, 0x03}, 1, 0, 2}, HeaderCase{{0x4E, 0x09}, 39, 1, 0}}) {
        NalHeader theHeader;
        ASSERT_TRUE(ReadNalHeader(theCase.nal, theHeader));
        EXPECT_EQ(theHeader.type, theCase.type);
        EXPECT_EQ(theHeader.layerId, theCase.layer);
        EXPECT_EQ(theHeader.temporalId, theCase.temporal);
    }
    NalHeader theHeader;
    EXPECT_FALSE(ReadNalHeader(Nal{0x40}, theHeader)) << "one byte";

    // A delimiter and a VPS behind 4- and 3-byte start codes, an SEI and a CRA slice.
    const std::vector<uint8_t> theAnnexB{0, 0, 0, 1, 0x46, 0x01, 0x50, 0, 0, 1, 0x40, 0x01, 0x0C, 0x01,
                                         0, 0, 0, 1, 0x4E, 0x01, 0x05, 0x80, 0, 0, 1, 0x2A, 0x01, 0xAF, 0x21};
    const std::vector<Nal> theUnits = SplitAnnexB(theAnnexB.data(), theAnnexB.size());
    ASSERT_EQ(theUnits.size(), 4u);
    EXPECT_EQ(JoinAnnexB(theUnits).size(), theAnnexB.size() + 2) << "every start code of 4 bytes";
    const std::vector<uint8_t> theSample = SampleOf(theUnits);
    EXPECT_EQ(theSample, (std::vector<uint8_t>{0, 0, 0, 4, 0x4E, 0x01, 0x05, 0x80, 0, 0, 0, 4, 0x2A, 0x01, 0xAF, 0x21}));
    std::vector<Nal> theRead;
    ASSERT_TRUE(UnitsOfSample(theSample.data(), theSample.size(), 4, theRead));
    EXPECT_EQ(theRead, (std::vector<Nal>{theUnits[2], theUnits[3]}));
    EXPECT_FALSE(UnitsOfSample(theSample.data(), theSample.size() - 1, 4, theRead)) << "a length past the end";
    EXPECT_FALSE(ReadNalHeader(Nal{0x40, 0x00}, theHeader)) << "temporal id plus one of 0";
}

// What x265 writes, read as FFmpeg's own syntax tracer reads it.
TEST(HevcSyntax, X265ParameterSetsReadAsFFmpegReadsThem)
{
    TemporaryFolder theFolder;
    const std::string thePath = MakeHevc(theFolder, "main10.hevc", "keyint=24:ctu=32:no-sao=1:no-open-gop=1:amp=1",
                                         "-pix_fmt yuv420p10le");
    const std::vector<Nal> theUnits = UnitsOf(thePath);
    const ParameterSets theSets = ParameterSetsOf(theUnits);
    ASSERT_FALSE(theSets.sps.empty());
    ASSERT_FALSE(theSets.pps.empty());
    SpsFacts theSps;
    PpsFacts thePps;
    std::string theError;
    ASSERT_TRUE(ReadSps(theSets.sps[0], theSps, theError)) << theError;
    ASSERT_TRUE(ReadPps(theSets.pps[0], thePps, theError)) << theError;
    EXPECT_EQ(theSps.width, 320);
    EXPECT_EQ(theSps.height, 240);
    EXPECT_EQ(theSps.profile, 2) << "Main 10";
    EXPECT_EQ(theSps.lumaBits, 10);
    EXPECT_EQ(theSps.codingTreeBlockLog2, 5);
    EXPECT_FALSE(theSps.sampleAdaptiveOffset);
    const std::string theTrace = TraceOf(thePath);
    struct Field {
        const char* name;
        long ours;
    };
    for (const Field& theField : {
             Field{"sps_max_sub_layers_minus1", theSps.maxSubLayers - 1},
             Field{"general_level_idc", theSps.level},
             Field{"log2_max_pic_order_cnt_lsb_minus4", theSps.pocLsbBits - 4},
             Field{"num_short_term_ref_pic_sets", long(theSps.shortTermSets.size())},
             Field{"sps_temporal_mvp_enabled_flag", theSps.temporalMvp},
             Field{"strong_intra_smoothing_enabled_flag", theSps.strongIntraSmoothing},
             Field{"vui_parameters_present_flag", theSps.vui},
             Field{"init_qp_minus26", thePps.initQp - 26},
             Field{"sign_data_hiding_enabled_flag", thePps.signDataHiding},
             Field{"cu_qp_delta_enabled_flag", thePps.cuQpDelta},
             Field{"weighted_pred_flag", thePps.weightedPred},
             Field{"entropy_coding_sync_enabled_flag", thePps.entropyCodingSync},
             Field{"transquant_bypass_enabled_flag", thePps.transquantBypass},
             Field{"amp_enabled_flag", theSps.asymmetricMotion},
             Field{"pcm_enabled_flag", theSps.pcm},
             Field{"pps_loop_filter_across_slices_enabled_flag", thePps.loopFilterAcrossSlices},
             Field{"cabac_init_present_flag", thePps.cabacInitPresent},
             Field{"lists_modification_present_flag", thePps.listsModification},
         }) {
        SCOPED_TRACE(theField.name);
        const std::vector<long> theTraced = Traced(theTrace, theField.name);
        ASSERT_FALSE(theTraced.empty());
        EXPECT_EQ(theTraced.front(), theField.ours);
    }

    // Every slice header ends where FFmpeg's tracer says, counting entry points.
    SetsInForce theInForce;
    std::vector<long> theEntryPoints;
    for (const Nal& theUnit : theUnits) {
        ASSERT_TRUE(TakeParameterSet(theInForce, theUnit, theError)) << theError;
        SliceHeader theHeader;
        if (!IsSliceType(NalTypeOf(theUnit))) continue;
        ASSERT_TRUE(ReadSliceHeader(theUnit, theInForce, theHeader, theError)) << theError;
        theEntryPoints.push_back(theHeader.entryPoints);
    }
    EXPECT_EQ(theEntryPoints, Traced(theTrace, "num_entry_point_offsets"));
}

// Renumbered sets and slices decode to the very pictures of the stream x265 wrote; renumbered
// under the same ids, every byte stays as it was.
TEST(HevcSyntax, RenumberedStreamsDecodeToTheSamePictures)
{
    struct Clip {
        const char* name;
        const char* params;
        const char* options;
        const char* field; // what the case is about, as FFmpeg's tracer finds it in the first SPS or PPS
        long value;
    };
    struct Ids {
        int vps, sps, pps;
    };
    TemporaryFolder theFolder;
    for (const Clip& theClip : {
             Clip{"open GOP, wavefronts", "keyint=24:min-keyint=24", "", "entropy_coding_sync_enabled_flag", 1},
             Clip{"main 10, closed GOP", "keyint=24:no-open-gop=1", "-pix_fmt yuv420p10le", "bit_depth_luma_minus8", 2},
             Clip{"two slices, weighted prediction", "keyint=24:slices=2:weightp=1:weightb=1", "", "weighted_bipred_flag", 1},
             Clip{"scaling lists, four references, no deblocking", "keyint=12:ref=4:bframes=3:no-deblock=1:cbqpoffs=2:scaling-list=",
                  "", "sps_scaling_list_data_present_flag", 1},
         }) {
        SCOPED_TRACE(theClip.name);
        std::string theParams = theClip.params;
        if (theParams.back() == '=') theParams += WriteScalingLists(theFolder);
        const std::string theOriginal = MakeHevc(theFolder, "original.hevc", theParams, theClip.options);
        EXPECT_EQ(Traced(TraceOf(theOriginal), theClip.field).front(), theClip.value);
        const std::vector<Nal> theUnits = UnitsOf(theOriginal);
        const std::vector<std::string> theHashes = Hashes(theOriginal);
        ASSERT_EQ(theHashes.size(), 50u);

        EXPECT_EQ(Renumbered(theUnits, IdMapping()), theUnits);
        for (const Ids& theIds : {Ids{1, 2, 3}, Ids{15, 15, 63}}) {
            const IdMapping theMapping{{{0, theIds.vps}}, {{0, theIds.sps}}, {{0, theIds.pps}}};
            const std::vector<Nal> theRenumbered = Renumbered(theUnits, theMapping);
            std::vector<uint8_t> theBytes;
            SetsInForce theSets;
            std::string theError;
            const std::vector<uint8_t> theStream = JoinAnnexB(theUnits);
            ASSERT_TRUE(RewriteAnnexBIds(theStream.data(), theStream.size(), theMapping, theSets, theBytes, theError)) << theError;
            EXPECT_EQ(theBytes, JoinAnnexB(theRenumbered));
            ASSERT_EQ(theRenumbered.size(), theUnits.size());
            const std::string thePath = WriteUnits(theFolder, "renumbered.hevc", theRenumbered);
            EXPECT_EQ(DecodeErrors(thePath), "");
            EXPECT_EQ(Hashes(thePath), theHashes);
            const std::string theTrace = TraceOf(thePath);
            EXPECT_EQ(Traced(theTrace, "slice_pic_parameter_set_id").front(), theIds.pps);
            EXPECT_EQ(Traced(theTrace, "sps_seq_parameter_set_id").front(), theIds.sps);
            EXPECT_EQ(Traced(theTrace, "sps_video_parameter_set_id").front(), theIds.vps);
        }
    }
}

// Two encodings of other settings in one stream, every set up front, the second's under free
// ids; and the same through FFmpeg's .mp4 writer, whose hvcC record holds all six sets.
TEST(HevcSyntax, TwoEncodingsShareOneStreamUnderDistinctIds)
{
    TemporaryFolder theFolder;
    const std::string theA = MakeHevc(theFolder, "a.hevc", "keyint=24");
    const std::string theB = MakeHevc(theFolder, "b.hevc", "keyint=30:ctu=32:no-sao=1:bframes=0:cbqpoffs=-3:no-wpp=1", "-crf 35");
    const std::vector<Nal> theAUnits = UnitsOf(theA), theBUnits = UnitsOf(theB);
    const ParameterSets theASets = FirstSetsOf(theAUnits);
    const FreeIds theFree = FreeParameterSetIds(theASets);
    EXPECT_EQ(theFree.vps, 1);
    EXPECT_EQ(theFree.sps, 1);
    EXPECT_EQ(theFree.pps, 1);
    const std::vector<Nal> theMoved = Renumbered(theBUnits, IdMapping{{{0, theFree.vps}}, {{0, theFree.sps}}, {{0, theFree.pps}}});
    const ParameterSets theBSets = FirstSetsOf(theMoved);
    EXPECT_NE(theASets.sps[0].size(), theBSets.sps[0].size());

    ParameterSets theBoth = theASets;
    theBoth.vps.push_back(theBSets.vps[0]);
    theBoth.sps.push_back(theBSets.sps[0]);
    theBoth.pps.push_back(theBSets.pps[0]);
    const std::vector<uint8_t> theExtradata = AnnexBExtradata(theBoth);
    std::vector<Nal> theStream = SplitAnnexB(theExtradata.data(), theExtradata.size());
    ASSERT_EQ(theStream.size(), 6u);
    for (const std::vector<Nal>& thePart : {theAUnits, theMoved}) {
        const std::vector<Nal> theRest = WithoutParameterSets(thePart);
        theStream.insert(theStream.end(), theRest.begin(), theRest.end());
    }
    const std::string thePath = WriteUnits(theFolder, "both.hevc", theStream);
    std::vector<std::string> theExpected = Hashes(theA);
    const std::vector<std::string> theBHashes = Hashes(theB);
    theExpected.insert(theExpected.end(), theBHashes.begin(), theBHashes.end());
    ASSERT_EQ(theExpected.size(), 100u);
    EXPECT_EQ(DecodeErrors(thePath), "");
    EXPECT_EQ(Hashes(thePath), theExpected);

    const std::string theMovie = theFolder.PathOf("both.mp4");
    EXPECT_EQ(Output("ffmpeg -v error -nostdin -i '" + thePath + "' -c copy -tag:v hvc1 '" + theMovie + "' 2>&1"), "");
    // Raw streams carry no times, so FFmpeg's edit list of the movie hides its first pictures.
    EXPECT_EQ(Hashes(theMovie, "-ignore_editlist 1"), theExpected);
    const std::vector<uint8_t> theFile = ReadBytes(theMovie);
    const std::string theBox = "hvcC";
    const auto theFound = std::search(theFile.begin(), theFile.end(), theBox.begin(), theBox.end());
    ASSERT_NE(theFound, theFile.end());
    ASSERT_GE(theFound - theFile.begin(), 4);
    const size_t theBoxSize = size_t(theFound[-4]) << 24 | size_t(theFound[-3]) << 16 | size_t(theFound[-2]) << 8 | theFound[-1];
    ASSERT_GE(size_t(theFile.end() - theFound) + 4, theBoxSize);
    ParameterSets theRecord;
    std::string theError;
    ASSERT_TRUE(ReadHevcConfig(&theFound[4], theBoxSize - 8, theRecord, theError)) << theError;
    EXPECT_EQ(theRecord.lengthSize, 4);
    EXPECT_EQ(theRecord.vps, theBoth.vps);
    EXPECT_EQ(theRecord.sps, theBoth.sps);
    EXPECT_EQ(theRecord.pps, theBoth.pps);
    EXPECT_EQ(FreeParameterSetIds(theRecord).pps, 2);
    EXPECT_FALSE(ReadHevcConfig(&theFound[4], 40, theRecord, theError)) << "cut short";
    EXPECT_EQ(theError, "has a damaged hvcC record");
}

// A stream cut at a CRA of an open GOP: its RASL pictures, which refer to pictures before it,
// dropped and the CRA marked as a broken link, decodes cleanly from the CRA on, alone and after
// another encoding.
TEST(HevcSyntax, CutAtOpenGopBecomesBrokenLink)
{
    TemporaryFolder theFolder;
    const std::string theOriginal = MakeHevc(theFolder, "open.hevc", "keyint=24:min-keyint=24:bframes=4");
    const std::vector<std::string> theHashes = Hashes(theOriginal);
    ASSERT_EQ(theHashes.size(), 50u);
    std::vector<AccessUnit> theUnits = AccessUnitsOf(UnitsOf(theOriginal));
    ASSERT_EQ(theUnits.size(), 50u);

    const std::vector<int> theLeading = LeadingPicturesOf(theUnits);
    size_t theCra = 0;
    while (theCra < theUnits.size() && PictureTypeOf(theUnits[theCra]) != cCra) ++theCra;
    ASSERT_LT(theCra, theUnits.size());
    int theRasl = 0;
    for (size_t i = 0; i < theUnits.size(); ++i) {
        const int theType = PictureTypeOf(theUnits[i]);
        if (theType == cRaslN || theType == cRaslR) {
            EXPECT_GT(theLeading[i], 0) << i;
            if (theLeading[i] == int(theCra)) ++theRasl;
        } else {
            EXPECT_EQ(theLeading[i], -1) << i;
        }
    }
    EXPECT_GT(theRasl, 0) << "x265's open GOPs lead their CRA with RASL pictures";

    std::vector<AccessUnit> theCut(theUnits.begin() + long(theCra), theUnits.end());
    std::string theError;
    ASSERT_TRUE(BeginAtBrokenLink(theCut, theError)) << theError;
    EXPECT_EQ(theCut.size(), theUnits.size() - theCra - size_t(theRasl));
    EXPECT_EQ(PictureTypeOf(theCut.front()), cBlaNLp);
    const std::vector<Nal> theCutUnits = Flattened(theCut);
    const std::string theAlone = WriteUnits(theFolder, "cut.hevc", theCutUnits);
    EXPECT_EQ(DecodeErrors(theAlone), "");
    // Frame 24 is the CRA (a key frame every 24), and everything from it on is shown.
    EXPECT_EQ(Hashes(theAlone), std::vector<std::string>(theHashes.begin() + 24, theHashes.end()));

    const std::string theOther = MakeHevc(theFolder, "other.hevc", "keyint=24:no-open-gop=1:ctu=32");
    std::vector<Nal> theStream = Renumbered(UnitsOf(theOther), IdMapping{{{0, 1}}, {{0, 1}}, {{0, 1}}});
    theStream.insert(theStream.end(), theCutUnits.begin(), theCutUnits.end());
    const std::string theAfter = WriteUnits(theFolder, "after.hevc", theStream);
    std::vector<std::string> theExpected = Hashes(theOther);
    theExpected.insert(theExpected.end(), theHashes.begin() + 24, theHashes.end());
    EXPECT_EQ(DecodeErrors(theAfter), "");
    EXPECT_EQ(Hashes(theAfter), theExpected);

    // The RASL pictures kept: decoders drop them after a BLA_W_LP. (FFmpeg drops them after a CRA
    // that activates another SPS as well, so what the mark changes is not seen here.)
    std::vector<AccessUnit> theKept(theUnits.begin() + long(theCra), theUnits.end());
    ASSERT_TRUE(MarkBrokenLink(theKept.front(), true, false));
    EXPECT_EQ(PictureTypeOf(theKept.front()), cBlaWLp);
    std::vector<Nal> theWhole = Renumbered(UnitsOf(theOther), IdMapping{{{0, 1}}, {{0, 1}}, {{0, 1}}});
    const std::vector<Nal> theKeptUnits = Flattened(theKept);
    theWhole.insert(theWhole.end(), theKeptUnits.begin(), theKeptUnits.end());
    const std::string theWithRasl = WriteUnits(theFolder, "kept.hevc", theWhole);
    EXPECT_EQ(DecodeErrors(theWithRasl), "");
    EXPECT_EQ(Hashes(theWithRasl), theExpected);

    AccessUnit theTrailing = theUnits[1];
    EXPECT_FALSE(MarkBrokenLink(theTrailing, false, false)) << "not a CRA";
    std::vector<AccessUnit> theFromTrailing(theUnits.begin() + 1, theUnits.end());
    EXPECT_FALSE(BeginAtBrokenLink(theFromTrailing, theError));
    EXPECT_EQ(theError, "does not start at a random access picture");
}

TEST(HevcSyntax, DamagedUnitsAreRefusedWithAReason)
{
    TemporaryFolder theFolder;
    const std::vector<Nal> theUnits = UnitsOf(MakeHevc(theFolder, "small.hevc", "keyint=8:slices=2"));
    const ParameterSets theSets = ParameterSetsOf(theUnits);
    std::string theError;

    struct Case {
        const char* name;
        std::vector<Nal> units;
        const char* error;
    };
    Nal theShortSps(theSets.sps[0].begin(), theSets.sps[0].begin() + 18); // to profile_tier_level's end, 3 escapes in it
    std::vector<Nal> theNoPps = theUnits;
    theNoPps.erase(std::remove_if(theNoPps.begin(), theNoPps.end(), [](const Nal& n) { return NalTypeOf(n) == cPps; }),
                   theNoPps.end());
    // PPS id 64 (0000001000001), SPS id 0.
    const Nal theBigId{0x44, 0x01, 0x02, 0x0C, 0x80};
    // A PPS id of 40 zero bits.
    const Nal theEndless{0x44, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x80};
    for (const Case& theCase : {
             Case{"a cut SPS", {theShortSps}, "has a damaged SPS (sps_seq_parameter_set_id runs past the end)"},
             Case{"slices without their PPS", theNoPps, "has a slice naming PPS 0, which it has not sent"},
             Case{"a PPS id above 63", {theBigId}, "has a damaged PPS (pps_pic_parameter_set_id is 64, above 63)"},
             Case{"an endless ue(v)", {theEndless}, "has a damaged PPS (pps_pic_parameter_set_id runs past the end)"},
             Case{"a one-byte unit", {Nal{0x40}}, "has a NAL unit too short for its header"},
         }) {
        SCOPED_TRACE(theCase.name);
        std::vector<Nal> theCopy = theCase.units;
        SetsInForce theInForce;
        EXPECT_FALSE(RewriteIds(theCopy, IdMapping{{}, {}, {{0, 1}}}, theInForce, theError));
        EXPECT_EQ(theError, theCase.error);
    }

    // Every slice and set cut at every length, and random bytes behind every header: refused or
    // read, never read past their end (the sanitizer build checks that).
    SetsInForce theInForce;
    for (const Nal& theUnit : theUnits) ASSERT_TRUE(TakeParameterSet(theInForce, theUnit, theError)) << theError;
    std::mt19937 theRandom(7);
    int theRefused = 0;
    for (const Nal& theUnit : theUnits) {
        for (size_t theLength = 0; theLength < std::min<size_t>(theUnit.size(), 80); ++theLength) {
            Nal theCut(theUnit.begin(), theUnit.begin() + long(theLength)), theOut;
            SetsInForce theCopy = theInForce;
            theError.clear();
            std::vector<Nal> theOne{theCut};
            if (!RewriteIds(theOne, IdMapping{{{0, 1}}, {{0, 1}}, {{0, 1}}}, theCopy, theError)) {
                EXPECT_NE(theError, "");
                ++theRefused;
            }
        }
    }
    EXPECT_GT(theRefused, 0);
    const uint8_t cHeaders[] = {0x02, 0x26, 0x2A, 0x40, 0x42, 0x44, 0x4E}; // TRAIL_R, IDR, CRA, VPS, SPS, PPS, SEI
    for (int i = 0; i < 3000; ++i) {
        Nal theNal{cHeaders[size_t(i) % std::size(cHeaders)], 0x01};
        const size_t theLength = theRandom() % 40;
        for (size_t j = 0; j < theLength; ++j) theNal.push_back(uint8_t(theRandom() % 4 == 0 ? 0 : theRandom()));
        SetsInForce theCopy = theInForce;
        std::vector<Nal> theOne{theNal};
        RewriteIds(theOne, IdMapping{{{0, 1}}, {{0, 1}}, {{0, 1}}}, theCopy, theError);
    }

    // An hvcC record of the three sets, damaged byte by byte and cut short.
    std::vector<uint8_t> theRecord(23, 0);
    theRecord[0] = 1;
    theRecord[21] = 0x0F;
    theRecord[22] = 3;
    for (const Nal& theSet : {theSets.vps[0], theSets.sps[0], theSets.pps[0]}) {
        theRecord.insert(theRecord.end(), {uint8_t(0x80 | NalTypeOf(theSet)), 0, 1, uint8_t(theSet.size() >> 8), uint8_t(theSet.size())});
        theRecord.insert(theRecord.end(), theSet.begin(), theSet.end());
    }
    ParameterSets theRead;
    ASSERT_TRUE(ReadHevcConfig(theRecord.data(), theRecord.size(), theRead, theError)) << theError;
    EXPECT_EQ(theRead.sps, std::vector<Nal>{theSets.sps[0]});
    for (size_t i = 0; i < theRecord.size(); ++i) {
        std::vector<uint8_t> theDamaged = theRecord;
        theDamaged[i] = uint8_t(theRandom());
        ReadHevcConfig(theDamaged.data(), theDamaged.size(), theRead, theError);
        EXPECT_FALSE(ReadHevcConfig(theRecord.data(), i, theRead, theError)) << "cut to " << i;
    }
}

// What x265 never writes: reference picture sets in the SPS, predicted from one another and from
// the slice header, long-term pictures, list modification, tiles, deblocking overrides, extra
// header bits and a header extension. A stream made bit by bit here is read as FFmpeg's syntax
// tracer reads it, and renumbered it traces the same, ids aside.
TEST(HevcSyntax, SyntaxX265DoesNotWriteIsReadAndRenumbered)
{
    TemporaryFolder theFolder;
    const std::vector<Nal> theX265 = UnitsOf(MakeHevc(theFolder, "vps.hevc", "keyint=24"));
    const ParameterSets theX265Sets = ParameterSetsOf(theX265);
    ASSERT_FALSE(theX265Sets.vps.empty());

    BitWriter theSps;
    theSps.Bits(4, 0);             // sps_video_parameter_set_id
    theSps.Bits(3, 0);             // sps_max_sub_layers_minus1
    theSps.Bits(1, 1);             // sps_temporal_id_nesting_flag
    theSps.Bits(8, 0x01);          // Main
    theSps.Bits(32, 0x60000000);   // compatible with Main and Main 10
    theSps.Bits(4, 0b1001);        // progressive, frame only
    theSps.Bits(32, 0);
    theSps.Bits(12, 0);
    theSps.Bits(8, 60);            // level 2
    theSps.Golomb(0);              // sps_seq_parameter_set_id
    theSps.Golomb(1);              // 4:2:0
    theSps.Golomb(64);
    theSps.Golomb(64);
    theSps.Bits(1, 0);             // conformance_window_flag
    theSps.Golomb(0);
    theSps.Golomb(0);
    theSps.Golomb(4);              // 8 bits of POC
    theSps.Bits(1, 1);
    for (uint32_t theValue : {4u, 2u, 0u}) theSps.Golomb(theValue);
    for (uint32_t theValue : {0u, 1u, 0u, 2u, 1u, 1u}) theSps.Golomb(theValue); // 16x16 CTBs: 16 in the picture
    theSps.Bits(1, 0);             // scaling_list_enabled_flag
    theSps.Bits(3, 0b110);         // amp, sao, no pcm
    theSps.Golomb(3);              // num_short_term_ref_pic_sets
    // Set 0: two earlier pictures, both used.
    for (uint32_t theValue : {2u, 0u, 0u}) theSps.Golomb(theValue);
    theSps.Bits(1, 1);
    theSps.Golomb(1);
    theSps.Bits(1, 1);
    // Set 1 from set 0 moved by -1: its own picture kept but not used, -2 used, -4 dropped.
    theSps.Bits(1, 1);
    theSps.Bits(1, 1);
    theSps.Golomb(0);
    theSps.Bits(5, 0b10001);
    // Set 2 from set 1 moved by -2: -2, -3 used, -4 kept.
    theSps.Bits(1, 1);
    theSps.Bits(1, 1);
    theSps.Golomb(1);
    theSps.Bits(4, 0b1011);
    theSps.Bits(1, 1);             // long_term_ref_pics_present_flag
    theSps.Golomb(2);
    theSps.Bits(9, 5 << 1 | 1);
    theSps.Bits(9, 9 << 1 | 0);
    theSps.Bits(4, 0b1100);        // temporal MVP, strong intra smoothing, no VUI, no extension
    theSps.EndWithStopBit();

    BitWriter thePps;
    thePps.Golomb(0);
    thePps.Golomb(0);
    thePps.Bits(5, 0b11010);       // dependent slices, output flag, two extra header bits
    thePps.Bits(2, 0b01);          // cabac_init_present_flag
    thePps.Golomb(1);              // two references in list 0
    thePps.Golomb(0);
    thePps.SignedGolomb(0);
    thePps.Bits(3, 0b001);         // cu_qp_delta_enabled_flag
    thePps.Golomb(1);
    thePps.SignedGolomb(0);
    thePps.SignedGolomb(0);
    thePps.Bits(6, 0b111010);      // slice chroma offsets, weighted pred and bipred, tiles
    thePps.Golomb(1);              // two tile columns
    thePps.Golomb(0);
    thePps.Bits(1, 0);
    thePps.Golomb(1);              // the first two CTBs wide
    thePps.Bits(5, 0b11110);       // across tiles and slices, deblocking control, override, enabled
    thePps.SignedGolomb(1);
    thePps.SignedGolomb(-1);
    thePps.Bits(2, 0b01);          // lists_modification_present_flag
    thePps.Golomb(0);
    thePps.Bits(2, 0b10);          // slice_segment_header_extension_present_flag
    thePps.EndWithStopBit();

    BitWriter theSlice;
    theSlice.Bits(1, 1);           // first_slice_segment_in_pic_flag
    theSlice.Golomb(0);
    theSlice.Bits(2, 0b10);        // slice_reserved_flag
    theSlice.Golomb(1);            // P
    theSlice.Bits(1, 1);
    theSlice.Bits(8, 3);           // POC
    theSlice.Bits(1, 0);           // its own set, set 1 (delta_idx_minus1 1) moved by 3: 1 and 2 used
    theSlice.Bits(1, 1);
    theSlice.Golomb(1);
    theSlice.Bits(1, 0);
    theSlice.Golomb(2);
    theSlice.Bits(4, 0b1100);
    theSlice.Golomb(1);            // one long-term picture from the SPS, one of its own, both used
    theSlice.Golomb(1);
    theSlice.Bits(2, 0b00);
    theSlice.Bits(8, 7);
    theSlice.Bits(2, 0b11);
    theSlice.Golomb(1);
    theSlice.Bits(3, 0b110);       // temporal MVP, SAO luma, no SAO chroma
    theSlice.Bits(1, 1);           // three references in list 0
    theSlice.Golomb(2);
    theSlice.Bits(1, 1);           // modified: four pictures in use, two bits an entry
    theSlice.Bits(6, 0b001101);
    theSlice.Bits(1, 1);           // cabac_init_flag
    theSlice.Golomb(2);            // collocated_ref_idx
    theSlice.Golomb(6);            // pred_weight_table
    theSlice.SignedGolomb(-1);
    theSlice.Bits(6, 0b101010);
    for (int32_t theValue : {3, -4, 1, 2, 1, 2, 0, 5}) theSlice.SignedGolomb(theValue);
    theSlice.Golomb(2);
    theSlice.SignedGolomb(-3);
    theSlice.SignedGolomb(1);
    theSlice.SignedGolomb(-1);
    theSlice.Bits(2, 0b10);        // deblocking overridden, enabled
    theSlice.SignedGolomb(2);
    theSlice.SignedGolomb(0);
    theSlice.Bits(1, 1);           // slice_loop_filter_across_slices_enabled_flag
    theSlice.Golomb(1);            // one entry point, 5 bits
    theSlice.Golomb(4);
    theSlice.Bits(5, 3);
    theSlice.Golomb(2);            // header extension: two bytes
    theSlice.Bits(16, 0xABCD);
    theSlice.EndWithStopBit();
    const size_t theHeaderBytes = theSlice.Bytes().size();
    for (uint32_t theByte : {0x00u, 0x00u, 0x01u, 0x55u, 0x80u}) theSlice.Bits(8, theByte);

    const std::vector<Nal> theUnits{theX265Sets.vps[0], UnitOf(cSps, theSps), UnitOf(cPps, thePps), UnitOf(1, theSlice)};
    SetsInForce theSets;
    std::string theError;
    for (const Nal& theUnit : theUnits) ASSERT_TRUE(TakeParameterSet(theSets, theUnit, theError)) << theError;
    const SpsFacts& theFacts = theSets.sps.at(0);
    ASSERT_EQ(theFacts.shortTermSets.size(), 3u);
    EXPECT_EQ(theFacts.shortTermSets[0].before, (std::vector<int>{-1, -3}));
    EXPECT_EQ(theFacts.shortTermSets[1].before, (std::vector<int>{-1, -2}));
    EXPECT_EQ(theFacts.shortTermSets[1].beforeUsed, (std::vector<bool>{false, true}));
    EXPECT_EQ(theFacts.shortTermSets[2].before, (std::vector<int>{-2, -3, -4}));
    EXPECT_EQ(theFacts.shortTermSets[2].beforeUsed, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(theFacts.shortTermSets[2].DeltaPocs(), 3);
    EXPECT_EQ(theFacts.shortTermSets[2].UsedByCurrent(), 2);
    EXPECT_EQ(theFacts.longTermUsedByCurrent, (std::vector<bool>{true, false}));
    EXPECT_TRUE(theFacts.temporalMvp);
    EXPECT_TRUE(theSets.pps.at(0).tiles);
    SliceHeader theHeader;
    ASSERT_TRUE(ReadSliceHeader(theUnits[3], theSets, theHeader, theError)) << theError;
    EXPECT_EQ(theHeader.sliceType, 1);
    EXPECT_EQ(theHeader.pocLsb, 3);
    EXPECT_EQ(theHeader.entryPoints, 1);
    EXPECT_EQ(theHeader.dataStart, theHeaderBytes);

    const std::string theOriginal = WriteUnits(theFolder, "made.hevc", theUnits);
    const std::string theOriginalTrace = TraceOf(theOriginal);
    const std::vector<std::string> theTrace = TraceLines(theOriginalTrace);
    ASSERT_FALSE(theTrace.empty());
    EXPECT_EQ(Traced(theOriginalTrace, "list_entry_l0[2]"), std::vector<long>{1});
    EXPECT_EQ(Traced(theOriginalTrace, "slice_segment_header_extension_data_byte[1]"), std::vector<long>{0xCD});
    EXPECT_EQ(Traced(theOriginalTrace, "sps_temporal_mvp_enabled_flag").back(), 1);
    EXPECT_EQ(Traced(theOriginalTrace, "entry_point_offset_minus1[0]"), std::vector<long>{3});

    const std::vector<Nal> theRenumbered = Renumbered(theUnits, IdMapping{{{0, 9}}, {{0, 14}}, {{0, 40}}});
    ASSERT_EQ(theRenumbered.size(), theUnits.size());
    EXPECT_EQ(Nal(theRenumbered[3].end() - 6, theRenumbered[3].end()), (Nal{0x00, 0x00, 0x03, 0x01, 0x55, 0x80}))
        << "slice data as it was, escape and all";
    const std::string theMoved = WriteUnits(theFolder, "moved.hevc", theRenumbered);
    const std::string theMovedText = TraceOf(theMoved);
    const std::vector<std::string> theMovedTrace = TraceLines(theMovedText);
    EXPECT_EQ(theMovedTrace.size(), theTrace.size());
    for (size_t i = 0; i < theTrace.size() && i < theMovedTrace.size(); ++i)
        ASSERT_EQ(theMovedTrace[i], theTrace[i]) << "line " << i;
    EXPECT_EQ(Traced(theMovedText, "slice_pic_parameter_set_id"), std::vector<long>{40});
    EXPECT_EQ(Traced(theMovedText, "sps_seq_parameter_set_id").back(), 14);
}

// x265's HRD messages name the SPS and VPS by their ids: they are left out of a renumbered
// stream, which decodes as before, and kept when no SPS or VPS moves.
TEST(HevcSyntax, SeiNamingMovedSetsIsLeftOut)
{
    TemporaryFolder theFolder;
    const std::string theOriginal = MakeHevc(theFolder, "hrd.hevc", "keyint=12:hrd=1:vbv-bufsize=800:vbv-maxrate=800");
    const std::vector<Nal> theUnits = UnitsOf(theOriginal);
    const std::string theTrace = TraceOf(theOriginal);
    EXPECT_EQ(Traced(theTrace, "bp_seq_parameter_set_id").size(), 5u) << "one a key frame";
    EXPECT_EQ(Traced(theTrace, "active_video_parameter_set_id").size(), 5u);

    EXPECT_EQ(Renumbered(theUnits, IdMapping{{{0, 0}}, {}, {{0, 5}}}).size(), theUnits.size()) << "only the PPS moves";
    const std::vector<Nal> theRenumbered = Renumbered(theUnits, IdMapping{{{0, 2}}, {{0, 3}}, {{0, 5}}});
    const std::string thePath = WriteUnits(theFolder, "renumbered.hevc", theRenumbered);
    const std::string theRenumberedTrace = TraceOf(thePath);
    EXPECT_EQ(Traced(theRenumberedTrace, "bp_seq_parameter_set_id").size(), 0u);
    EXPECT_EQ(Traced(theRenumberedTrace, "active_video_parameter_set_id").size(), 0u);
    const std::vector<long> theTypes = Traced(theRenumberedTrace, "last_payload_type_byte");
    EXPECT_EQ(std::count(theTypes.begin(), theTypes.end(), 1), 50) << "picture timing stays";
    EXPECT_EQ(std::count(theTypes.begin(), theTypes.end(), 0) + std::count(theTypes.begin(), theTypes.end(), 129), 0);
    EXPECT_EQ(DecodeErrors(thePath), "");
    EXPECT_EQ(Hashes(thePath), Hashes(theOriginal));
}
