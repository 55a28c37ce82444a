#include "platform/ui/RectReferrer.h"

#include <algorithm>
#include <vector>

namespace zarvel::platform {

namespace {
std::vector<RectReferrer*>& Live() {
    static std::vector<RectReferrer*> list;
    return list;
}
}  // namespace

RectReferrer::RectReferrer() {
    Live().push_back(this);
}

RectReferrer::~RectReferrer() {
    std::erase(Live(), this);
}

void RectReferrer::RectDeleted(const RectTransform* gone) {
    for (RectReferrer* r : Live()) r->ForgetRect(gone);
}

}  // namespace zarvel::platform
