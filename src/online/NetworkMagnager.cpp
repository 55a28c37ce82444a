#include "online/NetworkMagnager.h"

#include <chrono>
#include <limits>
#include <optional>

#include "online/MessageFindOpponent.h"
#include "online/NameList.h"
#include "online/RaceCall.h"
#include "online/RunEffectViewEnemy.h"
#include "online/SendViewEnemyNew.h"
#include "platform/assets/ImageCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/rooms/RoomClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "run/PageMainGame.h"
#include "run/TerrainController.h"
#include "state/ButtonStatus.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

constexpr int kAvatarSize = 128;

RunEffectViewEnemy* ViewPanel() {
    return Modules::panelViewEnemy
               ? Modules::panelViewEnemy.get()->GetComponent<RunEffectViewEnemy>()
               : nullptr;
}

}  // namespace

NetworkMagnager::NetworkMagnager() = default;
NetworkMagnager::~NetworkMagnager() = default;

void NetworkMagnager::Awake() {
    current_ = this;
    Modules::networkManager = gameObject();
    Modules::raceSession = {this, this};
}

void NetworkMagnager::OnDestroy() {
    if (client_) {
        client_->SetListener(nullptr);
        client_->Disconnect();
    }
    if (current_ == this) current_ = nullptr;
}

// Builds the client on first use, so regions must be set before that. The queries below test
// client_ directly and answer false or 0 without creating one.
RoomClient& NetworkMagnager::Client() {
    if (!client_) {
        RoomClientSettings settings;
        settings.regions = regions;
        settings.playerName = Modules::namePlayOnline;
        client_ = std::make_unique<RoomClient>(std::move(settings));
        client_->SetListener(this);
    }
    return *client_;
}

void NetworkMagnager::Update() {
    if (client_) client_->Service(0);
}

bool NetworkMagnager::Connected() const {
    return client_ && client_->IsConnected();
}
bool NetworkMagnager::InRoom() const {
    return client_ && client_->InRoom();
}
bool NetworkMagnager::InLobby() const {
    return client_ && client_->InLobby();
}
bool NetworkMagnager::IsHost() const {
    return client_ && client_->IsMasterClient();
}

int NetworkMagnager::MemberCount() const {
    if (!client_) return 0;
    auto room = client_->CurrentRoom();
    return room ? room->memberCount : 0;
}

void NetworkMagnager::Connect() {
    // The lobby and other callers may ask freely: an open connection or a running attempt makes
    // this a no-op. OnConnected and OnDisconnected lower the flag, and an attempt that fails to
    // start leaves it down, so a later call can try again.
    if (Connected() || connecting_) return;
    // An existing client may still hold the name it was built with.
    Client().SetPlayerName(Modules::namePlayOnline);
    lastReason_.clear();
    connecting_ = Client().Connect(kGameVersion);
}

// The text is kept as well as shown, because ToJson reports it later.
void NetworkMagnager::SetReason(std::string reason) {
    lastReason_ = std::move(reason);
    if (auto* box = FindBox()) box->ShowReason(lastReason_);
}

MessageFindOpponent* NetworkMagnager::FindBox() const {
    return messageFindBox ? messageFindBox->GetComponent<MessageFindOpponent>() : nullptr;
}

// ---- the start handshake ------------------------------------------------------------

SendViewEnemyNew* NetworkMagnager::MakeStream(uint32_t objectId, const std::string& name,
                                              bool writing) {
    auto* go = GameObject::Create(name, &transform());
    auto* stream = go->AddComponent<SendViewEnemyNew>();
    stream->objectId = objectId;
    // The stream borrows the client; this manager remains its owner. All fields are set before
    // CallStart.
    stream->client = client_.get();
    stream->myImage = imageShowLive;
    stream->isWriting = writing;
    if (cameraRender) stream->myRender = cameraRender->targetTexture;
    stream->CallStart();
    return stream;
}

void NetworkMagnager::DestroyStream(SendViewEnemyNew*& stream) {
    if (!stream) return;
    // A writer's count is folded into the total before the writer goes. With 40 folded and a new
    // writer at 5, ToJson reports 45. The room object is destroyed only by the side that writes
    // it; a reader just drops its local object.
    if (stream->isWriting) {
        framesSent += stream->framesSent;
        if (client_) client_->DestroyObject(stream->objectId);
    }
    GameObject::Destroy(stream->gameObject());
    // The pointer comes in by reference, so this clears syncWrite or syncRead itself and a second
    // call does nothing.
    stream = nullptr;
}

void NetworkMagnager::CreateWriter(const char* templateName) {
    // Any earlier writer is removed first, so at most one is held.
    DestroyStream(syncWrite);
    auto id = Client().CreateObject(templateName);
    if (!id) {
        Log::Get().warn("race: cannot create the stream object {}", templateName);
        return;
    }
    syncWrite = MakeStream(*id, std::string(templateName) + "(Clone)", true);
}

void NetworkMagnager::CreateReader(const char* templateName) {
    DestroyStream(syncRead);
    // Without the other racer's object there is no picture; the race still starts.
    const RoomObject* object = Client().FindObject(std::string(templateName) + "(Clone)");
    // An object owned by this player is refused, since reading it would show the player's own
    // picture as the rival's.
    if (!object || object->isMine) return;
    syncRead = MakeStream(object->id, object->name, false);
}

void NetworkMagnager::StartGame() {
    if (!IsHost()) return;
    Client().SetRoomOpen(false);
    CreateWriter(kSyncServer);
    Client().RPC(WireName(RaceCall::SendSyncServer), RpcTarget::Others);
}

void NetworkMagnager::SendStartGame(uint32_t trackSeed) {
    if (cameraRender) cameraRender->SetEnabled(true);
    // The same track on both sides, whatever each racer's own progress: the tutorial (which
    // lays no obstacles) is skipped, unsaved, and the row starts over from the race seed.
    if (Modules::gameGuide == GameGuide::YES) Modules::gameGuide = GameGuide::NO;
    if (auto* track = TerrainController::Main()) track->StartRaceTrack(trackSeed);
    Modules::startViewOnline = true;
    framesSent = framesReceived = 0;
    raceHost = IsHost();
    startedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    lastResult.clear();
    // The other racer's picture is up from the first frame of the run, rival list or not.
    if (auto* panel = ViewPanel()) {
        panel->ResetView();
        panel->gameObject()->SetActive(true);
    }
    if (auto* page = PageMainGame::Current()) page->ClickPlayGame(false);
    for (auto* box : {messageFindBox, networkBox, roomBox})
        if (box) box->SetActive(false);
    if (auto* box = FindBox()) box->isClose = true;
    Log::Get().info("race: start");
}

// ---- room operations ----------------------------------------------------------------

void NetworkMagnager::KickPlayer() {
    if (!IsHost() || Modules::listNamePlayer.size() < 2) return;
    Client().RPC(WireName(RaceCall::SendKickPlayer), RpcTarget::Others,
                 {Modules::listNamePlayer[1]});
}

// Outside a room, or when the leave request is refused, no callback is to be expected, so the
// local state is reset at once.
void NetworkMagnager::CancelRoom() {
    if (InRoom() && Client().LeaveRoom()) return;  // OnRoomLeft resets
    ResetRoom();
}

void NetworkMagnager::DisconectNetwork() {
    if (client_) client_->Disconnect();
}

void NetworkMagnager::SyncAvatar() {
    if (Modules::fbMyAvatar && Modules::fbMyAvatar->texture) {
        std::vector<uint8_t> bytes;
        if (ImageCodec::EncodeJpeg(*Modules::fbMyAvatar->texture, 75, &bytes, nullptr) &&
            Client().RPC(WireName(RaceCall::SendSyncAvatar), RpcTarget::Others,
                         {RoomValue(std::move(bytes))}))
            return;
    }
    Client().RPC(WireName(RaceCall::SendNullAvatar), RpcTarget::Others);
}

void NetworkMagnager::ResetRoom() {
    DestroyStream(syncWrite);
    DestroyStream(syncRead);
    if (cameraRender) cameraRender->SetEnabled(false);
    Modules::listNamePlayer = {};
    if (Modules::startViewOnline && Modules::panelViewEnemy.get())
        if (auto* panel = ViewPanel()) panel->StartView(false);
    if (auto* page = PageMainGame::Current(); page && page->buttonPause)
        if (auto* pause = page->buttonPause->GetComponent<ButtonStatus>()) pause->Enable();
    // A quick match between rooms keeps searching. It may hear of the old room's end
    // twice (the host went, and the service then closed the room), so the flag holds
    // until the search is in its next room.
    if (auto* box = FindBox(); box && box->rejoining) return;
    if (messageFindBox) messageFindBox->SetActive(false);
    if (auto* box = FindBox()) box->isClose = true;
}

// ---- callbacks ----------------------------------------------------------------------

void NetworkMagnager::OnConnected() {
    connecting_ = false;
    Log::Get().info("race: connected to {}", Client().BestRegion());
}

void NetworkMagnager::OnRoomCreated() {
    auto* box = FindBox();
    const bool quick = box && box->createPending;
    if (box) box->createPending = false;
    if (quick && box->isClose) {
        // The quick match was closed while its room was on the way. A room the lobby
        // asked for is kept.
        Client().LeaveRoom();
        return;
    }
    Modules::listNamePlayer = {Modules::namePlayOnline};
    Log::Get().debug("created a room");
}

void NetworkMagnager::OnCreateRoomFailed(const std::string& reason) {
    Log::Get().info("race: room not created: {}", reason);
    if (auto* box = FindBox(); box && box->createPending) {
        // The quick match asks again at its next check instead of waiting for nothing.
        box->createPending = false;
        box->randomRoom = false;
    }
}

void NetworkMagnager::OnRoomJoined() {
    if (auto* box = FindBox(); box && box->createPending) {
        // The quick match found a room (one it made is handled above).
        box->createPending = false;
        if (box->isClose) {
            Client().LeaveRoom();
            return;
        }
    }
    if (IsHost()) return;
    Client().RPC(WireName(RaceCall::AskJoinRoom), RpcTarget::Master, {Modules::namePlayOnline});
    Log::Get().debug("joined a room");
}

void NetworkMagnager::OnJoinRoomFailed(const std::string& reason) {
    Log::Get().info("race: room not joined: {}", reason);
}

void NetworkMagnager::OnRandomJoinFailed() {
    if (auto* box = FindBox()) box->OnRandomJoinFailed();
}

void NetworkMagnager::OnRoomLeft() {
    ResetRoom();
    Log::Get().debug("left the room");
}

void NetworkMagnager::OnMemberLeft(const RoomMember&) {
    Log::Get().debug("the other racer left the room");
    if (Modules::startViewOnline) {
        if (auto* panel = ViewPanel()) panel->StartView(true);
    } else if (auto* box = FindBox(); box && !box->isClose) {
        // The other player went before the race began: the quick match looks again.
        box->KeepSearching();
    } else if (IsHost()) {
        // A lobby room's guest went (kicked, or gone on its own) before a race: the host
        // keeps the room open for the next player instead of being sent away from it.
        Modules::listNamePlayer = {Modules::namePlayOnline};
        return;
    }
    CancelRoom();
}

void NetworkMagnager::OnDisconnected(RoomDisconnect cause, const std::string& reason) {
    connecting_ = false;
    // Counted before ResetRoom, which acts on the view panel while the race flag is set.
    if (Modules::startViewOnline) Modules::failNow += 1;
    ResetRoom();
    // A refusal passes on the service's own words, a failed or lost connection falls back to a
    // translated text when there are none, and an ordinary close leaves the last reason untouched.
    switch (cause) {
        case RoomDisconnect::Refused:
            SetReason(reason);
            break;
        case RoomDisconnect::ConnectFailed:
            SetReason(reason.empty() ? LocalText::Of(AllLanguages::menuNoService) : reason);
            break;
        case RoomDisconnect::Lost:
            SetReason(reason.empty() ? LocalText::Of(AllLanguages::menuConnectionLost) : reason);
            break;
        case RoomDisconnect::Closed:
            break;
    }
    Log::Get().info("race: disconnected from the service: {}", reason.empty() ? "-" : reason);
}

void NetworkMagnager::OnObjectDestroyed(const RoomObject& object) {
    // Concerns the rival's object; this player's own is taken down through DestroyStream.
    if (syncRead && syncRead->objectId == object.id) DestroyStream(syncRead);
}

void NetworkMagnager::OnStreamReceived(const RoomObject& object, std::span<const RoomValue> items) {
    // Items for another object, empty ones and ones that are not bytes are dropped. The counter
    // grows only for frames that ReceiveFrame accepts.
    if (!syncRead || syncRead->objectId != object.id || items.empty()) return;
    if (!items.front().Is(RoomValue::Kind::Bytes)) return;
    if (syncRead->ReceiveFrame(items.front().AsBytes())) ++framesReceived;
}

bool NetworkMagnager::FromHost(const RoomCall& call) const {
    if (!client_) return false;
    for (const auto& member : client_->Members())
        if (member.isMaster) return member.id == call.senderId;
    return false;
}

void NetworkMagnager::SendJoinRoom(const std::string& names) {
    // Replaces the whole list with the host's: "Ann;Bo" gives host Ann at 0 and guest Bo at 1.
    Modules::listNamePlayer = NameList::Import(names);
}

void NetworkMagnager::OnRpcReceived(const RoomCall& call) {
    auto arg = [&call]() -> const RoomValue& {
        static const RoomValue none;
        return call.args.empty() ? none : call.args.front();
    };
    const std::string& n = call.name;
    const std::optional<RaceCall> known = RaceCallNamed(n);
    if (!known) {
        Log::Get().debug("race: unknown call {} from member {}: ignored", n, call.senderId);
        return;
    }
    // The host runs the room: its list, kicks and the race start come from it alone, so a
    // guest cannot send the host away, rewrite the list or start a race by itself.
    if (EntryOf(*known).hostOnly && !FromHost(call)) {
        Log::Get().warn("race: {} from member {}, who is not the host: ignored", n, call.senderId);
        return;
    }
    switch (*known) {
        case RaceCall::AskJoinRoom:
            // Only the host keeps the list; a bare name is all a joiner may add.
            if (!IsHost() || Modules::listNamePlayer.size() >= 2) return;
            Modules::listNamePlayer.push_back(arg().AsString());
            Client().RPC(WireName(RaceCall::SendJoinRoom), RpcTarget::Others,
                         {NameList::Export(Modules::listNamePlayer)});
            break;
        case RaceCall::SendJoinRoom:
            SendJoinRoom(arg().AsString());
            break;
        case RaceCall::SendKickPlayer:
            if (arg().AsString() == Modules::namePlayOnline) CancelRoom();
            break;
        case RaceCall::SendSyncAvatar: {
            CpuImage picture;
            ImageLimits caps;
            caps.maxWidth = caps.maxHeight = kAvatarSize;
            caps.maxPixels = size_t(kAvatarSize) * kAvatarSize;
            caps.maxBytes = RoomValue::kMaxBytes;
            if (ImageCodec::Decode(arg().AsBytes(), &picture, nullptr, caps)) {
                auto sprite =
                    std::make_shared<Sprite>(std::make_shared<const CpuImage>(std::move(picture)));
                sprite->pixelsPerUnit = 100;
                Modules::fbEnemyAvatar = sprite;
            }
            if (auto* box = FindBox()) box->ShowEnemyAvatar();
            break;
        }
        case RaceCall::SendNullAvatar:
            if (auto* box = FindBox()) box->ShowEnemyAvatar();
            break;
        case RaceCall::SendSyncServer:
            CreateReader(kSyncServer);
            CreateWriter(kSyncClient);
            Client().RPC(WireName(RaceCall::SendSyncClient), RpcTarget::Master);
            break;
        case RaceCall::SendSyncClient: {
            if (!IsHost()) return;
            CreateReader(kSyncClient);
            // Both racers lay their track from this seed.
            const int32_t seed = Random::Range(1, std::numeric_limits<int32_t>::max());
            Client().RPC(WireName(RaceCall::SendStartGame), RpcTarget::All, {RoomValue(seed)});
            break;
        }
        case RaceCall::SendStartGame:
            SendStartGame(uint32_t(arg().AsInt()));
            break;
    }
}

nlohmann::json NetworkMagnager::ToJson() const {
    nlohmann::json members = nlohmann::json::array();
    for (const auto& name : Modules::listNamePlayer) members.push_back(name);
    nlohmann::json j{{"connected", Connected()},
                     {"inRoom", InRoom()},
                     {"host", IsHost()},
                     {"members", members},
                     {"racing", bool(Modules::startViewOnline)},
                     {"framesSent", framesSent + (syncWrite ? syncWrite->framesSent : 0)},
                     {"framesReceived", framesReceived},
                     {"startedAtMs", startedAtMs},
                     {"raceHost", raceHost},
                     {"result", lastResult.empty() ? nlohmann::json() : nlohmann::json(lastResult)},
                     {"winNow", Modules::winNow},
                     {"loseNow", Modules::loseNow},
                     {"failNow", Modules::failNow}};
    // The key is left out when there is no reason, whereas an empty result is reported as null.
    if (!lastReason_.empty()) j["reason"] = lastReason_;
    return j;
}

}  // namespace zarvel
