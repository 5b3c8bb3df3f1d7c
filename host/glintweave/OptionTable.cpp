/*
 * Parses a command's arguments against its Option table, and prints help made from the same table.
 * ParseCommandLine reads the arguments once, left to right. It hands each option's value to that
 * option's take function and each operand to the command's takeOperand, in place, so each step
 * sees the options read before it. Only the first fault is kept, and required options are checked
 * only at the end. Help lines up each option's text at one fixed column.
 */
#include "OptionTable.h"

#include <algorithm>

namespace {

// The column where option help starts. A longer name gets a line of its own.
constexpr size_t cHelpColumn = 29;

bool IsHelp(const std::string& theArgument)
{
    return theArgument == "--help" || theArgument == "-h";
}

const Option* FindOption(const Command& theCommand, const std::string& theName)
{
    // Names match only in full, so "--size=WxH" is no option.
    for (const Option& theOption : theCommand.options)
        if (theName == theOption.name) return &theOption;
    return nullptr;
}

// A value that is itself an option was most likely meant as one: the value before it is missing.
bool IsOptionName(const Command& theCommand, const std::string& theArgument)
{
    return IsHelp(theArgument) || theArgument == "--" || FindOption(theCommand, theArgument);
}

std::string Named(const Option& theOption)
{
    // Gives "--size WxH" for an option with a value and "-y" for a flag.
    return theOption.argument ? std::string(theOption.name) + " " + theOption.argument : theOption.name;
}

std::string SeeHelp(const Command& theCommand)
{
    return " (see glintweave " + std::string(theCommand.name) + " --help)";
}

void PrintOptionLine(const std::string& theNamed, const std::string& theHelp, FILE* theStream)
{
    const int theIndent = int(cHelpColumn);
    // A name of 27 characters or more would leave no space before column 29, so its help starts on
    // the next line. Shorter names are padded to 27 after the two-space indent.
    if (theNamed.size() + 3 > cHelpColumn) std::fprintf(theStream, "  %s\n%*s", theNamed.c_str(), theIndent, "");
    else std::fprintf(theStream, "  %-*s", theIndent - 2, theNamed.c_str());
    size_t theStart = 0;
    // Each newline in the help starts a new line indented to the same column.
    for (size_t theEnd; (theEnd = theHelp.find('\n', theStart)) != std::string::npos; theStart = theEnd + 1)
        std::fprintf(theStream, "%.*s\n%*s", int(theEnd - theStart), theHelp.c_str() + theStart, theIndent, "");
    std::fprintf(theStream, "%s\n", theHelp.c_str() + theStart);
}

std::string Synopsis(const Command& theCommand)
{
    std::string theLine = std::string("glintweave ") + theCommand.name;
    // Required options always appear in the synopsis. Optional ones appear, each in brackets, only
    // while there are at most three; otherwise they show as one " [options]".
    const auto theOptional = std::count_if(theCommand.options.begin(), theCommand.options.end(),
                                           [](const Option& theOption) { return !theOption.required; });
    for (const Option& theOption : theCommand.options) {
        if (theOption.required) theLine.append(" ").append(Named(theOption));
        else if (theOptional <= 3) theLine.append(" [").append(Named(theOption)).append("]");
    }
    if (theOptional > 3) theLine += " [options]";
    if (*theCommand.operands) theLine += std::string(" ") + theCommand.operands;
    return theLine;
}

} // namespace

Option FlagOption(const char* theName, const char* theHelp, bool& outFlag)
{
    // The assignment yields true, so a flag never refuses. outFlag must outlive the option.
    return Option{theName, nullptr, theHelp, [&outFlag](const std::string&, std::string&) { return outFlag = true; }};
}

Option TextOption(const char* theName, const char* theArgument, const char* theHelp, std::string& outText)
{
    return Option{theName, theArgument, theHelp, [&outText](const std::string& theValue, std::string&) {
                      outText = theValue;
                      return true;
                  }};
}

ParseOutcome ParseCommandLine(const Command& theCommand, const Arguments& theArguments, Arguments& outOperands,
                              std::string& outError)
{
    outOperands.clear();
    outError.clear();
    // The first fault is the one reported, but the rest is still read for --help.
    const auto Refuse = [&outError](const std::string& theFault) {
        if (outError.empty()) outError = theFault;
    };
    std::vector<int> theSeen(theCommand.options.size(), 0);
    bool theOptionsEnded = false;
    for (size_t i = 0; i < theArguments.size(); ++i) {
        const std::string& theArgument = theArguments[i];
        // After "--", any argument is an operand. Before it, a one-character argument such as "-",
        // or one not starting with '-', is an operand too.
        if (theOptionsEnded || theArgument.size() < 2 || theArgument[0] != '-') {
            // A command that takes no operands still stores this one; the fault is already
            // recorded.
            if (!*theCommand.operands) Refuse("unexpected argument '" + theArgument + "'" + SeeHelp(theCommand));
            std::string theFault;
            if (theCommand.takeOperand && !theCommand.takeOperand(theArgument, theFault)) Refuse(theFault);
            outOperands.push_back(theArgument);
            continue;
        }
        if (theArgument == "--") {
            theOptionsEnded = true;
            continue;
        }
        // An earlier fault may already sit in outError, but kHelp is what the caller gets.
        if (IsHelp(theArgument)) return ParseOutcome::kHelp;
        const Option* theOption = FindOption(theCommand, theArgument);
        if (!theOption) {
            Refuse("unknown option '" + theArgument + "'" + SeeHelp(theCommand));
            continue;
        }
        std::string theValue;
        if (theOption->argument) {
            if (i + 1 == theArguments.size()) {
                Refuse(theArgument + " needs a value (" + Named(*theOption) + ")");
                continue;
            }
            // The value is the next argument as it stands, even when it starts with '-' as "-1"
            // does, unless it names one of the command's options.
            theValue = theArguments[++i];
            if (IsOptionName(theCommand, theValue)) {
                Refuse(theArgument + " needs a value (" + Named(*theOption) + "), not the option '" + theValue + "'");
                continue;
            }
        }
        // The option's index is its offset in the options vector. The count rises before take
        // runs, so a second use is refused even when the first value was refused too.
        if (++theSeen[size_t(theOption - theCommand.options.data())] > 1 && !theOption->repeatable) {
            Refuse(theArgument + " is given more than once");
            continue;
        }
        std::string theWhat;
        if (!theOption->take(theValue, theWhat))
            Refuse(theArgument + " " + theWhat + (theOption->argument ? ", not '" + theValue + "'" : ""));
    }
    // Missing required options are reported only when nothing else went wrong, and then only the
    // first one.
    for (size_t i = 0; i < theSeen.size() && outError.empty(); ++i) {
        if (theCommand.options[i].required && !theSeen[i])
            Refuse(Named(theCommand.options[i]) + " is missing" + SeeHelp(theCommand));
    }
    return outError.empty() ? ParseOutcome::kParsed : ParseOutcome::kUsageError;
}

void PrintCommandHelp(const Command& theCommand, FILE* theStream)
{
    std::fprintf(theStream, "usage: %s\n\n%s\n\noptions:\n", Synopsis(theCommand).c_str(), theCommand.description);
    for (const Option& theOption : theCommand.options) PrintOptionLine(Named(theOption), theOption.help, theStream);
    PrintOptionLine("-h, --help", "this help", theStream);
    // The "--" line appears only for commands that take operands.
    if (*theCommand.operands)
        PrintOptionLine("--", "the end of the options: what follows is a file, even when it\nstarts with '-'",
                        theStream);
}

void PrintProgramUsage(const std::vector<Command>& theCommands, FILE* theStream)
{
    std::fputs("usage: glintweave <command> [options]\n\ncommands:\n", theStream);
    // Command names are padded to 11 characters so that the summaries line up.
    for (const Command& theCommand : theCommands) std::fprintf(theStream, "  %-11s%s\n", theCommand.name, theCommand.summary);
    std::fputs("\nRun 'glintweave <command> --help' for a command's options.\n", theStream);
}
