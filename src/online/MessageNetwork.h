#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Prefab.h"
#include "platform/core/Task.h"

namespace zarvel::platform {
class InputField;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// The lobby: the player's and the room's names, the open rooms (at most ten), create,
// random join and join by row; its second tab is the multiplayer board.
class MessageNetwork : public platform::Behaviour {
public:
    static constexpr int kMaxRooms = 10;
    static constexpr int kBoardRows = 10;

    platform::GameObject* contentFullA = nullptr;
    platform::Text* loadingTextA = nullptr;
    platform::InputField* inputNamePlay = nullptr;
    platform::InputField* inputNameRoom = nullptr;
    platform::GameObject* contentListRoom = nullptr;  // holds the row template "Item"
    // Builds one row ("Item(Clone)") with "Member" and "Name" texts and a ButtonRoom.
    platform::Prefab rowTemplate;
    platform::GameObject* quickMessageBox = nullptr;
    platform::Text* textContentMessage = nullptr;
    platform::Color originColorPlay{}, originColorRoom{};
    platform::GameObject* panelNetwork = nullptr;
    platform::GameObject* panelRanking = nullptr;
    // The board's rows, "Row0".. under panelRanking, each with "Name" and "Value" texts.
    platform::GameObject* contentRanking = nullptr;
    platform::Text* loadingRanking = nullptr;
    // Captions: the two tabs and the create and random-join buttons.
    platform::Text* textRooms = nullptr;
    platform::Text* textRanking = nullptr;
    platform::Text* textCreate = nullptr;
    platform::Text* textRandom = nullptr;
    platform::GameObject* roomBox = nullptr;  // opened when this player is in a room

    void CallStart();
    void ButtonCreateRoom();
    void ButtonJoinRandom();
    void ButtonJoinSelect(const std::string& nameRoom);
    void ButtonCloseBox();
    void ButtonNetwork();
    void ButtonRanking();
    void ShowQuickMessage(const std::string& text);
    void UpdateLanguages();
    // Trimmed; stored and saved when non-empty, else the field's placeholder turns red.
    bool CheckName(platform::InputField* input, bool room);
    // The rows shown after the last refresh (tests read them).
    int shownRooms = 0;

private:
    void RefreshList();
    void HideQuickMessage();
    void RestoreColors();
    platform::Task LoadBoard();
    bool listShown_ = false;
};

}  // namespace zarvel
