#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace zarvel::platform {

class GameObject;

// What an animator clip moves on an interface object.
enum class AnimatorProperty {
    Scale,             // Transform local scale x, y (z stays)
    Alpha,             // CanvasGroup alpha (one is added when missing)
    AnchoredPosition,  // RectTransform anchored position x, y
    Color,             // colour of the Image or Text
    Active,            // the object's active flag (value x > 0.5)
};

// Keyframed tracks on objects below the animator (path "" is the animator's own object)
// and events that call a method by name at points of the clip.
struct AnimatorClip {
    struct Key {
        float time;
        Vec4 value;
    };
    enum class Ease { Linear, Smooth, OutBack };
    struct Track {
        std::string path;
        AnimatorProperty property;
        std::vector<Key> keys;  // ascending time
        Ease ease = Ease::Linear;
        Vec4 Evaluate(float t) const;
    };
    struct Event {
        float time;
        std::string method;  // sent with GameObject::SendMessage
        // When no behaviour answers the method: deactivate the animator's object.
        bool deactivateIfUnanswered = false;
        // Sent to whoever answers it; an object without a receiver is fine.
        bool ifAnswered = false;
        // An animator refuses a clip whose event nobody on its object would answer.
        bool NeedsReceiver() const { return !deactivateIfUnanswered && !ifAnswered; }
    };

    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<Event> events;

    AnimatorClip& Add(AnimatorProperty p, std::vector<Key> keys, Ease ease = Ease::Linear,
                      std::string path = {});
    AnimatorClip& On(float time, std::string method, bool deactivateIfUnanswered = false);
    // An event that may go unanswered (the show sound of a dialog that has none).
    AnimatorClip& OnIfAnswered(float time, std::string method);
    // Writes every track's value at time t.
    void Apply(GameObject* root, float t) const;

private:
    AnimatorClip& AddEvent(Event ev);
};

}  // namespace zarvel::platform
