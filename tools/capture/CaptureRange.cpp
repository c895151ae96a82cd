#include "CaptureRange.h"

int64_t frameStartSample(int64_t n, int fps) {
    return n * MixRate / fps;
}

int64_t clockSample(uint32_t ms) {
    return int64_t(ms) * MixRate / 1000;
}

CaptureRange planCaptureRange(uint32_t fromMs, uint32_t toMs, int fps) {
    CaptureRange plan;
    plan.first = firstFrameAtOrAfter(fromMs, fps);
    plan.end = toMs > fromMs ? firstFrameAtOrAfter(toMs, fps) : plan.first;
    plan.firstSample = frameStartSample(plan.first, fps);
    plan.endSample = frameStartSample(plan.end, fps);
    return plan;
}
