#pragma once
// The page that hosts a program in a browser: its animation frames, the parameters of its address,
// the files it fetches from beside itself, the user's gesture that lets it start, and what it
// shows around the canvas. The page itself (web/index.html) draws the screens; a bare page without
// them still runs.
#include <string>
#include <vector>

// Calls `frame` on every animation frame of the page from now on. Does not return to its caller:
// the browser's event loop takes over.
void runPageFrames(void (*frame)());
// No more frames; the canvas keeps what was drawn last.
void stopPageFrames();

// The value of parameter `name` in the page's address (?name=value&...), percent-decoded; false
// when the address has no such parameter.
bool pageParameter(const char* name, std::string& value);

// Fetches each path, relative to the page's address, into the same path of the program's file
// system. A file that the server does not give (404 or any failure) is left out, as a file missing
// from a disk would be. pageFilesFetching() counts the fetches not finished yet.
void fetchPageFiles(const std::vector<std::string>& paths);
int pageFilesFetching();

// Milliseconds on the page's monotonic clock (performance.now()), fractional.
double pageTimeMs();

// What the page shows over the canvas. Start and PlayAgain wait for a gesture: a click, a touch
// or a key other than Esc (which browsers do not count as one). The gesture hides the screen,
// counts in pageGestures(), and lets the page play sound.
enum class PageScreen { Loading, Start, PlayAgain, None };
void showPageScreen(PageScreen screen);
int pageGestures();
// Page time (pageTimeMs) of the latest gesture.
double pageGestureTimeMs();

void setPageTitle(const std::string& title);
// One word on the page's body (data-state) for styles and tests: where the program is.
void setPageState(const char* state);
