#pragma once

namespace zarvel::platform {

class RectTransform;

// A widget that points at rectangles of other objects (a list's content and viewport, a
// slider's fill and handle). Those objects may be destroyed by whoever owns them (a board
// rebuilt, a page refilled) without telling the widget, so every rectangle, as it is
// deleted, has each referrer drop its pointers to it: a widget never works on a
// rectangle that is gone, it just has none until it is given a new one.
class RectReferrer {
public:
    // Called while `gone` is deleted; drop every pointer to it.
    virtual void ForgetRect(const RectTransform* gone) = 0;
    // Every live referrer hears of it.
    static void RectDeleted(const RectTransform* gone);

protected:
    RectReferrer();
    virtual ~RectReferrer();
    RectReferrer(const RectReferrer&) = delete;
    RectReferrer& operator=(const RectReferrer&) = delete;
};

}  // namespace zarvel::platform
