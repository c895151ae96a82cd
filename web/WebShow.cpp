// The show in a browser page. The page's animation frames drive it one frame step at a time:
//
//   loading    the files come from data/ beside the page (or from the pack the page was given) in
//              the show's order (FetchPlan.h): first the first scene's pictures and the music's
//              first part, which the sound layer decodes as it arrives; each picture is checked
//              by the show's reader as it comes in
//   start-up   once those are in: the show's start-up steps (sound, music, display) and the
//              pictures that have come; the clock reads 0
//   ready      "click or press a key" ("tap" on a touch screen); the gesture starts the show clock
//              and the sound
//   playing    one showFrame per animation frame, until Esc or the end of the timeline; each
//              picture that comes meanwhile goes into its slot as it arrives
//   ended      "play again"; the gesture puts the show back to its start and plays it again
//
// The show's playStream waits for a stream to open by polling it, inside start-up or inside the
// frame that starts a cue, and a browser decodes only between frames: that wait could never end.
// So the page opens a sound only once the sound layer has it ready: the music at start-up, once
// its first part is decoded (the rest decodes while it plays); a cue in the frame that starts it,
// which the page holds back, its clock value read, until the cue is ready, as the desktop's frame
// waits inside playStream. A frame whose scene draws a picture that has not come yet is held the
// same way, its clock with it, and the page says which file it waits for. The show's code runs
// unchanged.
//
// A file that cannot be had after its tries, or that the show cannot read, stops the page as soon
// as the page knows, before or after the prompt: first the show's own line, which the show's own
// code for that file prints (the picture reader's report, playStream's error line), then a line
// naming the file and why.
#include "FetchPlan.h"
#include "PageOptions.h"

#include "draw/Composite.h"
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
#include "textures/TGAHeader.h"
#include "textures/TGALoader.h"
#include "textures/TextureLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum class Stage { Loading, Ready, Playing, Ended, Still };

// The most pixel bytes the page takes for one picture: 8192 x 8192 at 32 bits, as large as phones'
// graphics take. A tab holds a picture twice while it reads it (its bytes and its pixels).
constexpr uint64_t PagePictureBytes = uint64_t(256) << 20;

// The frame rate whose plan ?at follows, as show-capture's default.
constexpr int StillFramesPerSecond = 60;

PageOptions options;
// The show's state: the run in progress, the still, or a fresh one before the first run.
ShowState show;
Stage stage = Stage::Loading;
int gesturesSeen = 0;
bool displayMade = false;
bool soundStarted = false;

// The show's files as the page fetches them, in fetch order, and where they stand.
struct PageFile {
    const ShowFile* file;
    bool forPrompt = false;
    bool checked = false; // arrived, and read by the show's reader (pictures) or given to the
                          // sound layer to decode (cues)
    bool loaded = false;  // a picture in its texture
    bool settled = false; // nothing more can happen to it: loaded, or a sound arrived and decoded
};
std::vector<PageFile> files;

// The title changes with the scene, and with the clock at most once a second: writing it costs
// the browser far more than the frame it names.
int32_t titleScene = -1;
double titleWrittenMs = 0;
// The file the frame in progress waits for, as the page was last told.
const char* waitingFor = nullptr;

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

// A picture whose header asks for more pixels than a page can hold stops the page before the
// reader makes room for them. Above the reader's own limit the reader refuses it itself, with
// the desktop's line; below it, a browser tab would run out of memory where the desktop would
// not, and the page says so in its own words.
void refuseHugePicture(const ShowFile& file) {
    // The header's width, height and depth (bytes 12 to 16), read with C's stdio: the tools'
    // header reader brings C++ streams, which would double the program's size.
    tga::Header header;
    if (FILE* in = std::fopen(file.path, "rb")) {
        header.have = std::fread(header.b, 1, sizeof header.b, in);
        std::fclose(in);
    }
    // Only a header the reader takes: any other it refuses with its own line, allocating nothing.
    bool taken = header.have == sizeof header.b && (header.type() == 2 || header.type() == 10) &&
                 (header.depth() == 24 || header.depth() == 32);
    for (int i = 0; i < 12; ++i) {
        taken = taken && (i == 2 || header.b[i] == 0);
    }
    const uint64_t bytes =
        uint64_t(header.width()) * uint64_t(header.height()) * uint64_t(header.depth() / 8);
    if (!taken || bytes <= PagePictureBytes || bytes > tga::MaxImageBytes) {
        return;
    }
    const std::string detail =
        std::string(file.path) + ": a picture of " + std::to_string(header.width()) + " x " +
        std::to_string(header.height()) + ", larger than this page can hold (" +
        std::to_string(PagePictureBytes >> 20) + " MiB of pixels)";
    setPageStopDetail(detail);
    std::fprintf(stderr, "show: %s\n", detail.c_str());
    std::abort();
}

// Puts a picture that has been checked into its texture, as start-up would have: the page gets
// its pictures one at a time. The file leaves the file system: the GPU has it now.
void loadPicture(PageFile& f) {
    const ShowFile& file = *f.file;
    setPageStopDetail(std::string(file.path) +
                      ": arrived, but the show cannot read it as a picture");
    if (file.role == FileRole::CataloguePicture) {
        loadCatalogueSlot(file.index);
    } else {
        loadCompositePicture(file.index);
    }
    setPageStopDetail("");
    forgetPageFile(file.path);
    f.loaded = true;
}

// Checks each file that came in since the last frame, and puts each picture that passes into its
// texture once there is a display; stops the page on a file that cannot be had or read.
void checkFiles() {
    for (PageFile& f : files) {
        if (f.settled) {
            continue;
        }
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
        if (!f.checked && state == PageFileState::Arrived && file.role != FileRole::Music) {
            f.checked = true;
            if (isPicture(file.role)) {
                refuseHugePicture(file);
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
        if (f.checked && !f.loaded && displayMade && isPicture(file.role)) {
            loadPicture(f);
        }
        f.settled = f.loaded || (!isPicture(file.role) && state == PageFileState::Arrived &&
                                 webSoundState(file.path) == WebSoundState::Ready);
    }
}

bool pictureLoaded(const char* path) {
    for (const PageFile& f : files) {
        if (std::string(f.file->path) == path) {
            return f.loaded;
        }
    }
    return false;
}

// Whether the prompt can come: what the first scene played needs is in (its pictures read, the
// music's first part decoded) and the needed fetches are done.
bool promptFilesIn() {
    if (!pageNeededFilesIn() || webSoundState(MusicFile) != WebSoundState::Ready) {
        return false;
    }
    for (const PageFile& f : files) {
        if (f.forPrompt && isPicture(f.file->role) && !f.checked) {
            return false;
        }
    }
    return true;
}

// The file that the frame at `now` needs and does not have, or null: a picture of the scene it
// draws that has not come yet, or on a scene's first frame a cue the sound layer does not have
// ready. Such a frame must wait.
const char* frameWaitsFor(uint32_t now) {
    ShowState ahead = show;
    advanceScene(ahead, now);
    const int32_t reached = ahead.currentScene;
    if (reached < 0 || reached >= SceneCount) {
        return nullptr;
    }
    const ScenePictureList pictures = scenePictures(reached);
    for (int i = 0; i < pictures.count; ++i) {
        if (!pictureLoaded(pictures.files[i])) {
            return pictures.files[i];
        }
    }
    const int cue = Scenes[reached].cue;
    if (cue != NoCue && webSoundState(CueFiles[cue]) != WebSoundState::Ready) {
        return CueFiles[cue];
    }
    return nullptr;
}

// The first scene a run from the start shows at clock `ms`.
int sceneAtClock(uint32_t ms) {
    int scene = 0;
    while (scene < SceneCount - 1 && SceneEndTimes[scene] < ms) {
        ++scene;
    }
    return scene;
}

// The one frame at ?at, as show-capture --at draws it. The cues of the frames before it change
// the show's state as they would, but none is started: the frames are not played.
void drawStill() {
    show = seekShow(options.atMs, StillFramesPerSecond, [](uint32_t now) { stillClockMs = now; });
    drawFrame(show);
    showPageScreen(PageScreen::None);
    setPageTitle(playingTitle(show.currentScene, options.atMs));
    notePagePlaying(show.currentScene, options.atMs);
    setPageState("still");
    stopPageFrames();
    stage = Stage::Still;
}

// Start-up's steps as every host takes them, on the page's canvas: the sound device, the music,
// the display; then the pictures that have come, the rest as they come. Failures end the program
// inside it, with the show's own report, which the page puts on screen.
void startUp() {
    setShowClockSource(readPageClock);
    setPageState("starting");
    soundStarted = true;
    startShow([] {
        ensureDisplay();
        return false;
    });
    checkFiles();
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
    titleScene = -1;
    showPageScreen(PageScreen::PlayAgain);
    setPageState("ended");
    stage = Stage::Ended;
}

// The title names the scene, and the clock at most once a second.
void noteFramePlayed() {
    notePagePlaying(show.currentScene, show.showTimeMs);
    const double now = pageTimeMs();
    if (show.currentScene != titleScene || now - titleWrittenMs >= 1000) {
        titleScene = show.currentScene;
        titleWrittenMs = now;
        setPageTitle(playingTitle(show.currentScene, show.showTimeMs));
    }
}

void playFrame() {
    fitWebDisplay();
    if (!frameBegun) {
        frameBegun = true;
        framesPlayed += 1;
        frameClockMs = pageClockNow();
    }
    const char* missing = frameWaitsFor(frameClockMs);
    if (missing != waitingFor) {
        waitingFor = missing;
        setPageWaiting(missing ? missing : "");
    }
    if (missing) {
        return;
    }
    frameBegun = false;
    frameClockUnread = true;
    showFrame(show);
    frameClockUnread = false;
    noteFramePlayed();
    if (show.quitRequested) {
        endRun();
    }
}

void onAnimationFrame() {
    checkFiles();
    switch (stage) {
    case Stage::Loading:
        if (promptFilesIn()) {
            startUp();
            if (options.still) {
                drawStill();
            } else {
                offerStart();
            }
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
    if (!options.problems.empty()) {
        refusePage(options.problems);
        return 0;
    }
    setPageState("loading");
    showPageScreen(PageScreen::Loading);
    setWebDisplayShape(options.aspectWidth, options.aspectHeight);
    // A still needs the pictures of its own scene first.
    const std::vector<PlannedFetch> plan =
        planFetches(options.still ? sceneAtClock(options.atMs) : 0);
    streamWebSound(MusicFile);
    for (size_t i = 0; i < plan.size(); ++i) {
        const PlannedFetch& p = plan[i];
        PageFile f{p.file};
        f.forPrompt = p.forPrompt;
        files.push_back(f);
        PageFetch how;
        how.needed = p.forPrompt;
        how.order = int(i);
        if (p.file->role == FileRole::Music) {
            how.streamed = true;
            how.neededBytes = PromptMusicBytes;
        } else {
            how.gzipCopy = isPicture(p.file->role);
        }
        fetchPageFile(p.file->path, how);
    }
    runPageFrames(onAnimationFrame);
    return 0;
}
