#pragma once
// The last line of a program that ends on an error (a fatal report, an "Error:" line), shown once
// more where the person can read it. Call it after the line has been written to `stream` and
// flushed; it returns when the person has dismissed it.
//
// On Windows a double-clicked console program gets a console of its own that closes when the
// program ends, taking the line with it: when `stream` is such a console, or is no stream at all,
// the line is shown in a message box titled `title` (any window of the program is hidden first,
// so that a full-screen one on top does not cover the box). A console that another process
// shares (the Command Prompt or PowerShell it was started from), a file or a pipe keeps the line
// after the program has ended, and then nothing is shown. Elsewhere (a terminal, a page) the line
// already is where the person reads it, and this does nothing.
//
// The box says more than the line: under it, the file the report is about and what is wrong with
// it in plain words, when the code that was reading the file named it (ReportSubject). The line
// on the stream stays exactly what the program writes.
//
// `line` is UTF-8, without its line end.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

void showReportBox(std::FILE* stream, const char* line, const char* title = "show");

// Names the file that a report made on this thread is about, for as long as it lives: code that
// reads a file makes one around the reading. `describe` gives one line that names the file and
// says what is wrong with it ("data/zvq.tga: ..."), or "" when it finds nothing wrong; it is
// called only when a box is shown, after the report, so it costs nothing on the way to a good
// file. Subjects nest: the innermost counts.
class ReportSubject {
  public:
    explicit ReportSubject(std::function<std::string()> describe);
    ~ReportSubject();
    ReportSubject(const ReportSubject&) = delete;
    ReportSubject& operator=(const ReportSubject&) = delete;

    // What the innermost subject of this thread says now; "" when there is none, or when it
    // finds nothing to say (or fails to).
    static std::string describeCurrent();

  private:
    std::function<std::string()> describe_;
    ReportSubject* outer_;
};

// The subject that code reading a file makes around the reading: a ReportSubject with `describe`
// where reports may be shown in a box (Windows), an empty one elsewhere, where nothing would ever
// ask and the description (the words for a bad file, with what they need) would only make the
// program larger, the page by a third.
template <typename Describe> ReportSubject reportSubject(Describe&& describe) {
#ifdef _WIN32
    return ReportSubject(std::forward<Describe>(describe));
#else
    (void)describe;
    return ReportSubject(nullptr);
#endif
}

// The box's text for `line`: the line, and under it, after a blank line, what the current
// subject says with where to find what to do about it. Only the line when there is no subject.
std::string reportBoxText(const std::string& line);

// Whether what is written to `stream` is lost when the program ends: it goes to a console that
// closes with the program (a double-clicked console program's own), or nowhere. False where the
// person reads the stream after the end: a shared console, a terminal, a file, a pipe; and always
// outside Windows.
bool linesVanishWithProgram(std::FILE* stream);

// For a program whose console closes with it (linesVanishWithProgram(stdout)): writes "Press any
// key to close this window." and waits for a key, so that its lines can be read. Does nothing
// where the console stays, and outside Windows.
void holdConsoleUntilKey();
