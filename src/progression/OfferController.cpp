/*
 * Drives a panel that shows either the record in use or an offer fetched from a web service.
 * StartShowMessage shows a usable record directly and otherwise starts Fetch, which validates the
 * answer, stores it as the offer and displays it. Apply or the autoGet flag turns the offer into
 * the record in use, while Cancel clears that record and fetches again. The button's label and the
 * no-content text double as the panel's state, so changing either one also changes what a click
 * does.
 */
#include "progression/OfferController.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/http/HttpRequest.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"

namespace zarvel {

using namespace platform;

namespace {
void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
void ShowText(Text* text, bool on) {
    if (text) text->gameObject()->SetActive(on);
}
}  // namespace

void OfferController::StartShowMessage(bool updateLanguages) {
    const Kind& k = kind();
    if (updateLanguages) UpdateLanguage();
    // This look stays up while a fetch runs, until ShowOffer replaces it.
    HandleFailLoad();
    // An unreadable record in use is dropped by the reset, and a new one fetched.
    if (!k.use->empty()) k.reset();
    if (!k.use->empty()) {
        *k.autoGet = false;
        ShowOffer(*k.use, true);
        return;
    }
    StartFetch();
}

void OfferController::UpdateLanguage() {
    const Kind& k = kind();
    LocalText::SetA(textTitle, *k.title);
    LocalText::SetB(textInfo, *k.info);
    LocalText::SetB(textNote, *k.note);
    LocalText::SetA(textNoContent, *k.noContent);
    SetButton(!k.use->empty());
}

void OfferController::SetButton(bool cancel) {
    LocalText::SetA(textApplyCancel, cancel ? AllLanguages::menuCancel : AllLanguages::menuApply);
    if (imageButApplyCancel) imageButApplyCancel->color = cancel ? colorCancel : colorApply;
}

bool OfferController::ButtonShowsCancel() const {
    if (!textApplyCancel) return false;
    const auto& all = AllLanguages::menuCancel;
    // The label is compared with the Cancel text of every language, so it is still recognised if
    // the language changed after it was written.
    return std::find(all.begin(), all.end(), textApplyCancel->text) != all.end();
}

void OfferController::HandleFailLoad() {
    SetButton(false);
    ShowText(textNoContent, true);
    Show(parentContent, false);
}

void OfferController::ShowOffer(const std::string& record, bool inUse) {
    ShowText(textNoContent, false);
    Show(parentContent, true);
    SetValueContent(record);
    SetButton(inUse);
}

void OfferController::TakeOffer() {
    const Kind& k = kind();
    SetButton(true);
    *k.use = *k.offered;
    k.save();
    k.reset();
    *k.autoGet = false;
}

void OfferController::ButtonApplyCancelClick() {
    DeactiveMessageBox::PlayButtonSound();
    const Kind& k = kind();
    if (ButtonShowsCancel()) {
        // The running one is dropped with its progress; a new offer is asked for.
        SetButton(false);
        k.use->clear();
        k.save();
        StartFetch();
    } else if (textNoContent && !textNoContent->gameObject()->activeSelf()) {
        // ShowOffer hides the no-content text, so finding it hidden means an offer is on display.
        TakeOffer();
    } else {
        ButtonCloseClick();
    }
}

void OfferController::ButtonCloseClick() {
    kind().save();
    DeactiveMessageBox::PlayButtonSound();
    if (messageBox) DeactiveMessageBox::CloseBox(messageBox);
}

void OfferController::StartFetch() {
    // A newer fetch makes any older one's answer moot.
    StartTask(Fetch(++generation_));
}

Task OfferController::Fetch(int generation) {
    const Kind& k = kind();
    HttpForm form;
    form.Add("table", k.table);
    HttpRequest request = HttpRequest::PostForm(*k.link, form);
    float waited = 0;
    // Polls every 0.1 s for up to 10 s with the default values, about 100 rounds.
    while (!request.isDone() && waited < maxTime) {
        co_await Seconds(requestTime);
        waited += requestTime;
    }
    const HttpReply reply = co_await request;
    // Counted before the generation check, so a superseded fetch also counts as finished.
    ++fetchesDone_;
    // If fetch 1 is still waiting when fetch 2 starts, generation_ is 2 and the answer to fetch 1
    // is dropped without touching the panel.
    if (generation != generation_) co_return;
    const std::string& body = reply.body;
    if (!reply.ok() || body.empty() || body == "null" || !Valid(body)) {
        if (!reply.ok()) Log::Get().info("offer fetch from {} failed: {}", *k.link, reply.error);
        HandleFailLoad();
        co_return;
    }
    // A finished record is not offered again straight away.
    if (!*k.fresh && body == *k.old) {
        HandleFailLoad();
        co_return;
    }
    *k.offered = body;
    ShowOffer(body, false);
    // Runs after ShowOffer, which labels the button Apply; TakeOffer then turns it to Cancel.
    if (*k.autoGet) TakeOffer();
}

}  // namespace zarvel
