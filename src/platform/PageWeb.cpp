// Page services over emscripten's main loop and PageWeb.js.
#include "platform/PageWeb.h"

#include <emscripten.h>

#include <cstdlib>

extern "C" {
char* showPageParameter(const char* name); // malloc'd, or null when absent
// The flags cross into the script as ints, 0 or 1, because the C interface takes no bool.
void showPageFetch(const char* path, int gzipCopy, int streamed, int needed, uint32_t neededBytes,
                   int order);
int showPageNeededIn();
void showPageForget(const char* path);
void showPageWaiting(const char* path);
void showPagePlaying(int scene, uint32_t clockMs);
int showPageFileState(const char* path);
char* showPageFileProblem(const char* path); // malloc'd
int showPageFetching();
void showPageSetScreen(int screen);
int showPageGestures();
double showPageGestureTime();
void showPageTitle(const char* title);
void showPageState(const char* state);
void showPageStopDetail(const char* line);
void showPageRefuse(const char* lines);
}

void runPageFrames(void (*frame)()) {
    // Frame rate 0: the browser's animation frames. The loop never returns here, so nothing on
    // this stack outlives the call.
    emscripten_set_main_loop(frame, 0, 1);
}

void stopPageFrames() {
    emscripten_cancel_main_loop();
}

bool pageParameter(const char* name, std::string& value) {
    char* found = showPageParameter(name);
    if (!found) {
        return false;
    }
    // Copies the text before freeing the buffer the script allocated with malloc; `value` is left
    // untouched when the parameter is absent.
    value = found;
    std::free(found);
    return true;
}

void fetchPageFile(const std::string& path, const PageFetch& how) {
    showPageFetch(path.c_str(), how.gzipCopy, how.streamed, how.needed, how.neededBytes, how.order);
}

void fetchPageFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // Each path gets a default PageFetch: not gzip, not streamed, not needed, order 0.
        fetchPageFile(path, PageFetch{});
    }
}

PageFileState pageFileState(const std::string& path) {
    // The script reports states as numbers 1 to 4; 0 or any other number reads as Unknown.
    switch (showPageFileState(path.c_str())) {
    case 1:
        return PageFileState::Fetching;
    case 2:
        return PageFileState::Arriving;
    case 3:
        return PageFileState::Arrived;
    case 4:
        return PageFileState::Failed;
    default:
        return PageFileState::Unknown;
    }
}

std::string pageFileProblem(const std::string& path) {
    char* text = showPageFileProblem(path.c_str());
    // The script's malloc'd text is copied into the string first, then released with free.
    std::string problem = text;
    std::free(text);
    return problem;
}

int pageFilesFetching() {
    return showPageFetching();
}

bool pageNeededFilesIn() {
    return showPageNeededIn() != 0;
}

void forgetPageFile(const std::string& path) {
    showPageForget(path.c_str());
}

void setPageWaiting(const std::string& path) {
    // An empty path goes to the script as null, which tells it no frame waits.
    showPageWaiting(path.empty() ? nullptr : path.c_str());
}

void notePagePlaying(int32_t scene, uint32_t clockMs) {
    showPagePlaying(scene, clockMs);
}

double pageTimeMs() {
    return emscripten_get_now();
}

void showPageScreen(PageScreen screen) {
    // The enumerator's position is what the page receives (Loading 0, Start 1, PlayAgain 2, None
    // 3), so reordering PageScreen changes which screen appears.
    showPageSetScreen(static_cast<int>(screen));
}

int pageGestures() {
    return showPageGestures();
}

double pageGestureTimeMs() {
    return showPageGestureTime();
}

void setPageTitle(const std::string& title) {
    showPageTitle(title.c_str());
}

void setPageState(const char* state) {
    showPageState(state);
}

void setPageStopDetail(const std::string& line) {
    showPageStopDetail(line.c_str());
}

void refusePage(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        // Puts "\n" only between lines, so {"a", "b"} gives "a\nb"; while the text is still empty
        // no separator is added, so {"", "b"} gives just "b".
        text += (text.empty() ? "" : "\n") + line;
    }
    showPageRefuse(text.c_str());
}
