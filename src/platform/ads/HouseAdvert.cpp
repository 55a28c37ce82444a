/*
 * Shows the game's own adverts as a page with a title, moving pictures, a countdown and a close
 * button. An advert goes from Idle through Loading and Loaded to Showing and back to Idle, so each
 * showing needs its own Load. Load registers it with HouseAdvertDriver, whose Update ticks the
 * registered adverts once a frame; Tick advances both the loading wait and the showing. Emit only
 * queues events and Tick delivers them at its end, so no listener runs inside Load, Show or Skip.
 */
#include "platform/ads/HouseAdvert.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/ImageCodec.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/OverlayWidgets.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiShapes.h"

namespace zarvel::platform {
namespace {

constexpr int kAdvertCanvasOrder = 1000;  // above every page and dialog

using W = OverlayWidgets;

}  // namespace

HouseAdvert::HouseAdvert(AdKind kind, HouseAdvertLook look, float loadSeconds)
    : kind_(kind), look_(std::move(look)), loadSeconds_(loadSeconds) {
    if (kind_ == AdKind::RewardedVideo) length = 10;
}

HouseAdvert::~HouseAdvert() {
    // Unregistered so that the driver does not tick a dead pointer; the page survives scene
    // changes and has to be closed explicitly.
    HouseAdvertDriver::Remove(this);
    ClosePage();
}

void HouseAdvert::Load() {
    if (state_ == State::Loading || state_ == State::Showing) return;
    state_ = State::Loading;
    clock_ = 0;
    HouseAdvertDriver::Add(this);
}

void HouseAdvert::Show() {
    if (state_ != State::Loaded) return;
    state_ = State::Showing;
    // The same clock timed the loading, so the showing starts it from zero.
    clock_ = 0;
    finished_ = false;
    BuildPage();
    Emit(AdEvent::Opened);
    if (kind_ == AdKind::RewardedVideo) Emit(AdEvent::Started);
}

// Only the page disappears: the state stays Showing and the clock runs on to the normal end and
// its events.
void HouseAdvert::Hide() {
    if (page_) page_->SetActive(false);
}

void HouseAdvert::Destroy() {
    ClosePage();
    state_ = State::Idle;
    // Events not yet delivered are dropped, and no Closed is sent.
    pending_.clear();
    HouseAdvertDriver::Remove(this);
}

void HouseAdvert::Skip() {
    if (state_ != State::Showing) return;
    // Interstitials may be skipped after a moment; a rewarded video closed early pays
    // nothing, it is simply over.
    if (kind_ != AdKind::RewardedVideo && clock_ < skipAfter) return;
    ClosePage();
    state_ = State::Idle;
    Emit(AdEvent::Closed);
}

void HouseAdvert::LearnMore() {
    if (state_ != State::Showing || look_.linkUrl.empty()) return;
    // The page stays up and the countdown goes on; the event is sent whether or not a browser
    // opens.
    Emit(AdEvent::LeftApplication);
    if (!Device::OpenURL(look_.linkUrl)) Log::Get().info("house advert: no browser opened");
}

void HouseAdvert::Emit(AdEvent e) {
    pending_.push_back(e);
}

void HouseAdvert::Tick(float dt) {
    clock_ += dt;
    if (state_ == State::Loading && clock_ >= loadSeconds_) {
        state_ = failLoads ? State::Idle : State::Loaded;
        Emit(failLoads ? AdEvent::FailedToLoad : AdEvent::Loaded);
    } else if (state_ == State::Showing) {
        float left = std::max(0.0f, length - clock_);
        // Rounded up, so 7.2 seconds left reads 8 and 0 appears only at the end.
        if (countdown_) countdown_->SetText(std::to_string(int(std::ceil(left))));
        if (skip_) skip_->interactable = kind_ == AdKind::RewardedVideo || clock_ >= skipAfter;
        if (frame_ && !look_.pictures.empty() && page_) {
            // The trailer: each picture in turn, drifting and growing a little.
            float per = length / float(look_.pictures.size());
            // With a length of 10 and four pictures, each gets 2.5 seconds: at 6 seconds the index
            // is 2 and u is 0.4, giving an offset of -4 and a scale of 1.032. The min keeps the
            // index at 3 when the clock reaches 10.
            size_t i = std::min(look_.pictures.size() - 1, size_t(clock_ / per));
            float u = std::fmod(clock_, per) / per;
            if (auto* rt = frame_->gameObject()->GetComponent<RectTransform>()) {
                rt->anchoredPosition = Vec2((u - 0.5f) * 40.0f, 0);
                frame_->gameObject()->transform().SetLocalScale(Vec3(1 + 0.08f * u));
            }
            if (pictures_.size() > i && pictures_[i]) frame_->sprite = pictures_[i];
        }
        if (left <= 0 && !finished_) {
            finished_ = true;
            // The one place that pays a reward, reached only when the full length has run; it is
            // queued ahead of Closed.
            if (kind_ == AdKind::RewardedVideo) Emit(AdEvent::Rewarded);
            ClosePage();
            state_ = State::Idle;
            Emit(AdEvent::Closed);
        }
    }
    // Deliver after the state change, so a listener that loads again sees a clean state.
    auto events = std::move(pending_);
    // Calls made by a listener queue into the emptied list, so their events wait for the next
    // Tick.
    pending_.clear();
    for (AdEvent e : events)
        if (onEvent) onEvent(e);
}

void HouseAdvert::BuildPage() {
    ClosePage();
    // Pictures are decoded at the first showing and kept. A file that fails leaves an empty entry,
    // so indexes still match look_.pictures.
    if (pictures_.empty())
        for (const auto& path : look_.pictures) {
            auto img = std::make_shared<CpuImage>();
            std::string err;
            if (ImageCodec::LoadFile(path, img.get(), &err))
                pictures_.emplace_back(img);
            else
                pictures_.emplace_back();
        }
    page_ = GameObject::Create("HouseAdvert");
    page_->SetLayer(5);
    Engine::Get().DontDestroyOnLoad(page_);
    page_->AddComponent<Canvas>()->sortingOrder = kAdvertCanvasOrder;
    page_->AddComponent<RectTransform>();
    auto* back = GameObject::Create("Background", &page_->transform());
    back->AddComponent<RectTransform>()->Stretch();
    auto* bg = back->AddComponent<Image>();
    bg->color = Color::FromHex(0x14213d);
    bg->raycastTarget = true;  // the game below takes no taps while the advert shows

    auto* stage = W::Box("Trailer", page_, Vec2(0.5f), Vec2(0, 90), Vec2(300, 300));
    frame_ = stage->AddComponent<Image>();
    frame_->preserveAspect = true;
    if (!pictures_.empty() && pictures_.front()) frame_->sprite = pictures_.front();
    W::Label(W::Box("Title", page_, Vec2(0.5f, 1), Vec2(0, -90), Vec2(440, 80)), look_.title, 48,
             Color::FromHex(0xffd23f));
    if (!look_.tagline.empty())
        W::Label(W::Box("Tagline", page_, Vec2(0.5f), Vec2(0, -210), Vec2(440, 60)), look_.tagline,
                 22, Color(1, 1, 1, 1));
    countdown_ = W::Label(W::Box("Countdown", page_, Vec2(0, 1), Vec2(50, -40), Vec2(60, 50)),
                          std::to_string(int(std::ceil(length))), 26, Color(1, 1, 1, 1));
    auto* close = W::Box("ButtonClose", page_, Vec2(1, 1), Vec2(-50, -40), Vec2(64, 64));
    skip_ = W::RoundedButton(close, Color::FromHex(0x2f3e5c), "X", 28);
    skip_->onClick.AddListener([this] { Skip(); });
    // Other kinds start disabled; Tick enables the button once skipAfter has passed.
    skip_->interactable = kind_ == AdKind::RewardedVideo;
    if (!look_.linkUrl.empty()) {
        auto* more = W::Box("ButtonLearnMore", page_, Vec2(0.5f, 0), Vec2(0, 90), Vec2(260, 70));
        W::RoundedButton(more, Color::FromHex(0x3bb273), "Learn more")->onClick.AddListener([this] {
            LearnMore();
        });
    }
}

// The widgets belong to the page, so their pointers are dropped with it; Tick tests them before
// use.
void HouseAdvert::ClosePage() {
    if (page_) GameObject::Destroy(page_);
    page_ = nullptr;
    countdown_ = nullptr;
    skip_ = nullptr;
    frame_ = nullptr;
}

void HouseAdvertDriver::Update() {
    auto adverts = adverts_;  // an advert's listener may add or remove adverts
    // The live list is searched again because an earlier listener may have removed, even
    // destroyed, an advert still in the copy.
    for (HouseAdvert* a : adverts)
        if (std::find(adverts_.begin(), adverts_.end(), a) != adverts_.end())
            a->Tick(Time::unscaledDeltaTime);
}

// Lets the next Add create a new driver; the registered adverts stay in the list.
void HouseAdvertDriver::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void HouseAdvertDriver::Add(HouseAdvert* advert) {
    // A repeated Load must not register the advert twice, or its clock would run at double speed.
    if (std::find(adverts_.begin(), adverts_.end(), advert) == adverts_.end())
        adverts_.push_back(advert);
    if (!instance_) {
        auto* go = GameObject::Create("HouseAdvertDriver");
        Engine::Get().DontDestroyOnLoad(go);
        instance_ = go->AddComponent<HouseAdvertDriver>();
    }
}

void HouseAdvertDriver::Remove(HouseAdvert* advert) {
    adverts_.erase(std::remove(adverts_.begin(), adverts_.end(), advert), adverts_.end());
}

}  // namespace zarvel::platform
