#include "HtmlPage.h"

#include "MarkupEscape.h"

namespace zarvel::score {
namespace {

// The heading is escaped here, for both the title and the h1, but body is inserted as it stands:
// callers must escape every text they put in it.
std::string Page(std::string_view heading, const std::string& body) {
    std::string out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width, initial-scale=1\"><title>";
    out += HtmlPage::Escape(heading);
    out +=
        "</title><style>body{font-family:sans-serif;max-width:28em;margin:2em auto;padding:0 "
        "1em;background:#f4f6fb;color:#263238}label{display:block;margin:.8em 0 .2em}"
        "input{width:100%;padding:.5em;box-sizing:border-box}button{margin-top:1.2em;padding:"
        ".6em 2em}.notice{color:#b71c1c}</style></head><body><h1>";
    out += HtmlPage::Escape(heading);
    out += "</h1>\n";
    out += body;
    out += "</body></html>\n";
    return out;
}

}  // namespace

std::string HtmlPage::Escape(std::string_view text) {
    return MarkupEscape::Text(text);
}

std::string HtmlPage::SignInForm(std::string_view heading, std::string_view paragraph,
                                 std::string_view action, bool withCode, std::string_view userCode,
                                 std::string_view notice) {
    std::string body;
    // An empty paragraph or notice leaves out its whole element, so no blank block appears.
    if (!paragraph.empty()) body += "<p>" + Escape(paragraph) + "</p>\n";
    if (!notice.empty()) body += "<p class=\"notice\">" + Escape(notice) + "</p>\n";
    body += "<form method=\"post\" action=\"" + Escape(action) + "\">\n";
    // Without the code the form has no user_code field at all, so userCode is ignored. With it,
    // the value is filled in again and the player need not retype it.
    if (withCode)
        body +=
            "<label for=\"user_code\">Code</label><input id=\"user_code\" name=\"user_code\" "
            "autocomplete=\"off\" value=\"" +
            Escape(userCode) + "\">\n";
    // maxlength only limits typing in the browser; whoever handles the form must check the length
    // itself.
    body +=
        "<label for=\"name\">Full name</label><input id=\"name\" name=\"name\" "
        "maxlength=\"64\" autocomplete=\"name\">\n<label for=\"password\">Password</label>"
        "<input id=\"password\" name=\"password\" type=\"password\" "
        "autocomplete=\"current-password\">\n<p>A new name makes a new account (a password of "
        "at least 8 characters).</p>\n<button type=\"submit\">Sign in</button>\n</form>\n";
    return Page(heading, body);
}

std::string HtmlPage::Message(std::string_view heading, std::string_view text) {
    return Page(heading, "<p>" + Escape(text) + "</p>\n");
}

std::string HtmlPage::Document(std::string_view heading,
                               std::initializer_list<std::string_view> paragraphs) {
    std::string body;
    for (std::string_view paragraph : paragraphs) body += "<p>" + Escape(paragraph) + "</p>\n";
    return Page(heading, body);
}

}  // namespace zarvel::score
