#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace zarvel {

// The shown interface as laid out on the screen, checked for what a player would see as
// broken: a text drawn over another text or running into a button it is not on, a button
// hanging outside its dialog's panel, two panels or buttons side by side that overlap, a
// coloured word too close to its background's brightness, and an image that draws a blank
// white box where a picture was meant. Each problem names the objects by path.
class LayoutCheck {
public:
    struct Problem {
        std::string kind;  // "textOverText", "textIntoButton", "outsidePanel", "boxesOverlap",
                           // "lowContrast", "blankPicture"
        std::string a, b;  // the paths concerned (b empty where one object is)
    };
    // Over every active canvas, as drawn this frame.
    static std::vector<Problem> Find();
    // The problems as a list of {kind, a, b}.
    static nlohmann::json ToJson();
    // Contrast ratio of two colours' relative luminances (1 to 21).
    static float Contrast(float luminanceA, float luminanceB);
};

}  // namespace zarvel
