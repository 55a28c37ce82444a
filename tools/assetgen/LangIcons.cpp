#include "LangIcons.h"

#include <cstdio>
#include <regex>
#include <stdexcept>

namespace zarvel::assetgen {

namespace {

// The whole string has to match, so a short form such as #fff or a colour name throws, and no
// quote can end the fill attribute early.
std::string Colour(const nlohmann::json& v) {
    static const std::regex hex("#[0-9a-fA-F]{6}");
    std::string s = v.get<std::string>();
    if (!std::regex_match(s, hex)) throw std::runtime_error("language icon colour " + s);
    return s;
}

// Quotes are left as they are, so the result fits between tags but not inside an attribute.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string LangIcons::Svg(const nlohmann::json& icon) {
    const std::string code = icon.at("code").get<std::string>();
    const std::string label = icon.at("label").get<std::string>();
    const auto& colours = icon.at("colors");
    // The code becomes part of a file name.
    static const std::regex codeForm("[A-Z]{2}");
    if (!std::regex_match(code, codeForm) || label.empty() || colours.empty() || colours.size() > 4)
        throw std::runtime_error("language icon " + code +
                                 ": a two-letter code, a label and 1-4 colours");
    // Any value other than vertical gives horizontal bands, without an error.
    const bool vertical = icon.value("bands", "horizontal") == "vertical";
    const std::string ink = icon.contains("ink") ? Colour(icon["ink"]) : "#ffffff";
    // Letters that hang below the line (Arabic) are raised to sit centred on the plate.
    const float lift = icon.value("lift", 0.f);

    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 96 64\">"
        "<defs><clipPath id=\"c\"><rect x=\"4\" y=\"4\" width=\"88\" height=\"56\" "
        "rx=\"10\"/></clipPath></defs><g clip-path=\"url(#c)\">";
    // A float, so the divisions keep their fractions. Over a height of 64, three bands start at
    // 0.00, 21.33 and 42.67 and are 22.33 high; the clip path cuts off what the last one has too
    // much.
    const float n = float(colours.size());
    char band[160];
    for (size_t i = 0; i < colours.size(); ++i) {
        // Bands overlap by a unit so no seam shows between them.
        float at = (vertical ? kWidth : kHeight) * float(i) / n;
        float size = (vertical ? kWidth : kHeight) / n + 1;
        if (vertical)
            std::snprintf(band, sizeof band, "<rect x=\"%.2f\" width=\"%.2f\" height=\"64\" ", at,
                          size);
        else
            std::snprintf(band, sizeof band, "<rect y=\"%.2f\" width=\"96\" height=\"%.2f\" ", at,
                          size);
        svg += band + ("fill=\"" + Colour(colours[i]) + "\"/>");
    }
    // The plate keeps the letters readable over any band colours.
    svg +=
        "<rect x=\"22\" y=\"15\" width=\"52\" height=\"34\" rx=\"9\" fill=\"#1a1a2e\" "
        "fill-opacity=\"0.82\"/>"
        "<text x=\"48\" y=\"" +
        std::to_string(41 - lift) +
        "\" text-anchor=\"middle\" font-size=\"24\" font-weight=\"bold\" "
        "font-family=\"Noto Sans, Noto Sans CJK JP, Noto Sans Arabic, sans-serif\" fill=\"" +
        ink + "\">" + Escaped(label) +
        "</text></g><rect x=\"4\" y=\"4\" width=\"88\" height=\"56\" rx=\"10\" fill=\"none\" "
        "stroke=\"#1a1a2e\" stroke-width=\"5\"/></svg>";
    return svg;
}

}  // namespace zarvel::assetgen
