#pragma once
// Private to the SDL backends (display, preview window, live sound): what each does the same way
// when it brings SDL up.
#include <SDL.h>

// Starts the SDL subsystems `flags` (SDL_InitSubSystem) with SDL's own signal handlers off: SDL
// would turn SIGINT and SIGTERM into a quit event, and Ctrl-C and kill must end the process at
// once, as they end any console program. 0, or SDL's negative error code.
int startSdl(Uint32 flags);

// Asks for the show's GL context: compatibility profile, double-buffered RGB with 8 bits a channel,
// and no alpha, depth, stencil or accumulation buffer.
void requestShowPixelFormat();
