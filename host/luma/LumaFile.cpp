/*
 * Writes a wipe's luma map as a binary greymap: a text header holding the mark, the wipe's kind,
 * its frame count, its size and the top level 65535, then every row of levels as two bytes per
 * level, high byte first. MakeLumaFile builds the header and turns each row from MakeLumaMap into
 * bytes, handing every chunk to a caller-supplied writer. WriteLumaFile points that writer at a
 * staged PendingFile through WriteAll, and commits the file only after the header and all rows
 * have been written.
 */
#include "LumaFile.h"

#include "PendingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Loops because write may take fewer bytes than asked. EINTR retries, and any other error or a
// zero-byte write returns false, leaving errno for the caller to read.
bool WriteAll(int theDescriptor, const char* theBytes, size_t theSize)
{
    while (theSize > 0) {
        const ssize_t theWritten = write(theDescriptor, theBytes, theSize);
        if (theWritten < 0 && errno == EINTR) continue;
        if (theWritten <= 0) return false;
        theBytes += theWritten;
        theSize -= size_t(theWritten);
    }
    return true;
}

} // namespace

bool MakeLumaFile(const LumaRequest& theRequest, const std::function<bool(const char*, size_t)>& theWrite)
{
    // maxval is not used for scaling: the levels span 0 to 65535 whatever it says.
    const char* const theNames[] = {"", "out", "in", "cross"};
    char theHeader[128];
    const int theLength =
        std::snprintf(theHeader, sizeof theHeader, "%s%s, %d frames\n%d %d\n65535\n", cLumaFileMark,
                      theNames[theRequest.which >= 1 && theRequest.which <= 3 ? theRequest.which : 0],
                      int(theRequest.frames), int(theRequest.width), int(theRequest.height));
    if (!theWrite(theHeader, size_t(theLength))) return false;
    // One row buffer, reused for every row, with two bytes per column.
    std::vector<char> theBytes(2 * size_t(theRequest.width));
    // MakeLumaMap hands over one row of levels per call, and the lambda's answer goes back to it,
    // so a failed write makes the whole map fail.
    return MakeLumaMap(theRequest, [&](const UInt16* theLevels) {
        for (SInt32 c = 0; c < theRequest.width; ++c) {
            // Big-endian: a level of 0x1234 becomes the bytes 0x12 then 0x34.
            theBytes[2 * c] = char(theLevels[c] >> 8);
            theBytes[2 * c + 1] = char(theLevels[c] & 0xFF);
        }
        return theWrite(theBytes.data(), theBytes.size());
    });
}

bool WriteLumaFile(const LumaRequest& theRequest, const std::string& thePath, std::string& outError)
{
    video::PendingFile theFile;
    if (!theFile.Create(thePath, outError)) return false;
    // Stays zero unless a write failed, so a failure with no errno came from MakeLumaMap and is
    // reported as out of memory.
    int theProblem = 0;
    const bool theWritten = MakeLumaFile(theRequest, [&](const char* theBytes, size_t theSize) {
        if (WriteAll(theFile.Descriptor(), theBytes, theSize)) return true;
        // errno is read at once, before anything else can overwrite it.
        theProblem = errno;
        return false;
    });
    if (!theWritten) {
        outError = theProblem ? video::DescribeWriteFailure(thePath, theProblem) : "cannot write " + thePath + ": out of memory";
        return false;
    }
    // Only now does the staged file take its final name; any earlier return leaves the PendingFile
    // uncommitted.
    return theFile.Commit(outError);
}
