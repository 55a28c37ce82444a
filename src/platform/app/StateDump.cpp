/*
 * Collects a JSON snapshot of the running game and a list of its active objects. Other code
 * registers named providers, which run at each Build, so whatever they capture must live until
 * Reset or replacement.
 */
#include "platform/app/StateDump.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace zarvel::platform {
namespace {
std::vector<std::pair<std::string, std::function<nlohmann::json()>>>& Sections() {
    static std::vector<std::pair<std::string, std::function<nlohmann::json()>>> s;
    return s;
}
void Walk(Transform& t, std::vector<std::string>& out) {
    // An inactive object ends the walk here, leaving out its whole subtree.
    if (!t.gameObject()->activeInHierarchy()) return;
    out.push_back(t.gameObject()->Path());
    for (auto* c : t.children()) Walk(*c, out);
}
}  // namespace

void StateDump::AddSection(const std::string& name, std::function<nlohmann::json()> provider) {
    for (auto& [n, p] : Sections())
        if (n == name) {
            // A repeated name replaces the old provider and keeps its place in the order.
            p = std::move(provider);
            return;
        }
    Sections().emplace_back(name, std::move(provider));
}

nlohmann::json StateDump::Build() {
    nlohmann::json j;
    j["scene"] = SceneManager::GetActiveScene().name();
    j["time"] = Time::time;
    // Sections are written last, so one named "scene" or "time" would overwrite the built-in
    // value.
    for (auto& [name, provider] : Sections()) j[name] = provider();
    return j;
}

std::vector<std::string> StateDump::ActiveTree() {
    std::vector<std::string> out;
    for (auto* root : Engine::Get().AllRoots()) Walk(root->transform(), out);
    return out;
}

void StateDump::Reset() {
    Sections().clear();
}

}  // namespace zarvel::platform
