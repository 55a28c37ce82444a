#pragma once
#include <string>

#include "lang/AllLanguages.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Task.h"

namespace zarvel::platform {
class GameObject;
class Image;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// What the mission and the challenge panels share: the offer fetched from the web service,
// taken with Apply, dropped with Cancel, and the record in use shown on the panel.
class OfferController : public platform::Behaviour {
public:
    platform::GameObject* messageBox = nullptr;     // the panel
    platform::GameObject* parentContent = nullptr;  // the offer's display
    platform::Image* imageButApplyCancel = nullptr;
    platform::Color colorApply{0.22f, 0.69f, 0.0f, 1.0f};
    platform::Color colorCancel{0.94f, 0.28f, 0.44f, 1.0f};
    platform::Text* textApplyCancel = nullptr;
    float requestTime = 0.1f;
    float maxTime = 10.0f;
    platform::Text *textTitle = nullptr, *textInfo = nullptr, *textNote = nullptr,
                   *textNoContent = nullptr;

    // Every time the main menu is set up: the record in use, or a fetch for an offer.
    void StartShowMessage(bool updateLanguages);
    void UpdateLanguage();
    void ButtonApplyCancelClick();
    void ButtonCloseClick();
    // The empty look: nothing offered, Apply only closes.
    void HandleFailLoad();
    virtual void SetValueContent(const std::string& record) = 0;

    // Fetches finished since the object was built (answered or failed), for waiting on.
    int fetchesDone() const { return fetchesDone_; }

protected:
    // The registry fields and texts of one kind.
    struct Kind {
        std::string* use;
        std::string* offered;
        std::string* old;
        bool* fresh;    // newMissions / newChallenge
        bool* autoGet;  // autoGetMissions / autoGetChallenge
        const std::string* link;
        const char* table;
        void (*save)();
        void (*reset)();
        const TextList *title, *info, *note, *noContent;
    };
    virtual const Kind& kind() const = 0;
    // Whether a fetched body is a record of this kind the game can use.
    virtual bool Valid(const std::string& body) const = 0;
    void TakeOffer();

private:
    void StartFetch();
    platform::Task Fetch(int generation);
    void ShowOffer(const std::string& record, bool inUse);
    void SetButton(bool cancel);
    bool ButtonShowsCancel() const;
    int generation_ = 0;
    int fetchesDone_ = 0;
};

}  // namespace zarvel
