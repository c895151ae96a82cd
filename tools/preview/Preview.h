#pragma once
// show-preview: the show, frame for frame, in a window with a transport.
#include "PreviewOptions.h"

#include <string>

// Runs the preview until Esc or the window is closed. Returns the process exit status: 0, or 1
// after a failure that it has reported on standard error (no window, no data folder).
int runPreview(const PreviewOptions& options);

// The last line runPreview wrote on standard error ("show-preview: ..."), "" before any.
std::string lastPreviewReport();
