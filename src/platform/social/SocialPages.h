#pragma once
#include <functional>
#include <string>

#include "platform/data/CpuImage.h"

namespace zarvel::platform {

class GameObject;

// The social client's own pages, drawn over everything (the game below takes no taps):
// the sign-in code, the share dialog and the invitation's link. Their buttons have fixed
// paths, e.g. /SocialLogin/Panel/ButtonOpenBrowser, for scripted clicks.
class SocialPages {
public:
    struct Actions {
        std::function<void()> first, second;
    };
    // "Open in browser" (first) and "Cancel" (second).
    static GameObject* Login(const std::string& userCode, const std::string& address,
                             Actions actions);
    // "Share" (first) and "Cancel" (second).
    static GameObject* Share(const std::string& title, const std::string& caption,
                             const std::string& description, const std::string& link,
                             Actions actions);
    // "Copy link" (first) and "Done" (second).
    static GameObject* Invite(const std::string& link, Actions actions);

    // A line under the page's content: what is happening, or what went wrong.
    static void SetStatus(GameObject* page, const std::string& text);
    static void SetPicture(GameObject* page, CpuImagePtr image);
    static void Close(GameObject*& page);
};

}  // namespace zarvel::platform
