/*
 * Loads a plug-in bundle folder. It registers the bundle, reads Contents/Info.json for the
 * executable's name, opens the matching .rsrc resource file, loads the library from Contents/Linux
 * and looks up its exported main, in that order. Each failing step sets outError and returns null,
 * and destroying the partly built PluginBundle undoes whichever of the resource file and bundle
 * steps it recorded. DefaultBundlePath picks the bundle by the environment override first, then a
 * folder beside the program or one level up, then the install prefix.
 */
#include "PluginBundle.h"

#include "Files.h"
#include "ProgramPlace.h"
#include "Resources.h"

#include <dlfcn.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string ExecutableName(const fs::path& theBundle)
{
    std::ifstream theFile(theBundle / "Contents" / "Info.json");
    // Parsing with exceptions off turns a missing or malformed file into a discarded value, which
    // fails the object test and yields an empty name.
    nlohmann::json theInfo = nlohmann::json::parse(theFile, nullptr, false);
    if (!theInfo.is_object() || !theInfo.contains("CFBundleExecutable") || !theInfo["CFBundleExecutable"].is_string())
        return "";
    return theInfo["CFBundleExecutable"].get<std::string>();
}

} // namespace

std::unique_ptr<PluginBundle> PluginBundle::Load(const std::string& thePath, std::string& outError)
{
    // Built with new because the constructor is private and std::make_unique cannot reach it.
    std::unique_ptr<PluginBundle> theBundle(new PluginBundle);
    theBundle->mPath = thePath;
    const fs::path theFolder(thePath);
    std::error_code theProblem;
    // The error_code overload reports problems instead of throwing; a missing path only returns
    // false.
    if (!fs::is_directory(theFolder, theProblem)) {
        outError = "no plug-in bundle at " + thePath + (theProblem ? ": " + theProblem.message() : "");
        return nullptr;
    }
    if (GlintRegisterBundle(thePath.c_str(), &theBundle->mBundle) != noErr) {
        outError = "the bundle " + thePath + " has no usable Contents/Info.json";
        return nullptr;
    }
    // Balanced by the CFRelease in the destructor.
    CFRetain(theBundle->mBundle);

    const std::string theExecutable = ExecutableName(theFolder);
    const fs::path theLibrary = theFolder / "Contents" / "Linux" / theExecutable;
    if (theExecutable.empty() || !fs::is_regular_file(theLibrary, theProblem)) {
        outError = "the bundle " + thePath + " names no plug-in library";
        return nullptr;
    }
    // The plug-in's own strings come from the bundle's resource file, kept open in the chain.
    const fs::path theResources = theFolder / "Contents" / "Resources" / (fs::path(theExecutable).stem().string() + ".rsrc");
    FSSpec theSpec;
    if (FSPathMakeFSSpec(theResources.c_str(), &theSpec) == noErr) {
        theBundle->mResourceFile = FSpOpenResFile(&theSpec, fsRdPerm);
    }
    // The file stays -1 when the spec could not be made as well as when the open failed, so one
    // test covers both.
    if (theBundle->mResourceFile < 0) {
        outError = "cannot open the bundle's resource file " + theResources.string();
        return nullptr;
    }

    // RTLD_NOW resolves every symbol now, so a missing one fails here and not in the middle of a
    // render. RTLD_LOCAL keeps the plug-in's symbols out of later global lookups.
    theBundle->mLibrary = dlopen(theLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!theBundle->mLibrary) {
        outError = std::string("cannot load the plug-in: ") + dlerror();
        return nullptr;
    }
    theBundle->mMain = reinterpret_cast<HYPluginMainProc>(dlsym(theBundle->mLibrary, "main"));
    if (!theBundle->mMain) {
        outError = "the plug-in library exports no main";
        return nullptr;
    }
    return theBundle;
}

PluginBundle::~PluginBundle()
{
    // The library stays loaded: the plug-in keeps process-wide state until the process ends.
    if (mResourceFile >= 0) CloseResFile(mResourceFile);
    if (mBundle) CFRelease(mBundle);
}

std::string DefaultBundlePath()
{
    // The override is returned even if no folder exists there; Load then reports the problem.
    if (const char* theOverride = std::getenv("GLINTWEAVE_BUNDLE")) return theOverride;
    const fs::path theFolder = ProgramFolder();
    std::error_code theUnreadable;
    // The program's own folder is tried before its parent, so a build's bundle wins over the one
    // in the folder above.
    for (const fs::path& theCandidate : {theFolder / "Glintweave.bundle", theFolder.parent_path() / "Glintweave.bundle"})
        if (fs::is_directory(theCandidate, theUnreadable)) return theCandidate.string();
    const fs::path thePrefix = InstalledPrefix();
    // With no install found, the answer falls back to the program's own folder, so Load's error
    // names that place.
    return (thePrefix.empty() ? theFolder / "Glintweave.bundle" : InstalledBundle(thePrefix)).string();
}
