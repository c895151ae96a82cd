// Page services over emscripten's main loop and PageWeb.js.
#include "platform/PageWeb.h"

#include <emscripten.h>

#include <cstdlib>

extern "C" {
char* showPageParameter(const char* name); // malloc'd, or null when absent
void showPageFetch(const char* path);
int showPageFetching();
void showPageSetScreen(int screen);
int showPageGestures();
double showPageGestureTime();
void showPageTitle(const char* title);
void showPageState(const char* state);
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
    value = found;
    std::free(found);
    return true;
}

void fetchPageFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        showPageFetch(path.c_str());
    }
}

int pageFilesFetching() {
    return showPageFetching();
}

double pageTimeMs() {
    return emscripten_get_now();
}

void showPageScreen(PageScreen screen) {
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
