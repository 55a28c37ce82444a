#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/rooms/RoomListener.h"
#include "platform/rooms/RoomTypes.h"
#include "state/RaceSession.h"

namespace zarvel::platform {
class Camera;
class Image;
class RoomClient;
}  // namespace zarvel::platform

namespace zarvel {

class MessageFindOpponent;
class SendViewEnemyNew;

// The one link to the room service: answers its callbacks, carries the remote calls
// between the two racers and runs the host's start handshake. Lives on
// Modules::networkManager and is the run's race session while the scene is up.
class NetworkMagnager : public platform::Behaviour,
                        public platform::RoomListener,
                        public RaceSession {
public:
    static constexpr const char* kGameVersion = "v1.0";
    static constexpr const char* kSyncServer = "PreSyncServer";
    static constexpr const char* kSyncClient = "PreSyncClient";

    // Scene references.
    platform::GameObject* messageFindBox = nullptr;
    // The lobby and the room dialog, hidden when a race starts.
    platform::GameObject* networkBox = nullptr;
    platform::GameObject* roomBox = nullptr;
    platform::Image* imageShowLive = nullptr;
    platform::Camera* cameraRender = nullptr;
    // Service addresses by region ("host:port").
    std::vector<std::string> regions;

    SendViewEnemyNew* syncWrite = nullptr;
    SendViewEnemyNew* syncRead = nullptr;

    NetworkMagnager();
    ~NetworkMagnager() override;
    static NetworkMagnager* Current() { return current_; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // The service client, made on first use from the regions.
    platform::RoomClient& Client();
    bool Connected() const;
    bool InRoom() const;
    bool InLobby() const;
    bool IsHost() const;
    int MemberCount() const;
    // Connects unless connected or connecting.
    void Connect();

    void StartGame();
    void KickPlayer();
    void CancelRoom() override;
    void ResetRoom() override;
    void DisconectNetwork();
    void SyncAvatar();

    // The last refusal or loss reason of the service, shown to the player.
    const std::string& lastReason() const { return lastReason_; }
    // "win", "lose" or empty: the result of the last race.
    std::string lastResult;
    int framesSent = 0, framesReceived = 0;
    // Wall-clock moment (Unix ms) the last race started here; 0 before any race.
    int64_t startedAtMs = 0;
    // This side hosted the last race.
    bool raceHost = false;
    nlohmann::json ToJson() const;

    // Room service callbacks.
    void OnConnected() override;
    void OnRoomCreated() override;
    void OnCreateRoomFailed(const std::string& reason) override;
    void OnRoomJoined() override;
    void OnJoinRoomFailed(const std::string& reason) override;
    void OnRandomJoinFailed() override;
    void OnRoomLeft() override;
    void OnMemberLeft(const platform::RoomMember& member) override;
    void OnDisconnected(platform::RoomDisconnect cause, const std::string& reason) override;
    void OnRpcReceived(const platform::RoomCall& call) override;
    void OnObjectDestroyed(const platform::RoomObject& object) override;
    void OnStreamReceived(const platform::RoomObject& object,
                          std::span<const platform::RoomValue> items) override;

private:
    MessageFindOpponent* FindBox() const;
    void SetReason(std::string reason);
    // Makes the local writer from a template on every member and starts it.
    void CreateWriter(const char* templateName);
    // Makes the reader of the other member's stream object, when it is there.
    void CreateReader(const char* templateName);
    SendViewEnemyNew* MakeStream(uint32_t objectId, const std::string& name, bool writing);
    void DestroyStream(SendViewEnemyNew*& stream);

    // The call was sent by the room's host (master client).
    bool FromHost(const platform::RoomCall& call) const;
    void SendJoinRoom(const std::string& names);
    // Every racer, at the host's word: the race starts on the track of this seed.
    void SendStartGame(uint32_t trackSeed);

    std::unique_ptr<platform::RoomClient> client_;
    bool connecting_ = false;
    std::string lastReason_;
    static inline NetworkMagnager* current_ = nullptr;
};

}  // namespace zarvel
