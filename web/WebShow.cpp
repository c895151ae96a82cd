// The show in a browser page. The page's animation frames drive it one frame step at a time:
//
//   loading    the files that start-up reads come from data/ beside the page, side by side: the
//              pictures (a gzip copy of each where the server has one) and the music, which the
//              sound layer decodes as it arrives; each picture is checked as it comes in
//   start-up   once the pictures are in and the music's first part is decoded: the show's own
//              start-up (sound, music, display, pictures); the clock reads 0
//   answering  the cues are asked for; the prompt waits for the server's answer on each (after
//              its tries, where it fails), and for the decoding of those already in
//   ready      "click or press a key"; the gesture starts the show clock and the sound
//   playing    one showFrame per animation frame, until Esc or the end of the timeline
//   ended      "play again"; the gesture puts the show back to its start and plays it again
//
// The show's playStream waits for a stream to open by polling it, inside start-up or inside the
// frame that starts a cue, and a browser decodes only between frames: that wait could never end.
// So the page opens a sound only once the sound layer has it ready: the music at start-up, once
// its first part is decoded (the rest decodes while it plays); a cue in the frame that starts it,
// which the page holds back, its clock value read, until the cue is ready, as the desktop's frame
// waits inside playStream. The show's code runs unchanged.
//
// A file that cannot be had after its tries, or that the show cannot read, stops the page as soon
// as the page knows, before the prompt where it can: first the show's own line, which the show's
// own code for that file prints (the picture reader's report, playStream's error line), then a
// line naming the file and why.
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
#include "textures/TGALoader.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum class Stage { Loading, Answering, Ready, Playing, Ended, Still };

// The frame rate whose plan ?at follows, as show-capture's default.
constexpr int StillFramesPerSecond = 60;

PageOptions options;
// The show's state: the run in progress, the still, or a fresh one before the first run.
ShowState show;
Stage stage = Stage::Loading;
int gesturesSeen = 0;
bool displayMade = false;
bool soundStarted = false;

// The show's files as the page fetches them: whole or streamed, and where they stand.
struct PageFile {
    const ShowFile* file;
    bool checked = false; // arrived, and read by the show's reader (pictures) or given to the
                          // sound layer to decode (cues)
};
std::vector<PageFile> startupFiles; // the music and every picture start-up loads
std::vector<PageFile> cueFiles;     // asked for after start-up

// The show clock, in milliseconds. It reads 0 until the start gesture; then the page's real time
// since the gesture, or with ?step the step times the frames played before the current one (so
// the first frame is at 0). `stillClockMs` is the frame plan's clock while ?at rebuilds the state.
// A frame's first reading is taken before the frame runs (`frameClockMs`), so that a frame held
// back for its cue keeps the clock value it began with.
bool clockRunning = false;
double clockStartMs = 0;
int64_t framesPlayed = 0;
uint32_t stillClockMs = 0;
bool frameBegun = false;
bool frameClockUnread = false;
uint32_t frameClockMs = 0;

uint32_t pageClockNow() {
    if (!clockRunning) {
        return 0;
    }
    if (options.stepMs > 0) {
        return uint32_t(int64_t(options.stepMs) * (framesPlayed > 0 ? framesPlayed - 1 : 0));
    }
    const double elapsed = pageTimeMs() - clockStartMs;
    return elapsed > 0 ? uint32_t(int64_t(elapsed)) : 0;
}

uint32_t readPageClock() {
    if (options.still) {
        return stillClockMs;
    }
    if (frameClockUnread) {
        frameClockUnread = false;
        return frameClockMs;
    }
    return pageClockNow();
}

void ensureDisplay() {
    if (!displayMade) {
        displayMade = true;
        // A fixed size is for tests and captures, which read the pixels back.
        createWebDisplay(options.width, options.height, options.width > 0);
    }
}

// The page stops with the show's own line for `file`, printed by the show's own code as the
// desktop show would print it, and `detail` under it. None of these calls returns.
[[noreturn]] void stopOnFile(const ShowFile& file, const std::string& detail) {
    setPageStopDetail(detail);
    if (isPicture(file.role)) {
        // The reader's report. The record it fills makes a texture name before the checks of the
        // pixels, so it needs a GL context to reach them.
        ensureDisplay();
        delete loadTGA(file.path);
    } else {
        if (!soundStarted) {
            initSound();
        }
        playStream(file.path);
    }
    // The show's code found nothing wrong with a file the page could not use.
    std::fprintf(stderr, "show: %s\n", detail.c_str());
    std::abort();
}

// Checks each file of `files` that came in since the last frame; stops the page on one that
// cannot be had or read.
void checkFiles(std::vector<PageFile>& files) {
    for (PageFile& f : files) {
        const ShowFile& file = *f.file;
        const PageFileState state = pageFileState(file.path);
        if (state == PageFileState::Failed) {
            stopOnFile(file, std::string(file.path) + ": " + pageFileProblem(file.path));
        }
        if (!isPicture(file.role) && webSoundState(file.path) == WebSoundState::Failed) {
            stopOnFile(file, std::string(file.path) +
                                 ": arrived, but this browser cannot decode it as a sound");
        }
        // The music goes to the sound layer as it arrives.
        if (f.checked || state != PageFileState::Arrived || file.role == FileRole::Music) {
            continue;
        }
        f.checked = true;
        if (isPicture(file.role)) {
            tga::Image image;
            const tga::Failure failure = tga::readFile(file.path, image);
            if (failure != tga::Failure::None) {
                stopOnFile(file, std::string(file.path) +
                                     ": arrived, but the show cannot read it as a picture");
            }
        } else {
            prepareWebSound(file.path);
        }
    }
}

bool startupFilesIn() {
    for (const PageFile& f : startupFiles) {
        const bool in = f.file->role == FileRole::Music
                            ? webSoundState(f.file->path) == WebSoundState::Ready
                            : f.checked;
        if (!in) {
            return false;
        }
    }
    return true;
}

// Whether the server has answered on every cue, and each cue that is in has been decoded (or has
// failed to): a cue that cannot be had is named before the prompt. One still arriving does not
// hold the prompt back; should it not decode, the page stops as soon as it knows.
bool cuesAnswered() {
    for (const PageFile& f : cueFiles) {
        const PageFileState state = pageFileState(f.file->path);
        if (state == PageFileState::Fetching ||
            (state == PageFileState::Arrived &&
             webSoundState(f.file->path) != WebSoundState::Ready)) {
            return false;
        }
    }
    return true;
}

// Whether the frame at `now` would open a cue that the sound layer does not have ready: the first
// frame of a scene with a cue, which must wait for it.
bool frameWaitsForCue(uint32_t now) {
    ShowState ahead = show;
    advanceScene(ahead, now);
    const int32_t reached = ahead.currentScene;
    if (reached < 0 || reached >= SceneCount || Scenes[reached].cue == NoCue) {
        return false;
    }
    return webSoundState(CueFiles[Scenes[reached].cue]) != WebSoundState::Ready;
}

// The one frame at ?at, as show-capture --at draws it. The cues of the frames before it change
// the show's state as they would, but none is started: the frames are not played.
void drawStill() {
    show = seekShow(options.atMs, StillFramesPerSecond, [](uint32_t now) { stillClockMs = now; });
    drawFrame(show);
    showPageScreen(PageScreen::None);
    setPageTitle(playingTitle(show.currentScene, options.atMs));
    setPageState("still");
    stopPageFrames();
    stage = Stage::Still;
}

// Start-up as every host does it, on the page's canvas. Failures end the program inside it, with
// the show's own report, which the page puts on screen.
void startUp() {
    setShowClockSource(readPageClock);
    setPageState("starting");
    soundStarted = true;
    startShow([] {
        ensureDisplay();
        return true;
    });
    if (options.still) {
        drawStill();
        return;
    }
    // The cues come after the files that start-up needs, so that they take none of the line's
    // speed from them; they are small, and the first is opened some seconds into the show.
    for (PageFile& f : cueFiles) {
        fetchPageFile(f.file->path, PageFetch{});
    }
    stage = Stage::Answering;
}

void offerStart() {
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
        show = ShowState{};
        clockRunning = false;
        startShow([] { return false; });
    }
    clockStartMs = pageGestureTimeMs();
    framesPlayed = 0;
    frameBegun = false;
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
    if (!frameBegun) {
        frameBegun = true;
        framesPlayed += 1;
        frameClockMs = pageClockNow();
    }
    if (frameWaitsForCue(frameClockMs)) {
        return;
    }
    frameBegun = false;
    frameClockUnread = true;
    showFrame(show);
    frameClockUnread = false;
    setPageTitle(playingTitle(show.currentScene, show.showTimeMs));
    if (show.quitRequested) {
        endRun();
    }
}

void onAnimationFrame() {
    switch (stage) {
    case Stage::Loading:
        checkFiles(startupFiles);
        if (startupFilesIn()) {
            startUp();
        }
        break;
    case Stage::Answering:
        checkFiles(cueFiles);
        if (cuesAnswered()) {
            offerStart();
        }
        break;
    case Stage::Ready:
    case Stage::Ended:
        checkFiles(cueFiles);
        if (pageGestures() != gesturesSeen) {
            gesturesSeen = pageGestures();
            beginRun();
            playFrame();
        }
        break;
    case Stage::Playing:
        checkFiles(cueFiles);
        playFrame();
        break;
    case Stage::Still:
        break;
    }
}

} // namespace

int main() {
    options = readPageOptions(pageParameter);
    if (!options.problems.empty()) {
        refusePage(options.problems);
        return 0;
    }
    setPageState("loading");
    showPageScreen(PageScreen::Loading);
    setWebDisplayShape(options.aspectWidth, options.aspectHeight);
    // The fish tableau's pictures are not read by a run of the timeline.
    for (const ShowFile& file : ShowFiles) {
        if (file.role == FileRole::Cue) {
            cueFiles.push_back(PageFile{&file});
        } else if (file.role != FileRole::FishPicture) {
            startupFiles.push_back(PageFile{&file});
        }
    }
    for (const PageFile& f : startupFiles) {
        PageFetch how;
        how.needed = true;
        if (f.file->role == FileRole::Music) {
            streamWebSound(f.file->path);
            how.streamed = true;
        } else {
            how.gzipCopy = true;
        }
        fetchPageFile(f.file->path, how);
    }
    runPageFrames(onAnimationFrame);
    return 0;
}
