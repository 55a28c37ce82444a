#include "online/MessageNetwork.h"

#include "online/ButtonRoom.h"
#include "online/MessageRoom.h"
#include "online/NetworkMagnager.h"
#include "online/ScoreRequests.h"
#include "platform/core/GameObject.h"
#include "platform/http/HttpRequest.h"
#include "platform/rooms/RoomClient.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

// Blank input gives an empty string, which CheckName takes as no name. For "  Ann " the first kept
// index is 2 and the last is 4, so 3 characters are copied.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A row that lacks the child, or whose child has no Text, is left unchanged.
void SetChildText(GameObject* row, const char* child, const std::string& value) {
    if (auto* t = row->transform().Find(child))
        if (auto* text = t->gameObject()->GetComponent<Text>()) text->SetText(value);
}

}  // namespace

void MessageNetwork::UpdateLanguages() {
    LocalText::SetA(textRooms, AllLanguages::menuRooms);
    LocalText::SetA(textRanking, AllLanguages::topTopMultiplayer);
    LocalText::SetA(textCreate, AllLanguages::menuCreateRoom);
    LocalText::SetA(textRandom, AllLanguages::menuJoinRandom);
    for (InputField* input : {inputNamePlay, inputNameRoom}) {
        if (!input) continue;
        LocalText::SetA(input->placeholder, input == inputNamePlay ? AllLanguages::menuPlayerName
                                                                   : AllLanguages::menuRoomName);
        // Names are typed in any script; the language's font covers its own.
        LocalText::FontA(input->textComponent);
    }
    LocalText::SetA(loadingTextA, AllLanguages::topLoading);
    LocalText::SetA(loadingRanking, AllLanguages::topLoading);
}

void MessageNetwork::CallStart() {
    UpdateLanguages();
    if (inputNamePlay) inputNamePlay->SetText(Modules::namePlayOnline);
    if (inputNameRoom) inputNameRoom->SetText(Modules::nameRoomOnline);
    if (inputNamePlay && inputNamePlay->placeholder)
        originColorPlay = inputNamePlay->placeholder->color;
    if (inputNameRoom && inputNameRoom->placeholder)
        originColorRoom = inputNameRoom->placeholder->color;
    if (contentFullA) contentFullA->SetActive(false);
    if (loadingTextA) loadingTextA->gameObject()->SetActive(true);
    listShown_ = false;
    // The lobby opens the connection itself when the quick match has not.
    if (auto* net = NetworkMagnager::Current()) net->Connect();
    ButtonNetwork();
    CancelInvoke(&MessageNetwork::RefreshList);
    InvokeRepeating(&MessageNetwork::RefreshList, 0, 3);
}

// Does nothing while unconnected, during a race or while the dialog is inactive. The timer goes on
// in the meantime, so the list appears by itself on a later tick.
void MessageNetwork::RefreshList() {
    NetworkMagnager* net = NetworkMagnager::Current();
    if (!net || !net->Connected() || Modules::startViewOnline || !gameObject()->activeSelf())
        return;
    if (!listShown_) {
        listShown_ = true;
        if (contentFullA) contentFullA->SetActive(true);
        if (loadingTextA) loadingTextA->gameObject()->SetActive(false);
    }
    if (net->InRoom()) {
        // In a room: its dialog takes over until the room is left.
        if (roomBox && !DeactiveMessageBox::IsOpen(roomBox)) {
            // Reached only when the dialog is not open yet; otherwise CallStart would reset it on
            // each tick spent in the room.
            DeactiveMessageBox::OpenBox(roomBox);
            if (auto* room = roomBox->GetComponent<MessageRoom>()) room->CallStart();
        }
        return;
    }
    if (!contentListRoom) return;
    // Walks a copy of the children, so that destroying rows cannot disturb the loop. "Item" is the
    // template and is merely hidden; the "Item(Clone)" rows of the last refresh are destroyed.
    for (auto* child : std::vector<Transform*>(contentListRoom->transform().children())) {
        if (child->gameObject()->name() == "Item")
            child->gameObject()->SetActive(false);
        else
            GameObject::Destroy(child->gameObject());
    }
    shownRooms = 0;
    if (!rowTemplate) return;
    for (const RoomInfo& room : net->Client().RoomList()) {
        // With 14 open rooms, the first 10 get rows and shownRooms ends at 10.
        if (shownRooms >= kMaxRooms) break;
        GameObject* row = Instantiate(rowTemplate, &contentListRoom->transform());
        SetChildText(row, "Member",
                     std::to_string(room.memberCount) + "/" + std::to_string(room.maxMembers));
        SetChildText(row, "Name", room.name);
        // The button needs both the room's name and this lobby to lead back to ButtonJoinSelect.
        if (auto* button = row->GetComponent<ButtonRoom>()) {
            button->nameRoom = room.name;
            button->networkManagerBox = this;
        }
        ++shownRooms;
    }
}

bool MessageNetwork::CheckName(InputField* input, bool room) {
    if (!input) return false;
    const std::string name = Trim(input->text());
    if (name.empty()) {
        if (input->placeholder) input->placeholder->color = Color{1, 0, 0, 1};
        CancelInvoke(&MessageNetwork::RestoreColors);
        Invoke(&MessageNetwork::RestoreColors, 1);
        return false;
    }
    input->SetText(name);
    if (room) {
        Modules::nameRoomOnline = name;
        Modules::SaveNetworkNameRoom();
    } else {
        Modules::namePlayOnline = name;
        Modules::SaveNetworkNamePlay();
        if (auto* net = NetworkMagnager::Current()) net->Client().SetPlayerName(name);
    }
    return true;
}

void MessageNetwork::RestoreColors() {
    if (inputNamePlay && inputNamePlay->placeholder)
        inputNamePlay->placeholder->color = originColorPlay;
    if (inputNameRoom && inputNameRoom->placeholder)
        inputNameRoom->placeholder->color = originColorRoom;
}

void MessageNetwork::ButtonCreateRoom() {
    auto* net = NetworkMagnager::Current();
    // The checks stop at the first failure: with both fields empty, only the player's name turns
    // red. Passing them also saves the names, which is why the room name is then read from
    // Modules.
    if (!net || !CheckName(inputNamePlay, false) || !CheckName(inputNameRoom, true)) return;
    if (!net->Client().CreateRoom(Modules::nameRoomOnline, 2))
        ShowQuickMessage(LocalText::Of(AllLanguages::menuRoomExists));
}

// Success shows nothing here. RefreshList opens the room dialog on a later tick, once the client
// reports that it is in a room; the other two ways into a room work alike.
void MessageNetwork::ButtonJoinRandom() {
    auto* net = NetworkMagnager::Current();
    if (!net || !CheckName(inputNamePlay, false)) return;
    if (!net->Client().JoinRandomRoom())
        ShowQuickMessage(LocalText::Of(AllLanguages::menuNoRoomFound));
}

void MessageNetwork::ButtonJoinSelect(const std::string& nameRoom) {
    auto* net = NetworkMagnager::Current();
    if (!net || !CheckName(inputNamePlay, false)) return;
    if (!net->Client().JoinRoom(nameRoom))
        ShowQuickMessage(LocalText::Of(AllLanguages::menuRoomStarted));
}

void MessageNetwork::ShowQuickMessage(const std::string& text) {
    CancelInvoke(&MessageNetwork::HideQuickMessage);
    if (quickMessageBox) quickMessageBox->SetActive(true);
    LocalText::FontB(textContentMessage);
    if (textContentMessage) textContentMessage->SetText(text);
    Invoke(&MessageNetwork::HideQuickMessage, 1);
}

void MessageNetwork::HideQuickMessage() {
    if (quickMessageBox) quickMessageBox->SetActive(false);
}

void MessageNetwork::ButtonCloseBox() {
    DeactiveMessageBox::PlayButtonSound();
    CancelInvoke(&MessageNetwork::RefreshList);
    CancelInvoke(&MessageNetwork::HideQuickMessage);
    HideQuickMessage();
    DeactiveMessageBox::CloseBox(gameObject());
}

void MessageNetwork::ButtonNetwork() {
    if (panelNetwork) panelNetwork->SetActive(true);
    if (panelRanking) panelRanking->SetActive(false);
}

void MessageNetwork::ButtonRanking() {
    if (panelNetwork) panelNetwork->SetActive(false);
    if (panelRanking) panelRanking->SetActive(true);
    if (loadingRanking) loadingRanking->gameObject()->SetActive(true);
    // Drops a load still under way, so that pressing the tab repeatedly does not leave several
    // filling the same rows.
    StopAllTasks();
    StartTask(LoadBoard());
}

Task MessageNetwork::LoadBoard() {
    using Board = ScoreRequests::Board;
    HttpRequest request = HttpRequest::PostForm(ScoreRequests::BoardAddress(Board::Multiplayer),
                                                ScoreRequests::BoardForm(Board::Multiplayer));
    for (double waited = 0; !request.isDone() && waited < Modules::maxTime;
         waited += Modules::requestTime)
        co_await Seconds{Modules::requestTime};
    HttpReply reply = co_await request;
    auto rows = ScoreRequests::ParseBoard(reply.text());
    if (loadingRanking) {
        // A board nobody is on yet says so instead of a list of nothing.
        loadingRanking->gameObject()->SetActive(rows.empty());
        LocalText::SetA(loadingRanking,
                        rows.empty() ? AllLanguages::topNoRaces : AllLanguages::topLoading);
    }
    if (!contentRanking) co_return;
    for (int i = 0; i < kBoardRows; ++i) {
        auto* t = contentRanking->transform().Find("Row" + std::to_string(i));
        if (!t) continue;
        const bool has = size_t(i) < rows.size();
        t->gameObject()->SetActive(has);
        if (!has) continue;
        SetChildText(t->gameObject(), "Name", std::to_string(i + 1) + ". " + rows[size_t(i)].name);
        SetChildText(t->gameObject(), "Value", rows[size_t(i)].value);
    }
}

}  // namespace zarvel
