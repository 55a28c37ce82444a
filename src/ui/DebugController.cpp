#include "ui/DebugController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void DebugController::Awake() {
    Modules::textDebug = textDebug;
}

void DebugController::Start() {
    if (!checkFPS) return;
    InvokeRepeating(&DebugController::UpdateFPS, 1.0, 1.0);
    InvokeRepeating(&DebugController::CleanText, 3.0, 3.0);
}

void DebugController::Update() {
    const float dt = Time::unscaledDeltaTime;
    // Moves a tenth of the way to the new frame time: 0.020 s followed by 0.030 s gives 0.021 s.
    // Zero means no sample yet.
    smoothedDelta_ = smoothedDelta_ <= 0 ? dt : smoothedDelta_ + (dt - smoothedDelta_) * 0.1f;
}

void DebugController::UpdateFPS() {
    if (!textDebug || smoothedDelta_ <= 0) return;
    textDebug->SetText(textDebug->text + "\nFPS:" + std::to_string(int(1.0f / smoothedDelta_)));
}

void DebugController::CleanText() {
    if (!textDebug) return;
    const std::string& t = textDebug->text;
    if (std::count(t.begin(), t.end(), '\n') + 1 <= kMaxLines) return;
    // Keep the last 30 lines.
    size_t cut = t.size();
    // Each pass steps back one newline. With 31 lines the thirtieth step lands on the first
    // newline, so one line goes.
    for (int lines = 0; lines < kMaxLines && cut != std::string::npos; ++lines)
        cut = cut == 0 ? std::string::npos : t.rfind('\n', cut - 1);
    if (cut != std::string::npos) textDebug->SetText(t.substr(cut + 1));
}

}  // namespace zarvel
