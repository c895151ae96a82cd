#pragma once
// The page that hosts a program in a browser: its animation frames, the parameters of its address,
// the files it fetches from beside itself, the user's gesture that lets it start, and what it
// shows around the canvas. The page itself (web/index.html) draws the screens; a bare page without
// them still runs.
#include <cstdint>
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
    // Take `path`.gz, a gzip copy of the file, where the server has one and it is still the
    // file (not older than it, the same size unpacked), and unpack it; the plain file where not
    // (or where the browser cannot unpack gzip, or the files come from a pack in memory).
    bool gzipCopy = false;
    // Hand the bytes, as they arrive, to the reader that a layer registered for the path
    // (Module.showFileReaders[path]: chunk(bytes), end(), fail(), and wantsWhole() where it may
    // need all of the file to begin) instead of the file system. Without a reader the file goes
    // to the file system whole.
    bool streamed = false;
    // The file is needed before the program can offer to start: it counts in the progress bar,
    // and no file that is not needed starts before the needed ones are in. Of a streamed one
    // only its first `neededBytes` are needed (all of it where 0, or where its reader wants it
    // whole); it then waits for the other needed files before it goes on.
    bool needed = false;
    uint32_t neededBytes = 0;
    // Files go lowest order first, a few at a time (a streamed one at once).
    int order = 0;
};

// Asks for `path`, relative to the page's address (or to the pack the page was given), into the
// same path of the program's file system. A request that fails on the way (no answer, a
// connection dropped, no data for a long time, a server error) is tried twice more, after a
// pause; an answer such as 404 is final.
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
// Whether every needed file is in (a streamed one: its needed part), or failed.
bool pageNeededFilesIn();
// Removes `path` from the program's file system: its bytes are not needed any more.
void forgetPageFile(const std::string& path);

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
// The file a frame waits for, shown over the canvas with how much of it has come; empty once no
// frame waits.
void setPageWaiting(const std::string& path);
// Tells the page the scene and the clock of the frame just played.
void notePagePlaying(int32_t scene, uint32_t clockMs);
// One word on the page's body (data-state) for styles and tests: where the program is.
void setPageState(const char* state);

// A line the page shows under the program's report if the program stops from now on (by exit with
// a status or abort): which file it was, and why.
void setPageStopDetail(const std::string& line);
// The page will not run the program (its address asks for what it cannot do): `lines` on screen
// and on the console, and the state "refused".
void refusePage(const std::vector<std::string>& lines);
