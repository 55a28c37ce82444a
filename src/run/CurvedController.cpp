/*
 * Lets four bend values wander independently, each with its own Drift, while the game is in play.
 * Start finds or adds the WorldBendState that FixedUpdate writes to; with curvedWorld at 0 the
 * object is switched off and bend is not set here.
 */
#include "run/CurvedController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "run/WorldBendState.h"
#include "state/Modules.h"

namespace zarvel {

void CurvedController::Start() {
    if (Modules::curvedWorld == 0) {
        gameObject()->SetActive(false);
        return;
    }
    bend = gameObject()->GetComponent<WorldBendState>();
    if (!bend) bend = gameObject()->AddComponent<WorldBendState>();
}

void CurvedController::Step(float& value, float lo, float hi, const platform::Vec2& speed,
                            Drift& d) {
    // Drawing a change takes a step of its own; the value moves from the next step on.
    if (!d.run) {
        d.change = platform::Random::Range(speed.x, speed.y) * Modules::speedGame;
        d.run = true;
        return;
    }
    value += d.change;
    // With hi 2, a value of 1.995 and a change of 0.01 give 2.005, which is clamped to 2 and ends
    // the drift, so a new change is drawn next step.
    if (value > hi || value < lo) {
        value = value > hi ? hi : lo;
        d.run = false;
    }
}

void CurvedController::FixedUpdate() {
    if (!bend || Modules::statusGame != StatusGame::play) return;
    Step(bend->xBend, minXBend, maxXBend, speedXBend, xBend_);
    Step(bend->yBend, minYBend, maxYBend, speedYBend, yBend_);
    Step(bend->xBias, minXBias, maxXBias, speedXBias, xBias_);
    Step(bend->yBias, minYBias, maxYBias, speedYBias, yBias_);
}

}  // namespace zarvel
