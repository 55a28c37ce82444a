#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace zarvel::score {

// The friends service's pages for the player's browser: the sign-in form of the device
// login and of an invitation, and the page that answers a form. Every text shown is
// escaped.
class HtmlPage {
public:
    static std::string Escape(std::string_view text);

    // heading, an optional paragraph, then a form posting to `action` with the fields
    // user code (when withCode), name and password; notice (a refusal) above the form.
    static std::string SignInForm(std::string_view heading, std::string_view paragraph,
                                  std::string_view action, bool withCode, std::string_view userCode,
                                  std::string_view notice);
    static std::string Message(std::string_view heading, std::string_view text);
    // heading and paragraphs of text, such as the privacy page.
    static std::string Document(std::string_view heading,
                                std::initializer_list<std::string_view> paragraphs);
};

}  // namespace zarvel::score
