#include "Preview.h"

#include "FileWatch.h"
#include "LivePictures.h"
#include "Overlay.h"
#include "PlayHead.h"
#include "PreviewFrame.h"
#include "SoundFollower.h"
#include "Timeline.h"
#include "Transport.h"

#include "manifest/Manifest.h"
#include "platform/FilePath.h"
#include "platform/PreviewWindow.h"
#include "platform/ShowClock.h"
#include "platform/SoundErrors.h"
#include "platform/SoundLayer.h"
#include "show/FramePlan.h"
#include "show/Show.h"
#include "show/Sound.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// How often the data files are looked at: a changed file shows well within a second.
constexpr uint64_t LookEveryMs = 250;
// How often a paused preview looks for a picture read on the side or still being uploaded.
constexpr uint64_t BusyLookMs = 10;

// The show clock that the show's code reads (a cue's record, Space's print): the preview's.
uint32_t previewClockMs = 0;
uint32_t readPreviewClock() {
    return previewClockMs;
}

uint64_t realMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

std::string lastReport;

void report(const std::string& message) {
    lastReport = "show-preview: " + message;
    std::fprintf(stderr, "%s\n", lastReport.c_str());
    std::fflush(stderr);
}

std::string title(int scene, uint32_t ms) {
    return "scene " + std::to_string(scene) + " \u00b7 " + clockText(ms);
}

class Preview {
  public:
    explicit Preview(const PreviewOptions& o)
        : options_(o), transport_(o.startMs, false, realMs()),
          head_(
              o.fps, [](uint32_t clock) { previewClockMs = clock; },
              [this](const char* file, uint32_t now) { noteSound(file, now); }) {
        if (o.loop) {
            transport_.setLoop(LoopRange{true, o.loopFromMs, o.loopToMs});
        }
    }
    ~Preview() { setShowClockSource(nullptr); }

    int run();

  private:
    bool audible() const { return transport_.playing() && !muted_; }
    void noteSound(const char* file, uint32_t now);
    void rebuildAt(uint32_t ms);
    void seekTo(uint32_t ms);
    void pause();
    void resume();
    void step(bool forward);
    void handle(const PreviewEvent& event);
    void handleKey(const PreviewEvent& event);
    void lookAtFiles();
    void swapPictures();
    void reportProblems();
    void draw();

    PreviewOptions options_;
    Transport transport_;
    PlayHead head_;
    std::unique_ptr<LivePictures> pictures_;
    std::vector<std::string> sounds_; // the music and the cues
    std::unique_ptr<SoundFollower> sound_;
    std::unique_ptr<FileWatch> watch_;
    Overlay overlay_;
    // The sounds the show has started by the clock: the music from start-up, then the cues.
    std::vector<StartedSound> started_;
    bool rebuilding_ = false;
    bool overlayShown_ = false;
    bool muted_ = false;
    bool quit_ = false;
    bool redraw_ = true;
    uint64_t nextLookMs_ = 0;
    std::string title_;
    std::vector<FileProblem> problems_;
    // Frames drawn while playing, counted over the last whole second.
    uint64_t rateStartMs_ = 0;
    int rateFrames_ = 0;
    double framesPerSecond_ = -1;
};

// Every sound the show starts comes here: the preview plays them itself, each from the place the
// clock gives it.
void Preview::noteSound(const char* file, uint32_t now) {
    started_.push_back(StartedSound{file, now});
    if (!rebuilding_) {
        sound_->add(started_.back());
    }
}

// The state at `ms` along the frame plan, without sound: the cues that the advance starts are
// noted as the sounds started by then.
void Preview::rebuildAt(uint32_t ms) {
    rebuilding_ = true;
    started_.resize(std::min<size_t>(started_.size(), 1));
    head_.rebuildAt(ms);
    rebuilding_ = false;
    sound_->setStarted(started_);
    redraw_ = true;
}

void Preview::seekTo(uint32_t ms) {
    ms = std::min(ms, ShowEndMs);
    transport_.seek(ms, realMs());
    rebuildAt(ms);
    sound_->jump(head_.now(), audible());
}

void Preview::pause() {
    // At the clock of the picture on screen, its state rebuilt along the plan: the picture is
    // then the one show-capture --at draws there.
    transport_.pause(realMs());
    transport_.seek(head_.now(), realMs());
    rebuildAt(head_.now());
    sound_->jump(head_.now(), false);
    framesPerSecond_ = -1;
}

void Preview::resume() {
    transport_.play(realMs());
    rateStartMs_ = realMs();
    rateFrames_ = 0;
    sound_->jump(head_.now(), audible());
}

void Preview::step(bool forward) {
    if (transport_.playing()) {
        pause();
    }
    seekTo(forward ? nextPlanFrame(head_.now(), options_.fps)
                   : previousPlanFrame(head_.now(), options_.fps));
}

void Preview::handleKey(const PreviewEvent& e) {
    const int64_t shift = e.shift ? 10000 : 1000;
    switch (e.key) {
    case PreviewKey::Escape:
        quit_ = true;
        break;
    case PreviewKey::Space:
        if (!e.repeat) {
            transport_.playing() ? pause() : resume();
        }
        break;
    case PreviewKey::Left:
        seekTo(shiftedClock(head_.now(), -shift));
        break;
    case PreviewKey::Right:
        seekTo(shiftedClock(head_.now(), shift));
        break;
    case PreviewKey::PageUp:
        seekTo(previousSceneStart(head_.now()));
        break;
    case PreviewKey::PageDown:
        seekTo(nextSceneStart(head_.now()));
        break;
    case PreviewKey::Home:
        seekTo(0);
        break;
    case PreviewKey::Comma:
        step(false);
        break;
    case PreviewKey::Period:
        step(true);
        break;
    case PreviewKey::L:
        if (!e.repeat) {
            transport_.setLoop(transport_.loop().on ? LoopRange{} : sceneLoop(head_.now()));
            redraw_ = true;
        }
        break;
    case PreviewKey::F:
        if (!e.repeat) {
            setPreviewFullScreen(!previewFullScreen());
            redraw_ = true;
        }
        break;
    case PreviewKey::M:
        if (!e.repeat) {
            muted_ = !muted_;
            sound_->jump(head_.now(), audible());
            redraw_ = true;
        }
        break;
    case PreviewKey::O:
        if (!e.repeat) {
            overlayShown_ = !overlayShown_;
            redraw_ = true;
        }
        break;
    case PreviewKey::Other:
        break;
    }
}

void Preview::handle(const PreviewEvent& e) {
    switch (e.kind) {
    case PreviewEvent::Kind::Key:
        handleKey(e);
        break;
    case PreviewEvent::Kind::Click: {
        int width = 0, height = 0;
        previewDrawableSize(width, height);
        uint32_t ms = 0;
        if (overlayShown_ && timelineHit(timelineBarFor(width, height), e.x, e.y, ms)) {
            seekTo(ms);
        }
        break;
    }
    case PreviewEvent::Kind::Close:
        quit_ = true;
        break;
    case PreviewEvent::Kind::Resize:
    case PreviewEvent::Kind::Expose:
        redraw_ = true;
        break;
    }
}

void Preview::lookAtFiles() {
    for (const std::string& file : watch_->changed()) {
        // Read off the frame loop; swapPictures puts it on screen.
        pictures_->reloadLater(file);
        if (std::any_of(sounds_.begin(), sounds_.end(),
                        [&](const std::string& sound) { return file == sound; })) {
            sound_->fileChanged(file);
            report("reloaded " + file);
            redraw_ = true;
        }
    }
}

void Preview::swapPictures() {
    for (const std::string& file : pictures_->swapIn()) {
        report("reloaded " + file);
        redraw_ = true;
    }
}

void Preview::reportProblems() {
    std::vector<FileProblem> now = pictures_->problems();
    for (FileProblem& p : sound_->problems()) {
        now.push_back(std::move(p));
    }
    bool fresh = false;
    for (const FileProblem& p : now) {
        const bool known = std::any_of(problems_.begin(), problems_.end(),
                                       [&](const FileProblem& q) { return q.line == p.line; });
        if (!known) {
            report(p.line);
            fresh = true;
        }
    }
    for (const FileProblem& p : problems_) {
        const bool still = std::any_of(now.begin(), now.end(),
                                       [&](const FileProblem& q) { return q.file == p.file; });
        if (!still) {
            report(p.file + ": good again");
        }
    }
    // A picture that went bad keeps its old one on screen; the badge (or the overlay) names it.
    if (fresh || now.size() != problems_.size()) {
        redraw_ = true;
    }
    problems_ = std::move(now);
}

void Preview::draw() {
    int width = 0, height = 0;
    previewDrawableSize(width, height);
    OverlayView view;
    view.panel = overlayShown_;
    view.scene = head_.state().currentScene;
    view.clockMs = head_.now();
    view.playing = transport_.playing();
    view.muted = muted_;
    view.framesPerSecond = framesPerSecond_;
    view.loop = transport_.loop();
    for (const FileProblem& p : problems_) {
        view.problems.push_back(p.line);
    }
    // Whoever changed a file should see that it is bad without looking for it: with the overlay
    // hidden, a badge names it.
    const bool over = overlayShown_ || !problems_.empty();
    drawPreviewFrame(head_.state(), width, height, over ? &overlay_ : nullptr, view);
    head_.drawn();
    presentPreviewWindow();
    // The title follows the picture: set once the frame is on its way to the screen.
    const std::string text = title(head_.state().currentScene, head_.now());
    if (text != title_) {
        setPreviewWindowTitle(text);
        title_ = text;
    }
    if (transport_.playing()) {
        ++rateFrames_;
        const uint64_t real = realMs();
        if (real - rateStartMs_ >= 1000) {
            framesPerSecond_ = double(rateFrames_) * 1000.0 / double(real - rateStartMs_);
            rateStartMs_ = real;
            rateFrames_ = 0;
        }
    }
}

int Preview::run() {
    if (!options_.dir.empty() && chdir(options_.dir.c_str()) != 0) {
        report("cannot go into " + options_.dir);
        return 1;
    }
    std::error_code ec;
    if (!fs::is_directory("data", ec)) {
#ifdef _WIN32
        const char* how = ": drop the folder that holds data on show-preview.exe, or give it in "
                          "Command Prompt (show-assets generate DIR makes one)";
#else
        const char* how = " (show-assets generate DIR makes one)";
#endif
        report("no data folder in " + pathString(fs::current_path(ec)) + how);
        return 1;
    }
    setShowClockSource(readPreviewClock);

    // The show's start-up order: the sound device, the music, the display, the pictures. A
    // missing device or a bad file does not end the preview.
    const bool soundOpen = openSoundDevice();
    if (!soundOpen) {
        report(std::string("no sound: ") + soundErrorText(uint32_t(FSOUND_GetError())) +
               " The preview goes on in silence.");
    }
    for (const ShowFile& file : ShowFiles) {
        if (file.role == FileRole::Music || file.role == FileRole::Cue) {
            sounds_.push_back(file.path);
        }
    }
    sound_ = std::make_unique<SoundFollower>(sounds_, soundOpen);
    // The music starts with the clock at 0, as the show's start-up starts it; the preview plays
    // it itself, as it plays the cues.
    noteSound(MusicFile, 0);
    std::string error;
    // The scene and clock go into the title once the first frame is drawn.
    if (!openPreviewWindow(options_.width, options_.height, "show-preview", error)) {
        report(error);
        return 1;
    }
    pictures_ = std::make_unique<LivePictures>();
    std::vector<std::string> watched = LivePictures::files();
    watched.insert(watched.end(), sounds_.begin(), sounds_.end());
    watch_ = std::make_unique<FileWatch>(watched);

    rebuildAt(options_.startMs);
    if (!options_.paused) {
        resume();
    }
    nextLookMs_ = realMs() + LookEveryMs;
    while (!quit_) {
        PreviewEvent event;
        // Paused and drawn: sleep in the event wait until the next look at the files.
        const uint64_t real = realMs();
        int waitMs = 0;
        if (!transport_.playing() && !redraw_) {
            // A picture on its way in is looked for again soon.
            const uint64_t until =
                pictures_->busy() ? std::min(nextLookMs_, real + BusyLookMs) : nextLookMs_;
            waitMs = int(until > real ? until - real : 0);
        }
        while (!quit_ && nextPreviewEvent(event, waitMs)) {
            handle(event);
            waitMs = 0;
        }
        if (quit_) {
            break;
        }
        if (realMs() >= nextLookMs_) {
            lookAtFiles();
            nextLookMs_ = realMs() + LookEveryMs;
        }
        swapPictures();
        if (transport_.playing()) {
            Transport::Jump jump = Transport::Jump::None;
            const uint32_t now = transport_.tick(realMs(), jump);
            if (jump != Transport::Jump::None) {
                rebuildAt(now);
                sound_->jump(now, audible());
            } else {
                head_.playTo(now);
            }
            redraw_ = true;
        }
        sound_->update(head_.now(), audible());
        reportProblems();
        if (redraw_) {
            redraw_ = false;
            draw();
        }
    }
    return 0;
}

} // namespace

int runPreview(const PreviewOptions& options) {
    Preview preview(options);
    return preview.run();
}

std::string lastPreviewReport() {
    return lastReport;
}
