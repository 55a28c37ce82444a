#pragma once
namespace zarvel {

// What the registry's run operations (revive, game over) need from the run itself, which
// lives a room above: the run's page implements it and publishes it in Modules.runWorld.
class RunWorld {
public:
    virtual ~RunWorld() = default;
    // The runner and its world after a paid revive: item models off, registry reborn
    // (Modules::RebornGame), runner restarted, surroundings cleared, chaser restarted.
    virtual void RebornRunner() = 0;
    // Back to the menu, ready for the next run.
    virtual void ReturnToMenu() = 0;
};

}  // namespace zarvel
