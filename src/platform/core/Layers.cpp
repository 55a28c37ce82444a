/*
 * Keeps one process-wide table of layer names, indexed by layer number, and converts between
 * names, numbers and bit masks.
 */
#include "platform/core/Layers.h"

#include <array>

#include "platform/core/Log.h"

namespace zarvel::platform {
namespace {
// Built on first use. Slots without a name, such as 3, stay empty.
std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

void Layers::Define(int index, std::string name) {
    if (index < 0 || index >= kCount) {
        Log::Get().error("layer index {} out of range for '{}'", index, name);
        return;
    }
    Names()[index] = std::move(name);
}

// Empty slots are skipped so that they match no name; with duplicates the lowest index wins.
int Layers::NameToLayer(std::string_view name) {
    const auto& n = Names();
    for (int i = 0; i < kCount; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < kCount ? Names()[layer] : none;
}

// {"Water", "UI"} gives 1<<4 | 1<<5 = 48. Unknown names add no bit.
uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto name : names) {
        int l = NameToLayer(name);
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

}  // namespace zarvel::platform
