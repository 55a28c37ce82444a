#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zarvel::platform {

// 32 named layers. The engine names a few; the game names the rest at start-up.
class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;

    static void Define(int index, std::string name);
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static const std::string& LayerToName(int layer);
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static constexpr uint32_t kAll = 0xffffffffu;
};

}  // namespace zarvel::platform
