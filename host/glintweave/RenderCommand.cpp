/*
 * Renders a movie from the clips named on the command line, or only prints its plan. RenderCommand
 * builds the command around one RenderRequest that AddRenderOptions fills as options are read. The
 * check callback then validates the whole line, and the run callback hands the request to Render.
 * Render checks the output, sets up removal of unfinished settings on signals and prepares the
 * settings folder. It then applies this render's setting changes, loads the bundle and drives
 * RenderMovie behind a progress bar, printing statistics afterwards when asked.
 */
#include "Commands.h"

#include "MoviePlan.h"
#include "PluginBundle.h"
#include "ProgressBar.h"
#include "SettingsFolder.h"
#include "RenderArguments.h"
#include "UnfinishedSettings.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

// Sums user and system time of the whole process, every thread included. Seconds and microseconds
// are added separately, so 1 s 600000 µs plus 0 s 500000 µs gives 1 + 1.1 = 2.1 s.
double ProcessorSeconds()
{
    rusage theUsage{};
    getrusage(RUSAGE_SELF, &theUsage);
    return double(theUsage.ru_utime.tv_sec + theUsage.ru_stime.tv_sec) +
           double(theUsage.ru_utime.tv_usec + theUsage.ru_stime.tv_usec) * 1e-6;
}

// The plug-in's share is of the processor time of every thread: wall time would count the
// moments the plug-in's thread waited for the encoder's to leave it a core.
void PrintStatistics(const RenderStatistics& theStatistics, std::chrono::steady_clock::time_point theStart)
{
    const double theWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - theStart).count();
    const double theProcessor = ProcessorSeconds();
    // With no processor time measured, the share prints as 0 rather than dividing by zero.
    std::fprintf(stderr, "render: %d frames in %.2f s, %.2f s of processor time; the plug-in's own %.3f s (%.1f %%)\n",
                 int(theStatistics.frames), theWall, theProcessor, theStatistics.pluginSeconds,
                 theProcessor > 0.0 ? 100.0 * theStatistics.pluginSeconds / theProcessor : 0.0);
    std::fprintf(stderr, "render: frames copied %d, passed on as decoded %d, drawn %d, through the plug-in %d\n",
                 int(theStatistics.copied), int(theStatistics.passedDecoded), int(theStatistics.passedDrawn),
                 int(theStatistics.rendered));
}

// Prints the movie's plan; --fill and --region change no segment, so no settings of this
// render's own are made, and no movie is written.
bool PrintPlan(const RenderRequest& theRequest, std::string& outError)
{
    std::unique_ptr<PluginBundle> theBundle = LoadBundle(theRequest.bundlePath, outError);
    MoviePlan thePlan;
    if (!theBundle || !PlanMovie(theBundle->Main(), theRequest.job, thePlan, outError)) return false;
    std::fputs(DescribeMoviePlan(theRequest.job, thePlan).c_str(), stdout);
    return true;
}

// Renders theRequest's movie; theStart is when the program started, for --stats.
bool Render(const RenderRequest& theRequest, std::chrono::steady_clock::time_point theStart, std::string& outError)
{
    if (!CheckOutput(theRequest.job, outError)) return false;
    RemoveUnfinishedSettingsOnSignals();
    PrepareSettingsFolder();
    // The plan path returns after CheckOutput and the signal and folder setup, but before any
    // settings are applied or anything is rendered.
    if (theRequest.plan) return PrintPlan(theRequest, outError);
    OneRenderSettings theSettings;
    // Settings are applied only when some change was given, and a failure stops the render before
    // the bundle is loaded.
    if (theRequest.changes.Any() && !theSettings.Apply(theRequest.changes, outError)) return false;
    std::unique_ptr<PluginBundle> theBundle = LoadBundle(theRequest.bundlePath, outError);
    if (!theBundle) return false;
    RenderObserver theObserver;
    RenderStatistics theStatistics;
    bool theFinished = false;
    {
        // The bar lives only in this block, and the progress callback holds it by reference, so
        // the callback may only be invoked while RenderMovie runs. The bar is gone before
        // statistics or the output name are printed.
        ProgressBar theBar("rendering");
        theObserver.progress = [&](SInt32 theDone, SInt32 theTotal) { theBar.Update(theDone, theTotal); };
        theFinished = RenderMovie(theBundle->Main(), theRequest.job, theObserver, outError, &theStatistics);
    }
    if (!theFinished) return false;
    if (theRequest.stats) PrintStatistics(theStatistics, theStart);
    // The output's first file name is the one line printed on stdout; statistics go to stderr.
    std::printf("%s\n", video::FirstFileOf(theRequest.job.output).c_str());
    return true;
}

} // namespace

Command RenderCommand()
{
    const auto theStart = std::chrono::steady_clock::now();
    // Both callbacks share one request, which lives as long as the command; AddRenderOptions needs
    // this because its options store into the request.
    const auto theRequest = std::make_shared<RenderRequest>();
    Command theCommand{"render", "a movie with a transition from your clips", "CLIP [CLIP...]"};
    theCommand.description =
        "Renders a finished movie: for cross, clip A, the transition into clip B and the rest of B\n"
        "(with more clips, a transition at every cut); for out, the clips ending in the transition;\n"
        "for in, the clips starting with it. A clip may be a still picture. The transition's\n"
        "length comes from the plug-in at the chosen speed; the sound fades at the plug-in's levels.\n"
        "A slideshow: render --transition cross --duration 1 a.jpg b.jpg c.png -o show.mp4\n"
        "Trimmed clips (a.mp4 from 5 s to 12.5 s, b.mp4 from 2 s on):\n"
        "  render --in 5 --out 12.5 a.mp4 --in 2 b.mp4 -o movie.mp4";
    AddRenderOptions(theCommand, true, *theRequest);
    theCommand.check = [theRequest](const Arguments& theClips, std::string& outError) {
        return CheckRenderArguments(theClips, *theRequest, outError);
    };
    theCommand.run = [theRequest, theStart](const Arguments&, std::string& outError) {
        return Render(*theRequest, theStart, outError);
    };
    return theCommand;
}
