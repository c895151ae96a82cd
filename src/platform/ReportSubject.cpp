#include "platform/ReportBox.h"

#include <exception>

namespace {
// The innermost subject of each thread: reports are made on the thread that reads the file.
thread_local ReportSubject* innermost = nullptr;
} // namespace

ReportSubject::ReportSubject(std::function<std::string()> describe)
    : describe_(std::move(describe)), outer_(innermost) {
    innermost = this;
}

ReportSubject::~ReportSubject() {
    innermost = outer_;
}

std::string ReportSubject::describeCurrent() {
    if (innermost == nullptr || !innermost->describe_) {
        return "";
    }
    // On the way to the end of the program: a description that fails leaves the line alone.
    try {
        return innermost->describe_();
    } catch (const std::exception&) {
        return "";
    }
}

std::string reportBoxText(const std::string& line) {
    const std::string about = ReportSubject::describeCurrent();
    if (about.empty()) {
        return line;
    }
    return line + "\n\n" + about +
           "\n\nTo see what to do about it, drop the folder that holds data on show-assets.exe.";
}
