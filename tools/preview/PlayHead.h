#pragma once
// Where the show's state stands in the preview, and the clock value it stands at: rebuilt along
// the frame plan on a seek, a loop jump or a pause, advanced frame by frame while playing.
//
// A rebuilt state goes to the screen as it is. The pass that seeks while playing must not also
// advance it at the transport's clock, a millisecond or so on: the snow flicker would then show
// the picture after the one a paused preview (and show-capture --at) shows at that clock.
#include "show/ShowState.h"
#include "show/Sound.h"

#include <cstdint>
#include <functional>

class PlayHead {
  public:
    // `fps` is the frame plan that rebuilding follows; `setClock(now)` makes the show's own clock
    // read `now` (Space prints it) before each advance; the cues of every advance, rebuilding
    // included, go to `sounds`.
    PlayHead(int fps, std::function<void(uint32_t now)> setClock, SoundSink sounds);

    // The state at `ms` along the frame plan, as show-capture --at reaches it.
    void rebuildAt(uint32_t ms);
    // A playing frame at `now`: advances the show to it, unless the state was rebuilt since the
    // last frame drawn, which is then drawn as it is. Returns whether it advanced.
    bool playTo(uint32_t now);
    // The state has been drawn; the next playing frame advances it.
    void drawn() { fresh_ = false; }

    // The clock value of the state, the one to draw it at.
    uint32_t now() const { return now_; }
    const ShowState& state() const { return state_; }

  private:
    int fps_;
    std::function<void(uint32_t)> setClock_;
    SoundSink sounds_;
    ShowState state_;
    uint32_t now_ = 0;
    bool fresh_ = false;
};
