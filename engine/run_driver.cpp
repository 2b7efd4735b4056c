#include "engine/run_driver.h"

#include "platform/com/ole_date_time.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<double> g_pauseScale{1.0};

} // namespace

bool RunVariantForModes(int nOutputMode, int nSourceMode, RunVariant& variant) {
    if (nOutputMode == 1 && nSourceMode == 1)
        variant = RunVariant::NewPstSingle;
    else if (nOutputMode == 1 && nSourceMode == 2)
        variant = RunVariant::NewPstMulti;
    else if (nOutputMode == 2 && nSourceMode == 1)
        variant = RunVariant::OriginalPstSingle;
    else if (nOutputMode == 2 && nSourceMode == 2)
        variant = RunVariant::OriginalPstMulti;
    else
        return false;
    return true;
}

QString FormatRunStartTime(const COleDateTime& time) {
    return time.Format(QStringLiteral("%b-%d-%Y_%I-%M-%S-%p)"));
}

void PauseRun(int nMilliseconds) {
    const double scaled = nMilliseconds * g_pauseScale.load();
    if (scaled > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(scaled));
}

void SetRunPauseScale(double scale) {
    g_pauseScale.store(scale < 0 ? 0.0 : scale);
}

double RunPauseScale() {
    return g_pauseScale.load();
}
