#pragma once
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "state/Modules.h"

namespace zarvel::platform {
class Font;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// The resources object of the loading scene: the flags, fonts, icons, mission and
// challenge models, sources and clips that the scene hands to the registry and to the
// text tables when it starts.
class ListResourcesGame : public platform::Behaviour {
public:
    using SpriteRef = std::shared_ptr<platform::Sprite>;
    using FontRef = std::shared_ptr<platform::Font>;
    using ClipRef = std::shared_ptr<platform::AudioClip>;

    std::vector<SpriteRef> listIconLang;
    std::vector<FontRef> listFontLangA;
    std::vector<FontRef> listFontLangB;
    std::vector<SpriteRef> listIconItem;
    std::vector<SpriteRef> listIconBonus;
    std::vector<ListMissionsClass> listMissions;
    std::vector<ListChallengeClass> listChallenge;
    SpriteRef iconHeadStart;
    SpriteRef iconScoreBooster;
    SpriteRef iconAvatarNull;
    platform::Text* textWaitAMoment = nullptr;
    std::vector<platform::AudioSource*> audioSource;
#define ZARVEL_RESOURCES_CLIP(type, name, value) ClipRef name;
    ZARVEL_MODULES_AUDIO_CLIPS(ZARVEL_RESOURCES_CLIP)
#undef ZARVEL_RESOURCES_CLIP

    void Start() override;
};

}  // namespace zarvel
