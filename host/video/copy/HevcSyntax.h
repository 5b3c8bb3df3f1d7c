// The pieces of H.265's syntax that copying compressed pictures needs: NAL units and their
// headers, the parameter sets and the slice segment headers that name them, rewritten bit for
// bit under other ids (x265 always numbers its sets 0, and one hvcC record holds every set of
// a movie under its own id), broken links at cut open GOPs, and the hvcC record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace video::hevc {

// A NAL unit as it travels: its two-byte header and payload, emulation prevention in place,
// no start code or length.
using Nal = std::vector<uint8_t>;
// The units of one picture and the parameter sets and SEI before it, in decode order.
using AccessUnit = std::vector<Nal>;

// NAL unit types.
constexpr int cRadlN = 6;
constexpr int cRadlR = 7;
constexpr int cRaslN = 8;
constexpr int cRaslR = 9;
constexpr int cBlaWLp = 16;
constexpr int cBlaWRadl = 17;
constexpr int cBlaNLp = 18;
constexpr int cIdrWRadl = 19;
constexpr int cIdrNLp = 20;
constexpr int cCra = 21;
constexpr int cVps = 32;
constexpr int cSps = 33;
constexpr int cPps = 34;
constexpr int cAccessUnitDelimiter = 35;
constexpr int cPrefixSei = 39;
constexpr int cSuffixSei = 40;

struct NalHeader {
    int type = 0;
    int layerId = 0;
    int temporalId = 0;
};

bool ReadNalHeader(const Nal& theNal, NalHeader& outHeader);
// The unit's type, -1 for a unit too short to have one.
int NalTypeOf(const Nal& theNal);
bool IsSliceType(int theType);      // a coded slice segment (VCL)
bool IsIrapType(int theType);       // BLA, IDR, CRA and the reserved IRAP types
bool IsLeadingType(int theType);    // RADL, RASL

// Emulation prevention bytes removed (RBSP) and inserted (as a NAL unit carries them).
std::vector<uint8_t> RbspOf(const uint8_t* theBytes, size_t theSize);
std::vector<uint8_t> EscapedOf(const uint8_t* theBytes, size_t theSize);

// The units of an Annex B stream without their start codes, and back, behind 4-byte ones.
std::vector<Nal> SplitAnnexB(const uint8_t* theBytes, size_t theSize);
std::vector<uint8_t> JoinAnnexB(const std::vector<Nal>& theUnits);

// The units of an .mp4 sample whose units carry theLengthSize-byte lengths; false when the
// lengths run past its end.
bool UnitsOfSample(const uint8_t* theBytes, size_t theSize, int theLengthSize, std::vector<Nal>& outUnits);

// Units as a sample with 4-byte lengths, leaving out parameter sets and delimiters: those live
// in the sample description.
std::vector<uint8_t> SampleOf(const std::vector<Nal>& theUnits);

// Units in decode order grouped by picture; units before the first picture form no unit of
// their own but open the first.
std::vector<AccessUnit> AccessUnitsOf(const std::vector<Nal>& theUnits);

// Bits of an RBSP, every read checked against its end.
class BitReader {
public:
    BitReader(const uint8_t* theBytes, size_t theSize) : mBytes(theBytes), mSize(theSize * 8) {}
    bool Bits(int theCount, uint32_t& outValue); // at most 32
    bool Golomb(uint32_t& outValue);             // ue(v)
    bool SignedGolomb(int32_t& outValue);        // se(v)
    bool Skip(size_t theCount);
    size_t Position() const { return mPosition; }
    size_t Size() const { return mSize; }

private:
    const uint8_t* mBytes;
    size_t mSize;
    size_t mPosition = 0;
};

class BitWriter {
public:
    void Bits(int theCount, uint32_t theValue);
    void Golomb(uint32_t theValue);
    void SignedGolomb(int32_t theValue);
    // theCount bits of theBytes from bit theFirst on.
    void Copy(const uint8_t* theBytes, size_t theFirst, size_t theCount);
    // A one bit and zero bits up to the next byte: rbsp_trailing_bits and byte_alignment.
    void EndWithStopBit();
    size_t Position() const { return mPosition; }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
};

struct VpsFacts {
    int id = 0;
};

// A short-term reference picture set: the POC distances of the pictures before and after the
// current one, and whether it refers to each itself (the rest are kept for later pictures).
struct ShortTermSet {
    std::vector<int> before, after;
    std::vector<bool> beforeUsed, afterUsed;

    int DeltaPocs() const { return int(before.size() + after.size()); } // NumDeltaPocs
    int UsedByCurrent() const;
};

struct SpsFacts {
    int vpsId = 0;
    int maxSubLayers = 1;
    int profileSpace = 0;
    int tier = 0;
    int profile = 0;
    int level = 0;
    int id = 0;
    int chromaFormat = 1;
    bool separateColourPlanes = false;
    int width = 0;
    int height = 0;
    int cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0; // in chroma units, as coded
    int lumaBits = 8;
    int chromaBits = 8;
    int pocLsbBits = 4;
    int minCodingBlockLog2 = 3;
    int codingTreeBlockLog2 = 4;
    int minTransformBlockLog2 = 2;
    int maxTransformBlockLog2 = 2;
    bool scalingList = false;
    bool asymmetricMotion = false;
    bool sampleAdaptiveOffset = false;
    bool pcm = false;
    std::vector<ShortTermSet> shortTermSets;
    bool longTermPictures = false;
    std::vector<bool> longTermUsedByCurrent; // one per long-term picture the SPS lists
    bool temporalMvp = false;
    bool strongIntraSmoothing = false;
    bool vui = false;

    int ChromaArrayType() const { return separateColourPlanes ? 0 : chromaFormat; }
    int PictureSizeInCtbs() const;
};

struct PpsFacts {
    int id = 0;
    int spsId = 0;
    bool dependentSlices = false;
    bool outputFlagPresent = false;
    int extraSliceHeaderBits = 0;
    bool signDataHiding = false;
    bool cabacInitPresent = false;
    int refIdxL0Default = 1; // active entries, not minus one
    int refIdxL1Default = 1;
    int initQp = 26;
    bool constrainedIntra = false;
    bool transformSkip = false;
    bool cuQpDelta = false;
    int cbQpOffset = 0;
    int crQpOffset = 0;
    bool sliceChromaQpOffsets = false;
    bool weightedPred = false;
    bool weightedBipred = false;
    bool transquantBypass = false;
    bool tiles = false;
    bool entropyCodingSync = false;
    bool loopFilterAcrossSlices = false;
    bool deblockingOverride = false;
    bool deblockingDisabled = false;
    bool scalingList = false;
    bool listsModification = false;
    int parallelMergeLevelLog2 = 2;
    bool sliceHeaderExtension = false;
    bool chromaQpOffsetList = false; // range extension: a flag more in every slice header
};

// Each error is a phrase after the stream's name: "has a damaged SPS (...)".
bool ReadVps(const Nal& theNal, VpsFacts& outFacts, std::string& outError);
bool ReadSps(const Nal& theNal, SpsFacts& outFacts, std::string& outError);
bool ReadPps(const Nal& theNal, PpsFacts& outFacts, std::string& outError);

// The parameter sets a stream has sent so far, by their ids in it.
struct SetsInForce {
    std::map<int, VpsFacts> vps;
    std::map<int, SpsFacts> sps;
    std::map<int, PpsFacts> pps;
};

// Reads a VPS, SPS or PPS into ioSets; any other unit leaves them as they are.
bool TakeParameterSet(SetsInForce& ioSets, const Nal& theNal, std::string& outError);

struct SliceHeader {
    bool firstInPicture = false;
    int ppsId = 0;
    bool dependent = false;
    int address = 0;
    int sliceType = 2; // 0 B, 1 P, 2 I
    int pocLsb = 0;
    int entryPoints = 0;
    // Where the PPS id and the header end (before byte_alignment) lie in the RBSP, in bits,
    // and where the slice data starts, in bytes.
    size_t ppsIdBegin = 0, ppsIdEnd = 0, headerEnd = 0, dataStart = 0;
};

// The whole slice segment header, read with the sets in force (a dependent segment reads only
// its own fields).
bool ReadSliceHeader(const Nal& theNal, const SetsInForce& theSets, SliceHeader& outHeader, std::string& outError);

// Old ids to new, per kind; an id not listed keeps its number.
struct IdMapping {
    std::map<int, int> vps, sps, pps;
};

// The sets and a slice under other ids, every other bit as it was.
bool RewriteVpsId(const Nal& theNal, int theId, Nal& outNal, std::string& outError);
bool RewriteSpsIds(const Nal& theNal, int theVpsId, int theId, Nal& outNal, std::string& outError);
bool RewritePpsIds(const Nal& theNal, int theId, int theSpsId, Nal& outNal, std::string& outError);
bool RewriteSlicePpsId(const Nal& theNal, const SetsInForce& theSets, int thePpsId, Nal& outNal, std::string& outError);

// Every parameter set and slice of theUnits (decode order) under theMapping's ids. ioSets holds
// the sets in force under the old ids, before and after. SEI messages that name an SPS or VPS
// (buffering period, active parameter sets) are left out when those move; other units pass as
// they are.
bool RewriteIds(std::vector<Nal>& ioUnits, const IdMapping& theMapping, SetsInForce& ioSets, std::string& outError);
bool RewriteAnnexBIds(const uint8_t* theBytes, size_t theSize, const IdMapping& theMapping, SetsInForce& ioSets,
                      std::vector<uint8_t>& outBytes, std::string& outError);

// The type of the picture's slices, -1 for a unit without any.
int PictureTypeOf(const AccessUnit& theUnit);

// For each access unit in decode order, the index of the IRAP whose leading picture (RASL or
// RADL) it is, or -1.
std::vector<int> LeadingPicturesOf(const std::vector<AccessUnit>& theUnits);

// Makes every slice of a CRA picture a BLA one: BLA_W_LP while RASL pictures of it remain,
// else BLA_W_RADL while RADL ones do, else BLA_N_LP (a BLA picture is marked anew). False for a
// picture of another type.
bool MarkBrokenLink(AccessUnit& ioUnit, bool theRaslKept, bool theRadlKept);

// Units that start at a CRA (or another IRAP), without the RASL pictures that refer to what
// came before it and with the CRA marked as a broken link, so that decoders show nothing of
// them. False when the first picture is not an IRAP.
bool BeginAtBrokenLink(std::vector<AccessUnit>& ioUnits, std::string& outError);

struct ParameterSets {
    std::vector<Nal> vps;
    std::vector<Nal> sps;
    std::vector<Nal> pps;
    int lengthSize = 4; // bytes before each NAL unit of a sample
};

// The hvcC record of an .mp4's sample description; false with the reason when it is damaged.
bool ReadHevcConfig(const uint8_t* theBytes, size_t theSize, ParameterSets& outSets, std::string& outError);

// The sets behind start codes, VPS first, then SPS, then PPS: the extradata from which FFmpeg's
// .mp4 and .mov writers make one hvcC record that holds them all.
std::vector<uint8_t> AnnexBExtradata(const ParameterSets& theSets);

// The parameter sets among theUnits.
ParameterSets ParameterSetsOf(const std::vector<Nal>& theUnits);

struct FreeIds {
    int vps = -1;
    int sps = -1;
    int pps = -1;
};

// The lowest id of each kind no set of theSets has; -1 when every one (16 VPS, 16 SPS, 64 PPS)
// is taken.
FreeIds FreeParameterSetIds(const ParameterSets& theSets);

} // namespace video::hevc
