// What a render works out before it writes a frame: the movie's settings, every clip's length
// in the movie's frames, the transition's length and place, and that each clip is long enough.
//
// The movie takes the frame rate, size and colour tags of its first moving clip (a still
// picture has no rate); every other clip is conformed to that rate and fitted into that size.
// Where every moving clip is turned alike by its display matrix, a movie file that carries one
// keeps their pictures as stored, with their matrix: the size is then the stored pictures', a
// size the job gives is the shown one, and stills are turned to show upright by that matrix.
// A movie of stills only runs at 25 frames a second at the first still's size, fitted within
// 1920x1080 when larger, in even numbers. A size the job gives overrides; a proxy halves it.
#pragma once

#include "ColourConverter.h"
#include "MovieWriter.h"
#include "RenderMovie.h"

#include <functional>
#include <string>
#include <vector>

// Frames [first, end) of a clip, numbered at the movie's rate.
struct FrameStretch {
    SInt32 first = 0;
    SInt32 end = 0;
    SInt32 Count() const { return end - first; }
};

struct RenderPlan {
    video::MovieSettings settings;
    SInt32 stillFrames = 0;       // how long a still lasts
    std::vector<SInt32> lengths;  // of each clip, in the movie's frames (a still's is stillFrames)
    std::vector<bool> stills;
    std::vector<video::ClipInfo> infos; // of each clip, conformed to the movie's rate
    // Of each clip, what the movie takes of it: from the first frame shown at or after its
    // --in to the last before its --out; the whole clip when it has neither.
    std::vector<FrameStretch> trims;
    size_t firstMoving = 0;       // the clip whose rate the movie takes; none: clips.size()
    SInt32 transitionFrames = 0;
    // The part of the first clip that takes part, its trim narrowed by --at: frames
    // [firstOfA, endOfA).
    SInt32 firstOfA = 0;
    SInt32 endOfA = 0;
    SInt32 totalFrames = 0;       // the movie's, with Out's end state
    // What the output's name asks for, chosen once; null for no output (play).
    const video::OutputFormat* format = nullptr;
    // Transition frames are made of the clips' own samples (see DeepTransition), not converted
    // from the plug-in's 8-bit pictures: a movie of more than 8 bits from such clips.
    bool deepTransitions = false;
    int composeFormat = -1; // the format they are made in: the movie's, or for RGB its model clip's
    // The colours pictures are shown in (the movie's; a player's: SDR BT.709) and the format
    // they are converted to, and for each clip the conversion the colour library makes ("HLG
    // BT.2020 to SDR BT.709, tone mapped"), empty for none.
    video::PictureColours shownColours;
    int shownFormat = -1;
    std::vector<std::string> colourConversions;
    // How the movie shows clips that their files say to turn, for people: kept as stored and
    // turned by the movie's display matrix (settings.quarterTurns), or turned upright and why;
    // empty when no moving clip is turned.
    std::string orientation;
    // Why moving clips are turned upright though they are turned alike ("as .mkv carries no
    // display matrix"), or turned otherwise; empty when they are not, or the movie keeps their turn.
    std::string whyUpright;
};

// Opens each clip once, in turn, and closes it again. False with one line: a clip that cannot
// be read, a still given --in or --out, an --in at or past a clip's last frame, a clip too
// short for the transitions at its ends (naming it, with the frames it has and needs), --at
// where there is not one transition.
// theStopped, when set, is asked before each clip: true ends the plan with "stopped".
bool PlanRender(HYPluginMainProc theMain, const RenderJob& theJob, RenderPlan& outPlan, std::string& outError,
                const std::function<bool()>& theStopped = {});

// theSeconds in frames of theRate, rounded to the nearest.
SInt32 SecondsToFrames(double theSeconds, video::FrameRate theRate);
