#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// One track segment: its code, length and substitutions, and the objects that are put
// back in place every time the segment is placed.
class TerrainInformation : public platform::Behaviour {
public:
    std::string codeTerrain = "A00";
    float lengthTerrain = 5;
    std::vector<std::string> listTerrainRan;
    int percentRan = 0;
    bool supportMenu = true;
    platform::GameObject* objectTwoSide = nullptr;
    platform::GameObject* containDisplays = nullptr;
    platform::GameObject* containInsteads = nullptr;
    platform::GameObject* coinDisplays = nullptr;
    platform::GameObject* coinInsteads = nullptr;
    std::vector<platform::GameObject*> listObjectChilds;

    std::vector<platform::GameObject*> listDisplays;
    std::vector<platform::GameObject*> listInsteads;
    std::vector<platform::Vec3> listOriginPointDisplays;
    std::vector<platform::Vec3> listOriginPointInsteads;

    int runReset = 0;
    int typeReset = 0;
    bool startReset = false;
    int handelPerTime = 10;
    // Where the segment was last placed on the track (scene, lap, code position): in a race
    // the draws of its objects follow from it.
    uint64_t place = 0;

    // Collects the object lists; once per instance, by the pool build.
    void GetStart();
    // Puts the objects back: at once, or handleSafe spreads it over the next frames.
    void Restart(bool handleSafe);
    void Update() override;

    // Shows a display object at its place and starts its obstacle or pickup.
    static void StartObject(platform::GameObject* obj);

private:
    void StepSpreadReset();
    // Starts display object i with the draws of its place.
    void StartDisplay(size_t i);
    void Laid();
};

}  // namespace zarvel
