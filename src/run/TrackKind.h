#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace zarvel {

// What an object of a track segment is for: it decides its layer and its game data.
enum class TrackRole { ground, obstacle, pickup, decoration, structure };

// The kind of a track object, held as an enum; its name is the one the segment files use.
// Every kind is one entry of kKinds (value, name, role, whether a file may use it).
class TrackKind {
public:
    enum Value : uint8_t {
        floor,
        rail,
        roof,
        trapPanel,
        barrierLow,
        barrierHigh,
        barrierBlock,
        train,
        trainRamp,
        wallLeft,
        wallRight,
        coin,
        key,
        powerUp,
        tunnelStart,
        tunnelEnd,
        building,
        lamp,
        container,
        crane,
        tree,
        sign,
        pillar,
        bunting,
        segment,
        holder,
        letter,
    };
    struct Entry {
        Value value;
        const char* name;
        TrackRole role;
        bool inFiles;  // a segment file may name it (a challenge letter is made by the game)
    };
    static constexpr auto kKinds = std::to_array<Entry>({
        {floor, "floor", TrackRole::ground, true},
        {rail, "rail", TrackRole::ground, true},
        {roof, "roof", TrackRole::ground, true},
        {trapPanel, "trapPanel", TrackRole::ground, true},
        {barrierLow, "barrierLow", TrackRole::obstacle, true},
        {barrierHigh, "barrierHigh", TrackRole::obstacle, true},
        {barrierBlock, "barrierBlock", TrackRole::obstacle, true},
        {train, "train", TrackRole::obstacle, true},
        {trainRamp, "trainRamp", TrackRole::obstacle, true},
        {wallLeft, "wallLeft", TrackRole::obstacle, true},
        {wallRight, "wallRight", TrackRole::obstacle, true},
        {coin, "coin", TrackRole::pickup, true},
        {key, "key", TrackRole::pickup, true},
        {powerUp, "powerUp", TrackRole::pickup, true},
        {tunnelStart, "tunnelStart", TrackRole::pickup, true},
        {tunnelEnd, "tunnelEnd", TrackRole::pickup, true},
        {building, "building", TrackRole::decoration, true},
        {lamp, "lamp", TrackRole::decoration, true},
        {container, "container", TrackRole::decoration, true},
        {crane, "crane", TrackRole::decoration, true},
        {tree, "tree", TrackRole::decoration, true},
        {sign, "sign", TrackRole::decoration, true},
        {pillar, "pillar", TrackRole::decoration, true},
        {bunting, "bunting", TrackRole::decoration, true},
        {segment, "segment", TrackRole::structure, true},
        {holder, "holder", TrackRole::structure, true},
        {letter, "letter", TrackRole::pickup, false},
    });

    constexpr TrackKind(Value v = holder) : value_(v) {}
    // By name, for kinds written as text outside the segment files; a name that is no
    // kind is a holder, which draws nothing. The segment files are read with Find.
    TrackKind(std::string_view name) : value_(holder) { Find(name, *this); }
    TrackKind(const char* name) : TrackKind(std::string_view(name ? name : "")) {}
    TrackKind(const std::string& name) : TrackKind(std::string_view(name)) {}

    // The kind of that name; false when there is none.
    static constexpr bool Find(std::string_view name, TrackKind& out) {
        for (const Entry& e : kKinds)
            if (name == e.name) {
                out = e.value;
                return true;
            }
        return false;
    }

    constexpr Value value() const { return value_; }
    constexpr const Entry& entry() const { return kKinds[size_t(value_)]; }
    constexpr const char* Name() const { return entry().name; }
    constexpr TrackRole role() const { return entry().role; }
    operator std::string() const { return Name(); }

    friend constexpr bool operator==(TrackKind a, TrackKind b) { return a.value_ == b.value_; }
    friend std::ostream& operator<<(std::ostream& os, TrackKind k) { return os << k.Name(); }

private:
    Value value_;
};

// Every kind has its entry at the place of its value.
static_assert([] {
    for (size_t i = 0; i < TrackKind::kKinds.size(); ++i)
        if (size_t(TrackKind::kKinds[i].value) != i) return false;
    return true;
}());

}  // namespace zarvel
