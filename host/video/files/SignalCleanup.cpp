/*
 * Keeps a table of paths to remove when SIGINT, SIGTERM or SIGHUP ends the program, and decides
 * when such a signal may end it. Remember claims a slot with a compare-exchange and marks it in
 * use only once the path is copied, so a handler reads only whole paths. Where a signal had its
 * default action, EndingSignalHandler ends the program at once. Where a library already had a
 * handler, NotingSignalHandler records the signal and passes it on. While a SignalHold lives, a
 * signal is parked in lgWaitingSignal, and the last hold's destructor acts on it.
 */
#include "SignalCleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <sched.h>
#include <unistd.h>

namespace video {

namespace {

// At most this many paths are registered at once; Remember fails once all are taken.
constexpr int cSlots = 16;
// Includes the terminator, so Remember rejects paths of 4096 characters or more.
constexpr size_t cLongestPath = 4096;
constexpr int cSignals[] = {SIGINT, SIGTERM, SIGHUP};

// kFilling hides a slot whose path is still being copied, since EndBySignal only removes slots in
// kInUse.
enum SlotState { kFree, kFilling, kInUse };

struct Slot {
    std::atomic<int> state{kFree};
    char path[cLongestPath];
};

Slot lgSlots[cSlots];
// The count of live SignalHold objects.
std::atomic<int> lgHolds{0};
// Set while a handler decides or removes paths, so that a new SignalHold waits for it.
std::atomic<bool> lgDying{false};
std::atomic<int> lgWaitingSignal{0};
std::atomic<int> lgNotedSignal{0};
// The handlers of the libraries that had a signal before us, by its place in cSignals.
struct sigaction lgLibraryActions[std::size(cSignals)];

// Only calls that are safe in a signal handler from here on.
void EmptyFolder(int theFolder)
{
    // Aligned so that the dirent64 records read into it can be accessed in place.
    alignas(8) char theBuffer[4096];
    // Removing entries while reading them may skip some: read again until a pass removes none.
    for (bool theRemoved = true; theRemoved;) {
        theRemoved = false;
        // Each pass reads from the start again; if the rewind fails, what remains stays and rmdir
        // then fails.
        if (lseek(theFolder, 0, SEEK_SET) < 0) return;
        for (;;) {
            ssize_t theCount = getdents64(theFolder, theBuffer, sizeof theBuffer);
            if (theCount <= 0) break;
            for (ssize_t theOffset = 0; theOffset < theCount;) {
                const dirent64* theEntry = reinterpret_cast<const dirent64*>(theBuffer + theOffset);
                theOffset += theEntry->d_reclen;
                const char* theName = theEntry->d_name;
                if (theName[0] == '.' && (theName[1] == '\0' || (theName[1] == '.' && theName[2] == '\0'))) continue;
                // Flags 0 removes only non-folders, so a subfolder is never counted as removed,
                // and the passes end once only such entries remain.
                if (unlinkat(theFolder, theName, 0) == 0) theRemoved = true;
            }
        }
    }
}

void RemovePath(const char* thePath)
{
    // Unlinking a folder fails with EISDIR or EPERM; any other error means there is nothing to
    // remove.
    if (unlink(thePath) == 0 || (errno != EISDIR && errno != EPERM)) return;
    // O_NOFOLLOW keeps a symbolic link at the path from leading the emptying into another folder.
    int theFolder = open(thePath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (theFolder < 0) return;
    EmptyFolder(theFolder);
    close(theFolder);
    rmdir(thePath);
}

[[noreturn]] void EndBySignal(int theSignal)
{
    lgDying.store(true);
    for (Slot& theSlot : lgSlots) {
        if (theSlot.state.load() == kInUse) RemovePath(theSlot.path);
    }
    // The default action is restored and the signal unblocked, because it is blocked inside its
    // handler. The raise then kills the process with that signal. _exit is reached only if the
    // raise returns, with 130 for SIGINT (2).
    signal(theSignal, SIG_DFL);
    sigset_t theSet;
    sigemptyset(&theSet);
    sigaddset(&theSet, theSignal);
    pthread_sigmask(SIG_UNBLOCK, &theSet, nullptr);
    raise(theSignal);
    _exit(128 + theSignal);
}

void EndingSignalHandler(int theSignal)
{
    // Set before lgHolds is read, while SignalHold increments lgHolds before reading lgDying. So
    // either the handler sees the hold, or the new hold waits here.
    lgDying.store(true);
    if (lgHolds.load() > 0) {
        lgWaitingSignal.store(theSignal);
        lgDying.store(false);
        return;
    }
    EndBySignal(theSignal);
}

void NotingSignalHandler(int theSignal, siginfo_t* theInfo, void* theContext)
{
    // Recorded first, so that the program can later end by it through EndByNotedSignal.
    lgNotedSignal.store(theSignal);
    for (size_t i = 0; i < std::size(cSignals); ++i) {
        if (cSignals[i] != theSignal) continue;
        const struct sigaction& theLibrary = lgLibraryActions[i];
        if (theLibrary.sa_flags & SA_SIGINFO) theLibrary.sa_sigaction(theSignal, theInfo, theContext);
        else if (theLibrary.sa_handler != SIG_DFL && theLibrary.sa_handler != SIG_IGN) theLibrary.sa_handler(theSignal);
    }
}

} // namespace

void RemovePendingOutputsOnSignals()
{
    for (size_t i = 0; i < std::size(cSignals); ++i) {
        const int theSignal = cSignals[i];
        struct sigaction theOld;
        // A signal the program was started to ignore (nohup) stays ignored, and one a library
        // already turns into an event of its own (SDL's quit) still goes to it.
        if (sigaction(theSignal, nullptr, &theOld) != 0 || theOld.sa_handler == SIG_IGN) continue;
        // Skipping our own handler makes a second call harmless; otherwise the wrapper would be
        // saved as the library action and would forward to itself.
        const bool theOurs = (theOld.sa_flags & SA_SIGINFO) ? theOld.sa_sigaction == NotingSignalHandler
                                                             : theOld.sa_handler == EndingSignalHandler;
        if (theOurs) continue;
        struct sigaction theAction;
        std::memset(&theAction, 0, sizeof theAction);
        if (theOld.sa_handler == SIG_DFL) {
            theAction.sa_handler = EndingSignalHandler;
        } else {
            lgLibraryActions[i] = theOld;
            theAction.sa_sigaction = NotingSignalHandler;
            theAction.sa_flags = SA_SIGINFO;
        }
        // SA_RESTART lets system calls interrupted by a signal that is passed on resume instead of
        // failing with EINTR.
        theAction.sa_flags |= SA_RESTART;
        sigemptyset(&theAction.sa_mask);
        // While any of the three handlers runs, the other two signals are blocked, so no second
        // handler runs nested inside it.
        for (int theOther : cSignals) sigaddset(&theAction.sa_mask, theOther);
        sigaction(theSignal, &theAction, nullptr);
    }
}

int NotedSignal()
{
    return lgNotedSignal.load();
}

void EndByNotedSignal()
{
    if (const int theSignal = lgNotedSignal.load()) EndBySignal(theSignal);
}

bool SignalCleanup::Remember(const std::string& thePath)
{
    // Releases any earlier slot, so one object never holds two.
    Forget();
    if (thePath.size() >= cLongestPath) return false;
    for (int i = 0; i < cSlots; ++i) {
        int theFree = kFree;
        if (!lgSlots[i].state.compare_exchange_strong(theFree, kFilling)) continue;
        std::memcpy(lgSlots[i].path, thePath.c_str(), thePath.size() + 1);
        lgSlots[i].state.store(kInUse);
        mSlot = i;
        return true;
    }
    return false;
}

void SignalCleanup::Forget()
{
    if (mSlot < 0) return;
    // From here on, a handler no longer removes the path.
    lgSlots[mSlot].state.store(kFree);
    mSlot = -1;
}

SignalHold::SignalHold()
{
    ++lgHolds;
    // A handler on another thread that saw no hold is removing the pending outputs: wait for
    // the end rather than move them meanwhile.
    while (lgDying.load()) sched_yield();
}

bool SignalHold::SignalWaiting()
{
    return lgWaitingSignal.load() != 0;
}

SignalHold::~SignalHold()
{
    // Only the last hold to end acts on a waiting signal; exchange clears it, so no later hold
    // sees it again.
    if (--lgHolds > 0) return;
    const int theSignal = lgWaitingSignal.exchange(0);
    if (theSignal && mCompleted) lgNotedSignal.store(theSignal);
    else if (theSignal) EndBySignal(theSignal);
}

} // namespace video
