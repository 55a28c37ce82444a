#include "online/BoardList.h"

#include <string>

#include "online/AvatarPictures.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

// Gives null for a missing child or component, so a template may leave out a text or the picture.
template <class T>
T* ChildOf(GameObject* row, const char* name) {
    Transform* t = row->transform().Find(name);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

void SetPlain(GameObject* row, const char* name, const std::string& value) {
    if (auto* text = ChildOf<Text>(row, name)) text->SetPlainText(value);
}

}  // namespace

GameObject* BoardList::Build(const BoardTemplate& board, const std::vector<BoardRow>& rows,
                             Transform* parent, SpriteList& avatars, bool loadAvatars) {
    if (rows.empty() || !board.list) return nullptr;
    GameObject* list = board.list.Build(parent);
    Transform* content = list->transform().Find("Content");
    Transform* first = content ? content->Find("Item") : nullptr;
    if (!first) return list;
    auto* pictures = list->AddComponent<AvatarPictures>();
    bool firstUsed = false;
    for (const BoardRow& line : rows) {
        // The template's own row takes the first line that has a player; a blank line
        // before it only moves the numbering on.
        GameObject* row = nullptr;
        if (!firstUsed) {
            row = first->gameObject();
            firstUsed = true;
        } else if (board.row) {
            row = board.row.Build(content);
        }
        if (!row) break;
        if (line.index % 2 == 1)
            if (auto* background = row->GetComponent<Image>())
                background->color = Modules::colorListLine;
        SetPlain(row, "Name", line.name);
        // A score the service re-ran from its replay carries a tick.
        SetPlain(row, "Score", line.verified ? line.value + " \u2713" : line.value);
        SetPlain(row, "Index", std::to_string(line.index + 1));

        const size_t slot = avatars.size();
        avatars.emplace_back();
        Image* picture = ChildOf<Image>(row, "Avatar");
        if (!loadAvatars || !picture) continue;
        // The reply comes frames later; the row may be gone by then.
        pictures->Download(line.avatar, [&avatars, slot, row = Handle<Image>(picture)](
                                            AvatarPictures::SpriteRef s) {
            Image* shown = s && slot < avatars.size() ? row.get() : nullptr;
            if (!shown || shown->gameObject()->IsDestroyed()) return;
            avatars[slot] = s;
            shown->sprite = *s;
        });
    }
    return list;
}

}  // namespace zarvel
