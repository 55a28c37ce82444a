// The count-up text of the result and shop pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "run/EffectUpScore.h"

namespace zarvel::test {
namespace {

// Each step adds a tenth of the target: 1000 / 10 = 100, so frame i shows (i + 1) x 100. Twelve
// frames leave two after the last step for the effect to end. Size and colour are set before the
// start because the effect must return to them.
TEST(EffectUpScoreTest, CountsUpInTenStepsPulsingAndComesBack) {
    auto* go = platform::GameObject::Create("TextScore");
    auto* text = go->AddComponent<platform::Text>();
    text->fontSize = 20;
    text->color = platform::Color{1, 1, 1, 1};
    auto* effect = go->AddComponent<EffectUpScore>();
    effect->StartEffect(1000);
    std::vector<std::string> shown;
    float biggest = 0;
    for (int i = 0; i < 12; ++i) {
        platform::Engine::Get().Frame(0.02);
        shown.push_back(text->text);
        // Keeps the maximum, because the pulse has already shrunk back by the last frame.
        biggest = std::max(biggest, text->fontSize);
    }
    EXPECT_EQ(shown[0], "100");
    EXPECT_EQ(shown[4], "500");
    EXPECT_EQ(shown[9], "1000");
    EXPECT_FLOAT_EQ(biggest, 25) << "five points larger at the peak";
    EXPECT_FALSE(effect->mesEffect);
    EXPECT_FLOAT_EQ(text->fontSize, 20);
    EXPECT_EQ(text->color, (platform::Color{1, 1, 1, 1}));
    platform::Engine::Shutdown();
}

}  // namespace
}  // namespace zarvel::test
