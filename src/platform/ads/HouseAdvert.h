#pragma once
#include <string>
#include <vector>

#include "platform/ads/AdProvider.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/Sprite.h"

namespace zarvel::platform {

class Button;
class GameObject;
class Image;
class Text;

// The picture side of a house advert: a short trailer of the game's own art, shown full
// screen over everything with a countdown. Interstitials may be skipped after a moment;
// a rewarded video pays only when it runs to its end.
struct HouseAdvertLook {
    std::string title = "Zarvel";
    std::string tagline;
    std::vector<std::string> pictures;  // frames of the trailer, paths of PNG files
    std::string linkUrl;                // "learn more" opens it; empty hides the button
};

class HouseAdvert : public AdObject {
public:
    HouseAdvert(AdKind kind, HouseAdvertLook look, float loadSeconds);
    ~HouseAdvert() override;
    void Load() override;
    bool IsLoaded() const override { return state_ == State::Loaded; }
    void Show() override;
    void Hide() override;
    void Destroy() override;

    // Seconds a shown advert runs; interstitials can be skipped after skipAfter.
    float length = 6;
    float skipAfter = 2;
    // Every load fails (the provider "none").
    bool failLoads = false;
    AdKind kind() const { return kind_; }
    bool showing() const { return state_ == State::Showing; }
    // The player's controls on the page, also used by the headless scripts' clicks.
    void Skip();
    void LearnMore();
    // The page's root while it shows (for the state dump and tests).
    GameObject* page() const { return page_; }

private:
    friend class HouseAdvertDriver;
    enum class State { Idle, Loading, Loaded, Showing };
    void Tick(float dt);
    void Emit(AdEvent e);
    void BuildPage();
    void ClosePage();

    AdKind kind_;
    HouseAdvertLook look_;
    float loadSeconds_;
    State state_ = State::Idle;
    float clock_ = 0;
    bool finished_ = false;
    GameObject* page_ = nullptr;
    Text* countdown_ = nullptr;
    Button* skip_ = nullptr;
    Image* frame_ = nullptr;
    std::vector<Sprite> pictures_;
    std::vector<AdEvent> pending_;
};

// Runs every house advert in real time (adverts show while the game stands still) and
// delivers their events on the main loop.
class HouseAdvertDriver : public Behaviour {
public:
    void Update() override;
    void OnDestroy() override;
    static void Add(HouseAdvert* advert);
    static void Remove(HouseAdvert* advert);

private:
    static inline HouseAdvertDriver* instance_ = nullptr;
    static inline std::vector<HouseAdvert*> adverts_;
};

}  // namespace zarvel::platform
