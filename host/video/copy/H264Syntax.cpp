/*
 * Parses and writes the few parts of H.264 that copying needs. BitReader reads bits and Exp-Golomb
 * numbers from a unit's payload, and ReadSps and ReadPpsIds use it to get ids, profile, level and
 * chroma fields. avcC records are read into ParameterSets and written back from them. Samples are
 * walked by their length fields, and Annex B streams are split at start codes. MergeParameterSets
 * and FreeParameterSetId let sets from several sources share one record without two sets of one
 * id.
 */
#include "H264Syntax.h"

#include <algorithm>

namespace video::h264 {

namespace {

// Bits of a NAL unit's payload after its header, emulation prevention bytes removed.
class BitReader {
public:
    // Starts at byte 1, past the one-byte NAL header. A 3 after two zero payload bytes that were
    // themselves kept is an emulation prevention byte and is dropped. For example, payload 25 00
    // 00 03 01 reads as 25 00 00 01.
    explicit BitReader(const Nal& theNal)
    {
        for (size_t i = 1; i < theNal.size(); ++i) {
            if (i >= 3 && theNal[i] == 3 && theNal[i - 1] == 0 && theNal[i - 2] == 0 && mBytes.size() >= 2 &&
                mBytes[mBytes.size() - 1] == 0 && mBytes[mBytes.size() - 2] == 0)
                continue;
            mBytes.push_back(theNal[i]);
        }
    }
    // Reads theCount bits, most significant first, and returns false once they run past the kept
    // bytes.
    bool Bits(int theCount, uint32_t& outValue)
    {
        outValue = 0;
        for (int i = 0; i < theCount; ++i) {
            if (mPosition >= mBytes.size() * 8) return false;
            outValue = (outValue << 1) | ((mBytes[mPosition / 8] >> (7 - mPosition % 8)) & 1u);
            ++mPosition;
        }
        return true;
    }
    // ue(v) is n zeros, a one, then n more bits, giving 2^n - 1 plus those bits; for example 00111
    // is 3 + 3 = 6. More than 31 zeros is refused so that the shift stays within 32 bits.
    bool Golomb(uint32_t& outValue)
    {
        int theZeros = 0;
        uint32_t theBit = 0;
        while (Bits(1, theBit) && theBit == 0) {
            if (++theZeros > 31) return false;
        }
        if (theBit != 1) return false;
        uint32_t theRest = 0;
        if (!Bits(theZeros, theRest)) return false;
        outValue = (uint32_t(1) << theZeros) - 1 + theRest;
        return true;
    }

private:
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
};

// The profiles whose SPS carries chroma_format_idc and bit depths right after its id;
// WriteAvcConfig also gives their avcC records four more bytes.
bool HasChromaFields(int theProfile)
{
    switch (theProfile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138: case 139: case 134: case 135:
        return true;
    default:
        return false;
    }
}

// Each set goes behind a two-byte big-endian length, the form an avcC record stores.
void PutSets(std::vector<uint8_t>& ioBytes, const std::vector<Nal>& theSets)
{
    for (const Nal& theSet : theSets) {
        ioBytes.push_back(uint8_t(theSet.size() >> 8));
        ioBytes.push_back(uint8_t(theSet.size()));
        ioBytes.insert(ioBytes.end(), theSet.begin(), theSet.end());
    }
}

// Reads theCount length-prefixed sets and moves ioBytes past them. A zero length, or one running
// past theEnd, fails the whole read.
bool TakeSets(const uint8_t*& ioBytes, const uint8_t* theEnd, int theCount, std::vector<Nal>& outSets)
{
    for (int i = 0; i < theCount; ++i) {
        if (theEnd - ioBytes < 2) return false;
        size_t theLength = size_t(ioBytes[0]) << 8 | ioBytes[1];
        ioBytes += 2;
        if (theLength == 0 || size_t(theEnd - ioBytes) < theLength) return false;
        outSets.emplace_back(ioBytes, ioBytes + theLength);
        ioBytes += theLength;
    }
    return true;
}

// The SPS's id, or -1 when it cannot be read; MergeSets reports -1 as a damaged set.
int SpsIdOf(const Nal& theNal)
{
    SpsFacts theFacts;
    return ReadSps(theNal, theFacts) ? theFacts.id : -1;
}

int PpsIdOf(const Nal& theNal)
{
    int theId = -1, theSps = -1;
    return ReadPpsIds(theNal, theId, theSps) ? theId : -1;
}

// Adds theMore's sets one by one. A new id is appended, a byte-identical set of a known id is
// skipped, and a different set under a known id fails. Sets appended earlier in the same call take
// part in the comparison too.
bool MergeSets(std::vector<Nal>& ioSets, const std::vector<Nal>& theMore, int (*theIdOf)(const Nal&), const char* theKind,
               std::string& outError)
{
    for (const Nal& theSet : theMore) {
        const int theId = theIdOf(theSet);
        if (theId < 0) {
            outError = std::string("has a damaged ") + theKind;
            return false;
        }
        // The ids of the sets already there are parsed again for each comparison.
        auto theSame = std::find_if(ioSets.begin(), ioSets.end(), [&](const Nal& n) { return theIdOf(n) == theId; });
        if (theSame == ioSets.end()) ioSets.push_back(theSet);
        else if (*theSame != theSet) {
            outError = std::string("has another ") + theKind + " of id " + std::to_string(theId) + " than the clips copied before it";
            return false;
        }
    }
    return true;
}

} // namespace

bool ReadAvcConfig(const uint8_t* theBytes, size_t theSize, ParameterSets& outSets, std::string& outError)
{
    outSets = ParameterSets();
    const uint8_t* theEnd = theBytes + theSize;
    // Byte 0 is configurationVersion and must be 1; seven bytes cover the six-byte header and at
    // least one byte after it.
    if (theSize < 7 || theBytes[0] != 1) {
        outError = "has no avcC record";
        return false;
    }
    // The low two bits of byte 4 give the length size minus one, so a value of 3 means 4-byte
    // lengths.
    outSets.lengthSize = (theBytes[4] & 3) + 1;
    const uint8_t* theNext = theBytes + 6;
    // The low five bits of byte 5 count the SPSs, and a PPS count byte must still follow them.
    bool theRead = TakeSets(theNext, theEnd, theBytes[5] & 0x1F, outSets.sps) && theNext < theEnd;
    if (theRead) {
        const int thePpsCount = *theNext++;
        theRead = TakeSets(theNext, theEnd, thePpsCount, outSets.pps);
    }
    // A record with no SPS or no PPS counts as damaged; any bytes after the PPSs are not read.
    if (!theRead || outSets.sps.empty() || outSets.pps.empty()) {
        outError = "has a damaged avcC record";
        return false;
    }
    return true;
}

std::vector<uint8_t> WriteAvcConfig(const ParameterSets& theSets)
{
    // With no SPS, or an unreadable first one, the profile, constraints and level written stay 0.
    SpsFacts theFirst;
    if (!theSets.sps.empty()) ReadSps(theSets.sps.front(), theFirst);
    // The six header bytes are version 1; the first SPS's profile, constraint flags and level;
    // reserved ones over the length size minus one; and reserved ones over the five-bit SPS count.
    std::vector<uint8_t> theBytes{1, uint8_t(theFirst.profile), uint8_t(theFirst.constraints), uint8_t(theFirst.level),
                                  uint8_t(0xFC | (theSets.lengthSize - 1)), uint8_t(0xE0 | theSets.sps.size())};
    PutSets(theBytes, theSets.sps);
    theBytes.push_back(uint8_t(theSets.pps.size()));
    PutSets(theBytes, theSets.pps);
    // For the profiles HasChromaFields lists, the chroma format, both bit depths minus 8 and an
    // SPS extension count of 0 follow.
    if (HasChromaFields(theFirst.profile)) {
        theBytes.push_back(uint8_t(0xFC | theFirst.chromaFormat));
        theBytes.push_back(uint8_t(0xF8 | (theFirst.lumaBits - 8)));
        theBytes.push_back(uint8_t(0xF8 | (theFirst.chromaBits - 8)));
        theBytes.push_back(0);
    }
    return theBytes;
}

// Profile, constraints and level are taken straight from the three bytes after the header, and the
// reader skips those 24 bits to reach seq_parameter_set_id. For other profiles the defaults of
// 4:2:0 and 8 bits stay.
bool ReadSps(const Nal& theNal, SpsFacts& outFacts)
{
    if (theNal.size() < 4 || (theNal[0] & 0x1F) != cSps) return false;
    outFacts = SpsFacts();
    outFacts.profile = theNal[1];
    outFacts.constraints = theNal[2];
    outFacts.level = theNal[3];
    BitReader theReader(theNal);
    uint32_t theValue = 0;
    if (!theReader.Bits(24, theValue) || !theReader.Golomb(theValue) || theValue > 31) return false;
    outFacts.id = int(theValue);
    if (!HasChromaFields(outFacts.profile)) return true;
    if (!theReader.Golomb(theValue) || theValue > 3) return false;
    outFacts.chromaFormat = int(theValue);
    // chroma_format_idc 3 is followed by separate_colour_plane_flag, which is read and dropped.
    if (theValue == 3 && !theReader.Bits(1, theValue)) return false;
    if (!theReader.Golomb(theValue) || theValue > 6) return false;
    outFacts.lumaBits = 8 + int(theValue);
    if (!theReader.Golomb(theValue) || theValue > 6) return false;
    outFacts.chromaBits = 8 + int(theValue);
    return true;
}

bool ReadPpsIds(const Nal& theNal, int& outId, int& outSpsId)
{
    // The PPS's first two ue(v) fields are its own id (0–255) and its SPS's id (0–31).
    if (theNal.size() < 2 || (theNal[0] & 0x1F) != cPps) return false;
    BitReader theReader(theNal);
    uint32_t theId = 0, theSps = 0;
    if (!theReader.Golomb(theId) || theId > 255 || !theReader.Golomb(theSps) || theSps > 31) return false;
    outId = int(theId);
    outSpsId = int(theSps);
    return true;
}

// Walks units of theLengthSize-byte big-endian lengths; for example, with 4, 00 00 00 05 is
// followed by a five-byte unit. A zero length or one past the end fails, and outTypes then holds
// only the units before it.
bool NalTypesOf(const uint8_t* theBytes, size_t theSize, int theLengthSize, std::vector<int>& outTypes)
{
    outTypes.clear();
    size_t thePosition = 0;
    while (thePosition < theSize) {
        if (theSize - thePosition < size_t(theLengthSize)) return false;
        size_t theLength = 0;
        for (int i = 0; i < theLengthSize; ++i) theLength = theLength << 8 | theBytes[thePosition++];
        if (theLength == 0 || theSize - thePosition < theLength) return false;
        outTypes.push_back(theBytes[thePosition] & 0x1F);
        thePosition += theLength;
    }
    return true;
}

// Like NalTypesOf, but it keeps SPS and PPS units and, at the first bad length, stops quietly with
// what it has found.
ParameterSets ParameterSetsInSample(const uint8_t* theBytes, size_t theSize, int theLengthSize)
{
    ParameterSets theSets;
    theSets.lengthSize = theLengthSize;
    size_t thePosition = 0;
    while (theSize - thePosition >= size_t(theLengthSize)) {
        size_t theLength = 0;
        for (int i = 0; i < theLengthSize; ++i) theLength = theLength << 8 | theBytes[thePosition++];
        if (theLength == 0 || theSize - thePosition < theLength) break;
        const int theType = theBytes[thePosition] & 0x1F;
        if (theType == cSps) theSets.sps.emplace_back(theBytes + thePosition, theBytes + thePosition + theLength);
        if (theType == cPps) theSets.pps.emplace_back(theBytes + thePosition, theBytes + thePosition + theLength);
        thePosition += theLength;
    }
    return theSets;
}

// A unit runs from just after one 00 00 01 to the next. Zeros before a start code are trimmed off
// the unit ahead of it, which removes a 4-byte code's leading zero along with any trailing zeros
// of that unit. Bytes before the first start code are ignored, and empty units are dropped.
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

// Each remaining unit goes behind a 4-byte big-endian length, matching a lengthSize of 4.
std::vector<uint8_t> SampleFromAnnexB(const uint8_t* theBytes, size_t theSize)
{
    std::vector<uint8_t> theSample;
    theSample.reserve(theSize + 16);
    for (const Nal& theUnit : SplitAnnexB(theBytes, theSize)) {
        const int theType = theUnit[0] & 0x1F;
        if (theType == cSps || theType == cPps || theType == cAccessUnitDelimiter) continue;
        for (int theShift = 24; theShift >= 0; theShift -= 8) theSample.push_back(uint8_t(theUnit.size() >> theShift));
        theSample.insert(theSample.end(), theUnit.begin(), theUnit.end());
    }
    return theSample;
}

// Works on a copy and stores it only on success, so a failure leaves ioSets as it was.
bool MergeParameterSets(ParameterSets& ioSets, const ParameterSets& theMore, std::string& outError)
{
    // Samples with different length field sizes cannot share one sample description.
    if (ioSets.lengthSize != theMore.lengthSize) {
        outError = "gives its NAL units " + std::to_string(theMore.lengthSize) + "-byte lengths, the clips copied before it " +
                   std::to_string(ioSets.lengthSize);
        return false;
    }
    ParameterSets theMerged = ioSets;
    if (!MergeSets(theMerged.sps, theMore.sps, SpsIdOf, "SPS", outError) ||
        !MergeSets(theMerged.pps, theMore.pps, PpsIdOf, "PPS", outError))
        return false;
    ioSets = std::move(theMerged);
    return true;
}

// One above the largest id of any SPS or PPS, and 0 when there are none; for example, SPS 0 with
// PPS 0 and 1 gives 2. Unreadable sets count as -1 and add nothing, and gaps below the largest id
// are not used.
int FreeParameterSetId(const ParameterSets& theSets)
{
    int theFree = 0;
    for (const Nal& theSet : theSets.sps) theFree = std::max(theFree, SpsIdOf(theSet) + 1);
    for (const Nal& theSet : theSets.pps) theFree = std::max(theFree, PpsIdOf(theSet) + 1);
    return theFree;
}

} // namespace video::h264
