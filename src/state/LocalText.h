#pragma once
#include <string>

#include "lang/AllLanguages.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// Shows a text of the tables in the current language, with that language's font set
// first: font A for headings, labels and values, font B for notes.
class LocalText {
public:
    static const std::string& Of(const TextList& list);
    static void SetA(platform::Text* text, const TextList& list);
    static void SetB(platform::Text* text, const TextList& list);
    // Only the font (texts whose words are set elsewhere).
    static void FontA(platform::Text* text);
    static void FontB(platform::Text* text);
    // A value with the current language's font A.
    static void SetValueA(platform::Text* text, const std::string& value);
};

}  // namespace zarvel
