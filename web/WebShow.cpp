// The show in a browser page. The page's animation frames drive it one frame step at a time:
//
//   fetching   the pictures and sounds that the show reads come from data/ beside the page
//   decoding   the browser decodes every sound the show will open (music and cues)
//   start-up   the show's own start-up: sound, music, display, pictures; the clock reads 0
//   ready      "click or press a key"; the gesture starts the show clock and the sound
//   playing    one showFrame per animation frame, until Esc or the end of the timeline
//   ended      "play again"; the gesture puts the show back to its start and plays it again
//
// Why the sounds are decoded first: the show's playStream waits for a stream to open by polling
// it, inside start-up or inside the frame that starts a cue. A browser decodes only between
// frames, so that wait could never end; with every file decoded before start-up, each open is
// ready at once and the show's code runs unchanged. A missing or broken sound still fails where
// the show opens it, with its own error line.
#include "PageOptions.h"

#include "manifest/Manifest.h"
#include "platform/DisplayWeb.h"
#include "platform/PageWeb.h"
#include "platform/ShowClock.h"
#include "platform/SoundLayer.h"
#include "platform/SoundWeb.h"
#include "show/FramePlan.h"
#include "show/LiveShow.h"
#include "show/Show.h"
#include "show/Sound.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

enum class Stage { Fetching, Decoding, Ready, Playing, Ended, Still };

// The frame rate whose plan ?at follows, as show-capture's default.
constexpr int StillFramesPerSecond = 60;

PageOptions options;
Stage stage = Stage::Fetching;
int gesturesSeen = 0;

// The show clock, in milliseconds. It reads 0 until the start gesture; then the page's real time
// since the gesture, or with ?step the step times the frames played before the current one (so
// the first frame is at 0). `stillClockMs` is the frame plan's clock while ?at rebuilds the state.
bool clockRunning = false;
double clockStartMs = 0;
int64_t framesPlayed = 0;
uint32_t stillClockMs = 0;

uint32_t readPageClock() {
    if (options.still) {
        return stillClockMs;
    }
    if (!clockRunning) {
        return 0;
    }
    if (options.stepMs > 0) {
        return uint32_t(int64_t(options.stepMs) * (framesPlayed > 0 ? framesPlayed - 1 : 0));
    }
    const double elapsed = pageTimeMs() - clockStartMs;
    return elapsed > 0 ? uint32_t(int64_t(elapsed)) : 0;
}

// Every file a run of the timeline reads; the fish tableau's pictures are not among them.
std::vector<std::string> showFiles() {
    std::vector<std::string> files;
    for (const ShowFile& file : ShowFiles) {
        if (file.role != FileRole::FishPicture) {
            files.push_back(file.path);
        }
    }
    return files;
}

// The one frame at ?at, as show-capture --at draws it. The cues of the frames before it change
// the show's state as they would, but none is started: the frames are not played.
void drawStill() {
    setStreamDiversion([](const char*) {});
    seekShow(options.atMs, StillFramesPerSecond, [](uint32_t now) { stillClockMs = now; });
    setStreamDiversion(nullptr);
    drawFrame(options.atMs);
    showPageScreen(PageScreen::None);
    setPageTitle(playingTitle(currentScene, options.atMs));
    setPageState("still");
    stopPageFrames();
    stage = Stage::Still;
}

// Start-up as every host does it, on the page's canvas. Failures end the program inside it, with
// the show's own report, which the page puts on screen.
void startUp() {
    setShowClockSource(readPageClock);
    setPageState("starting");
    startShow([] {
        // A fixed size is for tests and captures, which read the pixels back.
        createWebDisplay(options.width, options.height, options.width > 0);
        return true;
    });
    if (options.still) {
        drawStill();
        return;
    }
    gesturesSeen = pageGestures();
    showPageScreen(PageScreen::Start);
    setPageState("ready");
    stage = Stage::Ready;
}

// At the gesture of the start screen or of the play-again screen.
void beginRun() {
    if (stage == Stage::Ended) {
        // Back to process start; the display and the pictures stay. Start-up then runs only its
        // sound steps: the display step says there is nothing more to do.
        resetShow();
        clockRunning = false;
        startShow([] { return false; });
    }
    clockStartMs = pageGestureTimeMs();
    framesPlayed = 0;
    clockRunning = true;
    acceptWebDisplayKeys(true);
    setPageState("playing");
    stage = Stage::Playing;
}

void endRun() {
    acceptWebDisplayKeys(false);
    // The sound ends with the show, as it does when the program exits.
    soundLayerShutdown();
    clockRunning = false;
    setPageTitle("show");
    showPageScreen(PageScreen::PlayAgain);
    setPageState("ended");
    stage = Stage::Ended;
}

void playFrame() {
    fitWebDisplay();
    framesPlayed += 1;
    showFrame();
    setPageTitle(playingTitle(currentScene, showTimeMs));
    if (quitRequested) {
        endRun();
    }
}

void onAnimationFrame() {
    switch (stage) {
    case Stage::Fetching:
        if (pageFilesFetching() == 0) {
            for (const ShowFile& file : ShowFiles) {
                if (file.role == FileRole::Music || file.role == FileRole::Cue) {
                    prepareWebSound(file.path);
                }
            }
            stage = Stage::Decoding;
        }
        break;
    case Stage::Decoding:
        if (webSoundsPreparing() == 0) {
            startUp();
        }
        break;
    case Stage::Ready:
    case Stage::Ended:
        if (pageGestures() != gesturesSeen) {
            gesturesSeen = pageGestures();
            beginRun();
            playFrame();
        }
        break;
    case Stage::Playing:
        playFrame();
        break;
    case Stage::Still:
        break;
    }
}

} // namespace

int main() {
    options = readPageOptions(pageParameter);
    for (const std::string& problem : options.problems) {
        std::fprintf(stderr, "show: ignored %s\n", problem.c_str());
    }
    setPageState("loading");
    showPageScreen(PageScreen::Loading);
    fetchPageFiles(showFiles());
    runPageFrames(onAnimationFrame);
    return 0;
}
