#pragma once

namespace zarvel {

class CharacterCatalogue;
class PageMainGame;
class TerrainController;

// Builds the rankings page into its container (made with the other pages) and gives the
// run's rival panel and track signs their picture downloads.
class AchievementPage {
public:
    struct Parts {
        PageMainGame* page = nullptr;
        TerrainController* terrain = nullptr;
        const CharacterCatalogue* catalogue = nullptr;
    };
    static void Build(const Parts& parts);
};

}  // namespace zarvel
