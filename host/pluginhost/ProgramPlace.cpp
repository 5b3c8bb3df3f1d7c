/*
 * Finds where the running program lives, and from that the install prefix used to locate the
 * plug-in bundle. InstalledPrefix climbs up from ProgramFolder by as many folders as
 * GLINT_INSTALL_BINDIR has parts, and keeps the result only if a bundle sits there.
 */
#include "ProgramPlace.h"

#include <iterator>

namespace fs = std::filesystem;

fs::path ProgramFolder()
{
    std::error_code theError;
    const fs::path theExecutable = fs::read_symlink("/proc/self/exe", theError);
    // Falls back to the working folder when the link cannot be read.
    return theError ? fs::current_path(theError) : theExecutable.parent_path();
}

// GLINT_INSTALL_BINDIR and GLINT_INSTALL_BUNDLEDIR are the build's install folders below the prefix.
fs::path InstalledBundle(const fs::path& thePrefix)
{
    return thePrefix / GLINT_INSTALL_BUNDLEDIR / "Glintweave.bundle";
}

fs::path InstalledPrefix()
{
    const fs::path theBinaries(GLINT_INSTALL_BINDIR);
    fs::path thePrefix = ProgramFolder();
    // With a bindir of bin, a program in /usr/local/bin climbs one level, giving /usr/local.
    for (auto theLevels = std::distance(theBinaries.begin(), theBinaries.end()); theLevels > 0; --theLevels)
        thePrefix = thePrefix.parent_path();
    std::error_code theUnreadable;
    return fs::is_directory(InstalledBundle(thePrefix), theUnreadable) ? thePrefix : fs::path();
}
