#pragma once
#include <cstdint>

namespace zarvel {

// The draws that lay out the track. Outside a race they come from the game's one random
// source, as every other draw does. In a race both racers lay the same track: each draw
// follows from the race seed, the place of the segment on the track (scene, lap, code
// position) and the object it is for, so neither the racers' own draws (animations,
// pickups, power-ups) nor the order in which segments are reset can make the tracks part.
class TrackRandom {
public:
    // The race seed, agreed by the racers when the race starts.
    static void BeginRace(uint32_t seed);
    static void EndRace();
    static bool Racing();

    // A place of the track: a segment at a code position of a scene on a given lap.
    static uint64_t PlaceKey(int scene, int lap, int position);

    // While a scope lives, the draws are those of one object of one place (in a race).
    class Scope {
    public:
        Scope(uint64_t place, int object);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        uint64_t savedKey_;
        uint32_t savedCount_;
        bool savedActive_;
    };

    // From a up to b, never b (a when b <= a).
    static int Range(int a, int b);
};

}  // namespace zarvel
