// glintweave: a stand-in for the video editor that drives the Glintweave transition plug-in.
#include "Commands.h"

#include "ToolboxDisplay.h"

#include <cstdio>
#include <exception>

namespace {

// Empty until a command name matches. Failures after that read "glintweave luma: ...", and earlier
// ones read "glintweave: ...".
std::string lgCommandName;

void ReportFailure(const std::string& theError)
{
    // Flushing stdout first keeps anything already printed ahead of the error line when both
    // streams share a terminal or file.
    std::fflush(stdout);
    // An empty message is reported as "failed".
    std::fprintf(stderr, "glintweave%s%s: %s\n", lgCommandName.empty() ? "" : " ", lgCommandName.c_str(),
                 theError.empty() ? "failed" : theError.c_str());
}

// The platform ends the process once this returns.
void DisplayLostHandler()
{
    ReportFailure("lost the display");
}

std::vector<Command> AllCommands()
{
    std::vector<Command> theCommands;
    // Which commands exist depends on the build: info always, the video commands with
    // GLINT_WITH_VIDEO, and both install variants with GLINT_WITH_MIXER. This order is also the
    // order in the usage text.
    theCommands.push_back(InfoCommand());
#ifdef GLINT_WITH_VIDEO
    theCommands.push_back(RenderCommand());
    theCommands.push_back(PlayCommand());
    theCommands.push_back(DemoCommand());
    theCommands.push_back(ConfigureCommand());
    theCommands.push_back(LumaCommand());
    theCommands.push_back(MatteCommand());
#endif
#ifdef GLINT_WITH_MIXER
    theCommands.push_back(InstallCommand(false));
    theCommands.push_back(InstallCommand(true));
#endif
    return theCommands;
}

enum ExitStatus { kDone = 0, kFailed = 1, kUsageError = 2 };

// Parses and runs one command; false with one line in outError and the status to end with.
bool RunCommand(const Command& theCommand, const Arguments& theArguments, ExitStatus& outStatus, std::string& outError)
{
    Arguments theOperands;
    // The status follows the stage: a usage error while parsing and checking, and a failure once
    // run begins.
    outStatus = kUsageError;
    switch (ParseCommandLine(theCommand, theArguments, theOperands, outError)) {
    // Help counts as success, so main exits with kDone.
    case ParseOutcome::kHelp: PrintCommandHelp(theCommand, stdout); return true;
    case ParseOutcome::kUsageError: return false;
    case ParseOutcome::kParsed: break;
    }
    if (theCommand.check && !theCommand.check(theOperands, outError)) return false;
    outStatus = kFailed;
    return theCommand.run(theOperands, outError);
}

} // namespace

// Every way out but success and help comes here: one line, prefixed with the command.
int main(int argc, char** argv)
{
    std::string theError;
    // An exception thrown before a command is chosen still ends with status 1.
    ExitStatus theStatus = kFailed;
    GlintSetDisplayLostProc(DisplayLostHandler);
    try {
        const std::vector<Command> theCommands = AllCommands();
        const std::string theFirst = argc > 1 ? argv[1] : "";
        if (theFirst == "--help" || theFirst == "-h") {
            PrintProgramUsage(theCommands, stdout);
            return kDone;
        }
        // From here on, a missing or unknown command is a usage error with status 2.
        theStatus = kUsageError;
        if (argc < 2) {
            PrintProgramUsage(theCommands, stderr);
            return kUsageError;
        }
        // Set in advance and cleared on a match, so this message is reported when no name matches.
        theError = "unknown command '" + theFirst + "' (see glintweave --help)";
        for (const Command& theCommand : theCommands) {
            if (theFirst != theCommand.name) continue;
            lgCommandName = theCommand.name;
            theError.clear();
            if (RunCommand(theCommand, Arguments(argv + 2, argv + argc), theStatus, theError)) return kDone;
            // On failure, theError holds RunCommand's line and theStatus holds the status it
            // chose.
            break;
        }
    } catch (const std::exception& theException) {
        theError = theException.what();
        theStatus = kFailed;
    } catch (...) {
        theError = "an unexpected failure";
        theStatus = kFailed;
    }
    ReportFailure(theError);
    return theStatus;
}
