#pragma once
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

namespace zarvel::platform {

// The game's languages, in the one order every per-language list follows: the text
// columns, the fonts, the badges of the language list and the saved language setting.
// Adding a language is an entry here, its column in the text table and its badge.
class LanguageTable {
public:
    struct Entry {
        const char* code;    // the saved value and the badge's file name ("EN")
        const char* name;    // the language's own name for itself, shown in the list
        const char* tag;     // the language tag fontconfig knows
        const char* family;  // asked for by name where the language alone picks a poor face
        const char* sample;  // characters typical of the language, to match a face
        bool rightToLeft;    // written from right to left
    };

    static constexpr auto kLanguages = std::to_array<Entry>({
        {"EN", "English", "en", nullptr, "Wait a moment", false},
        {"RU", "Русский", "ru", nullptr, "Подождите минутку", false},
        {"FR", "Français", "fr", nullptr, "Attendez ÉéèêçàÀ", false},
        {"DE", "Deutsche", "de", nullptr, "Straße ÄÖÜäöü", false},
        {"ES", "Español", "es", nullptr, "Español ñÑáéíóú¡¿", false},
        {"PT", "Português", "pt", nullptr, "Português ãõçÁÂ", false},
        {"SA", "عربى", "ar", "Noto Sans Arabic", "انتظر لحظة عربى", true},
        {"JP", "日本語", "ja", nullptr, "ちょっと待って日本語カタカナ", false},
        {"KR", "한국어", "ko", nullptr, "잠시 기다립니다 한국어", false},
        {"CN", "中文", "zh-cn", nullptr, "稍等片刻中文", false},
        {"VN", "Tiếng Việt", "vi", nullptr,
         "Tiếng Việt Chờ giây lát Đđơưạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹ", false},
    });
    static constexpr int kCount = int(kLanguages.size());

    // The entry of a language index; English for an index outside the table.
    static constexpr const Entry& At(int index) {
        return kLanguages[index >= 0 && index < kCount ? size_t(index) : 0];
    }

    // The picture name of a language's badge ("lang_00_EN"): the index first, so that the
    // names sort in the table's order; "" for an index outside the table.
    static std::string BadgeName(int index) {
        if (index < 0 || index >= kCount) return {};
        char name[32];
        std::snprintf(name, sizeof name, "lang_%02d_%s", index, kLanguages[size_t(index)].code);
        return name;
    }
};

}  // namespace zarvel::platform
