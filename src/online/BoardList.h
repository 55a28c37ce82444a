#pragma once
#include <memory>
#include <vector>

#include "online/ScoreRequests.h"
#include "platform/core/Prefab.h"

namespace zarvel::platform {
class GameObject;
class Transform;
struct Sprite;
}  // namespace zarvel::platform

namespace zarvel {

// How a board looks: the list (a child "Content" holding its first row "Item") and the
// further "Item" each later row adds under "Content". Rows carry "Avatar" (image),
// "Name", "Score" and "Index" (texts).
struct BoardTemplate {
    platform::Prefab list;
    platform::Prefab row;
};

// A leaderboard's rows as the player sees them: numbered by their line in the reply,
// every other line on the row-line colour, each player's picture loaded into its row.
class BoardList {
public:
    using SpriteList = std::vector<std::shared_ptr<platform::Sprite>>;

    // A filled copy of the template under parent, or null when there are no rows. One
    // slot per row is appended to avatars; with loadAvatars the pictures are fetched and
    // land in their slot and their row (the downloads go with the list).
    static platform::GameObject* Build(const BoardTemplate& board,
                                       const std::vector<BoardRow>& rows,
                                       platform::Transform* parent, SpriteList& avatars,
                                       bool loadAvatars);
};

}  // namespace zarvel
