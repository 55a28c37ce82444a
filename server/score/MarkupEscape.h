#pragma once
#include <string>
#include <string_view>

namespace zarvel::score {

// Text made safe inside HTML or XML elements and quoted attributes.
class MarkupEscape {
public:
    // & < > " and ' as references; the apostrophe's reference differs between the
    // pages (&#39;, which old browsers know) and the XML replies (&apos;).
    static std::string Text(std::string_view text, std::string_view apostrophe = "&#39;");
};

}  // namespace zarvel::score
