#pragma once
#include <filesystem>
#include <string>

namespace zarvel {
class HeroController;
}

namespace zarvel::bench {

// The game as GameRuntime starts it, without its loop, for benchmarks and screenshots: a
// fresh store past the guide, the loading scene, then the menu. draw: the GL renderer
// (the caller has opened a window); else nothing is drawn.
bool Boot(const std::filesystem::path& dir, bool draw, std::string& err);
// Taps to play and runs frames until the run plays.
bool StartRun(std::string& err);
// StartRun, then a jetpack flight with the magnet, the multiplier and the sneakers.
bool StartFlight(std::string& err);
HeroController* Runner();
void Frames(int n);

}  // namespace zarvel::bench
