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

// How a file is fetched.
struct PageFetch {
    // Take `path`.gz, a gzip copy of the file, where the server has one, and unpack it; the plain
    // file where it has not (or where the browser cannot unpack gzip).
    bool gzipCopy = false;
    // Hand the bytes, as they arrive, to the reader that a layer registered for the path
    // (Module.showFileReaders[path]: chunk(bytes), end(), fail(), and wantsWhole() where it may
    // need all of the file to begin) instead of the file system. Without a reader the file goes
    // to the file system whole.
    bool streamed = false;
    // The file is needed before the program can start: it counts in the progress bar. Of a
    // streamed one only its first part is needed (unless its reader wants it whole): the rest is
    // fetched once the other needed files are in, so that it takes none of the line from them.
    bool needed = false;
};

// Starts fetching `path`, relative to the page's address, into the same path of the program's
// file system. Fetches run side by side (the browser queues those beyond its connections). A
// request that fails on the way (no answer, a connection dropped, no data for a long time, a
// server error) is tried twice more, after a pause; an answer such as 404 is final.
void fetchPageFile(const std::string& path, const PageFetch& how);
// Each path fetched whole, as fetchPageFile does without options.
void fetchPageFiles(const std::vector<std::string>& paths);

enum class PageFileState {
    Unknown,  // never asked for
    Fetching, // asked for, no answer yet
    Arriving, // the server answered and the bytes are coming
    Arrived,  // in the file system (or handed to its reader) whole
    Failed,   // could not be had after its tries; pageFileProblem says why
};
PageFileState pageFileState(const std::string& path);
// Why a file failed, for a person: "404 not found", "the connection failed, 3 tries".
std::string pageFileProblem(const std::string& path);
// The fetches not finished yet (neither arrived nor failed).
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

// A line the page shows under the program's report if the program stops from now on (by exit with
// a status or abort): which file it was, and why.
void setPageStopDetail(const std::string& line);
// The page will not run the program (its address asks for what it cannot do): `lines` on screen
// and on the console, and the state "refused".
void refusePage(const std::vector<std::string>& lines);
