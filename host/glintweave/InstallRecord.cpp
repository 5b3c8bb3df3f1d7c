/*
 * Keeps the record of what an install wrote under a root folder: each file with the SHA-256 hex
 * checksum of its bytes, and each folder the install created. Read must come first, because it
 * sets the record's path and root, which Write, Stored and MakeFolders all use. Read adds entries
 * with the root put in front of each stored path, and Write saves them with the root taken off
 * again. When no file is left, Write deletes the record instead and drops the recorded folders
 * that are empty or already gone.
 */
#include "InstallRecord.h"

#include "PendingFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

extern "C" {
#include <libavutil/hash.h>
}

namespace fs = std::filesystem;

// Hashes the bytes with libavutil's SHA256 and returns the digest as hex text. Throws
// std::bad_alloc when the hash context cannot be made.
std::string ChecksumOf(const std::string& theBytes)
{
    AVHashContext* theHash = nullptr;
    if (av_hash_alloc(&theHash, "SHA256") < 0) throw std::bad_alloc();
    av_hash_init(theHash);
    av_hash_update(theHash, reinterpret_cast<const uint8_t*>(theBytes.data()), theBytes.size());
    // Holds the longest digest libavutil offers, in hex, plus the terminating NUL that
    // av_hash_final_hex writes.
    uint8_t theHex[2 * AV_HASH_MAX_SIZE + 1];
    av_hash_final_hex(theHash, theHex, sizeof theHex);
    av_hash_freep(&theHash);
    return reinterpret_cast<const char*>(theHex);
}

bool InstallRecord::Read(const std::string& thePath, const std::string& theRoot, std::string& outError)
{
    mPath = thePath;
    // Trailing slashes are trimmed because the root is joined straight to stored paths, which
    // begin with '/'. So "/stage/" and "/stage" give the same keys.
    mRoot = theRoot;
    while (!mRoot.empty() && mRoot.back() == '/') mRoot.pop_back();
    // Only a clean "does not exist" answer means an empty record. If the check itself fails,
    // opening the file decides instead.
    std::error_code theMissing;
    if (!fs::exists(thePath, theMissing) && !theMissing) return true;
    std::ifstream theStream(thePath);
    if (!theStream) {
        outError = "cannot read " + thePath;
        return false;
    }
    // Each line is "file CHECKSUM PATH" or "folder PATH". The path is the rest of the line, so it
    // may hold spaces. Any other kind, such as the '#' header, and any line lacking its path or
    // checksum is skipped. With root "/stage", "folder /usr/x" records "/stage/usr/x". Nothing is
    // cleared first.
    for (std::string theLine; std::getline(theStream, theLine);) {
        std::istringstream theWords(theLine);
        std::string theKind, theChecksum, thePathOf;
        theWords >> theKind;
        if (theKind == "file") theWords >> theChecksum;
        theWords >> std::ws;
        std::getline(theWords, thePathOf);
        if (thePathOf.empty() || (theKind == "file" && theChecksum.empty())) continue;
        if (theKind == "file") mFiles[mRoot + thePathOf] = theChecksum;
        else if (theKind == "folder") mFolders.insert(mRoot + thePathOf);
    }
    return true;
}

bool InstallRecord::Write(std::string& outError)
{
    // With no files left, the record is deleted rather than written empty, and an error deleting
    // it is ignored.
    if (mFiles.empty()) {
        // Folders that still hold something once no file of ours is left are someone else's now.
        std::error_code theError;
        fs::remove(mPath, theError);
        RemoveEmptyFolders();
        mFolders.clear();
        return true;
    }
    // Creating the record's own missing parent folders can add them to mFolders, so they appear in
    // the text written below.
    if (!MakeFolders(mPath, outError)) return false;
    std::string theText = "# What glintweave install wrote: uninstall removes these files while their bytes are "
                          "unchanged, then these folders while empty.\n";
    for (const auto& [thePath, theChecksum] : mFiles) theText += "file " + theChecksum + " " + Stored(thePath) + "\n";
    for (const std::string& theFolder : mFolders) theText += "folder " + Stored(theFolder) + "\n";
    return video::InstallFile(mPath, theText, 0644, outError);
}

std::string InstallRecord::Stored(const std::string& thePath) const
{
    // Only a path under mRoot + "/" loses the root, and it keeps its leading slash. With root
    // "/stage", "/stage/usr/bin/x" becomes "/usr/bin/x", while "/stagex/y" and "/stage" itself
    // stay as they are.
    return !mRoot.empty() && thePath.rfind(mRoot + "/", 0) == 0 ? thePath.substr(mRoot.size()) : thePath;
}

std::string InstallRecord::ChecksumOf(const std::string& thePath) const
{
    // Returns the recorded checksum of a full path, or an empty string when the path is not
    // recorded. Unlike the free ChecksumOf above, it hashes nothing.
    const auto theFound = mFiles.find(thePath);
    return theFound == mFiles.end() ? std::string() : theFound->second;
}

bool InstallRecord::MakeFolders(const std::string& thePath, std::string& outError)
{
    std::vector<fs::path> theMissing;
    std::error_code theError;
    // Walks up from thePath's folder, collecting folders that do not exist until it meets one that
    // does or the filesystem root, deepest first. For "/stage/etc/a/rec" with only "/stage"
    // present, it gathers "/stage/etc/a", then "/stage/etc". Creating the front one creates them
    // all.
    for (fs::path theFolder = fs::path(thePath).parent_path(); theFolder.has_relative_path() && !fs::exists(theFolder, theError);
         theFolder = theFolder.parent_path())
        theMissing.push_back(theFolder);
    if (theMissing.empty()) return true;
    fs::create_directories(theMissing.front(), theError);
    if (theError) {
        outError = theMissing.front().string() + ": " + theError.message();
        return false;
    }
    // The staging root itself is no folder of the package's.
    for (const fs::path& theFolder : theMissing)
        if (mRoot.empty() || Stored(theFolder.string()) != theFolder.string()) mFolders.insert(theFolder.string());
    return true;
}

void InstallRecord::RemoveEmptyFolders()
{
    // Works on a copy so that entries can be erased from mFolders during the loop.
    std::vector<std::string> theFolders(mFolders.begin(), mFolders.end());
    // Longest first: a folder's subfolders go before it.
    std::sort(theFolders.begin(), theFolders.end(),
              [](const std::string& theOne, const std::string& theOther) { return theOne.size() > theOther.size(); });
    for (const std::string& theFolder : theFolders) {
        std::error_code theError;
        // A folder already gone counts as removed. One that still holds something stays recorded,
        // and so does one whose check fails.
        const bool theGone = !fs::exists(theFolder, theError) && !theError;
        if (theGone || (fs::is_directory(theFolder, theError) && fs::is_empty(theFolder, theError) && fs::remove(theFolder, theError)))
            mFolders.erase(theFolder);
    }
}
