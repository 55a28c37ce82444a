// The text table as the game loads it: complete in every language, translations that keep
// what the showing code relies on, the rows whose wording is fixed, the shared conventions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "lang/TextTables.h"
#include "state/Modules.h"
#include "support/TempDir.h"

namespace zarvel {
namespace {

using test::ForEachList;
using test::LanguageName;

// Kept as size_t so it compares with list.size() and serves as an index without sign conversions.
// The icon test loops over an int instead, since it also has to pass -1.
constexpr size_t kLanguages = AllLanguages::kLanguageCount;
// The last of the eleven columns, counted from 0 for English. The expected rows below list their
// texts in this same order, so a language inserted before it would shift both.
constexpr size_t kVietnamese = 10;

TEST(TextTable, StartUpLoadFilledEveryListWithElevenStrings) {
    // A failed load stops the test here with the loader's own message, instead of a long run of
    // empty-text failures further down.
    ASSERT_EQ(AllLanguages::LoadError(), "");
    ASSERT_FALSE(test::TextFilePath().empty());
    ForEachList([](const std::string& name, const TextList& list) {
        // ASSERT inside the lambda leaves only this call of it, so one list of the wrong length
        // skips its own index loop while the remaining lists are still visited.
        ASSERT_EQ(list.size(), kLanguages) << name;
        for (size_t lang = 0; lang < kLanguages; ++lang) {
            EXPECT_FALSE(list[lang].empty()) << name << " in " << LanguageName(lang);
            // Every build-time value is joined in; none reaches the screen as a slot.
            EXPECT_EQ(list[lang].find('{'), std::string::npos) << name << " " << list[lang];
        }
    });
}

TEST(TextTable, FamiliesHaveOneListPerCatalogueItem) {
    // The infos are looked up by position, so the counts come from the catalogue file itself:
    // adding a character or board there without adding its text fails here. A missing section
    // makes at() throw, which also fails the test.
    auto catalogue = test::ReadSourceJson("characters/catalogue.json");
    EXPECT_EQ(AllLanguages::heroInfoHero.size(), catalogue.at("characters").size());
    EXPECT_EQ(AllLanguages::heroInfoHoverboard.size(), catalogue.at("hoverboards").size());
    // Coins, keys, hoverboards, head starts, score boosters.
    EXPECT_EQ(AllLanguages::otherNameItemBonus.size(), 5u);
    EXPECT_EQ(AllLanguages::otherInfoItemBonus.size(), 5u);
}

// The colour tags of a text, in order.
std::vector<std::string> Tags(const std::string& s) {
    // Matches an opening tag with or without a value, and the closing tag. "<color=green>(300
    // coins/ friend)</color>" gives "<color=green>" and "</color>". It is static because building
    // a regex is slow and this runs twice for each translation.
    static const std::regex tag(R"(</?color(=[^>]*)?>)");
    std::vector<std::string> out;
    // The iterator refers to both s and tag rather than copying them, so both must outlive the
    // loop. A default-constructed iterator marks the end, and a text without tags gives an empty
    // vector.
    for (auto it = std::sregex_iterator(s.begin(), s.end(), tag); it != std::sregex_iterator();
         ++it)
        out.push_back(it->str());
    return out;
}

TEST(TextTable, TranslationsKeepTheEnglishTagsQuestionMarksAndLineBreaks) {
    ForEachList([](const std::string& name, const TextList& list) {
        const std::string& english = list[0];
        // Starts at 1 because English at 0 is the reference.
        for (size_t lang = 1; lang < list.size(); ++lang) {
            const std::string& s = list[lang];
            SCOPED_TRACE(name + " in " + LanguageName(lang) + ": " + s);
            // Whole tags are compared, so a translation may neither change a colour nor reorder
            // the tags. The question marks and line breaks are only counted: "WIN ? TIMES" and "?
            // 回勝つ" both pass with one mark, wherever it stands. Counting bytes works in UTF-8,
            // where an ASCII byte is never part of a longer character.
            EXPECT_EQ(Tags(s), Tags(english));
            // "?" is where the showing code puts a number.
            EXPECT_EQ(std::count(s.begin(), s.end(), '?'),
                      std::count(english.begin(), english.end(), '?'));
            EXPECT_EQ(std::count(s.begin(), s.end(), '\n'),
                      std::count(english.begin(), english.end(), '\n'));
        }
    });
}

TEST(TextTable, RowsWithFixedWordingAreExact) {
    struct Row {
        const char* key;
        // A reference to the loaded table, so the comparison reads what the game would show; only
        // the expected texts are held here.
        const TextList& list;
        TextList expected;
    };
    const Row rows[] = {
        {"menuWaitMoment",
         AllLanguages::menuWaitMoment,
         {"Wait a moment...", "Подождите минутку...", "Attendez un moment...", "Moment mal...",
          "Espera un momento...", "Espere um momento...", "...انتظر لحظة", "ちょっと 待って...",
          "잠시 기다립니다...", "稍等片刻...", "Chờ giây lát..."}},
        {"menuTapToPlay",
         AllLanguages::menuTapToPlay,
         {"Tap to play", "Побежали!", "Appuyez pour jouer", "Tippen sie spielen",
          "Toque para jugar", "Toque para jogar", "انقر للعب", "タップして 再生する",
          "재생하려면 탭하세요", "点击播放", "Táp để chơi"}},
        {"menuOn",
         AllLanguages::menuOn,
         {"On", "Вкл", "Allumé", "Ein", "Encendido", "Ligado", "تشغيل", "オン", "켜기", "开",
          "Bật"}},
        {"menuOff",
         AllLanguages::menuOff,
         {"Off", "Выкл", "Éteint", "Aus", "Apagado", "Desligado", "إيقاف", "オフ", "끄기", "关",
          "Tắt"}},
        {"playBonus",
         AllLanguages::playBonus,
         {"BONUS", "БОНУС", "PRIME", "BONUS", "BONIFICACIÓN", "BÔNUS", "علاوة", "ボーナス",
          "보너스", "奖金", "CON ĐƯỜNG"}},
        {"playRoad",
         AllLanguages::playRoad,
         {"ROAD", "ДОРОГА", "ROUTE", "STRASSE", "CAMINO", "ESTRADA", "طريق", "道路", "도로", "道路",
          "PHẦN THƯỞNG"}},
        {"playWinXTimes",
         AllLanguages::playWinXTimes,
         {"WIN ? TIMES", "ВЫИГРАТЬ ? РАЗ", "GAGNER ? FOIS", "GEWINNE ? MAL", "GANA ? VECES",
          "GANHE ? VEZES", "الفوز ? مرات", "? 回勝つ", "? 번 우승", "赢 ? 次", "THẮNG ? LẦN"}},
        {"playKeyNeed",
         AllLanguages::playKeyNeed,
         {"NEED KEYS:", "НУЖНЫ КЛЮЧИ:", "BESOIN CLÉS:", "BRAUCHEN:", "NECESITAR:", "NECESSIDADE:",
          "مفاتيح تحتاج:", "ニーズ：", "요하다:", "需要关键：", "CHÌA KHÓA CẦN:"}},
        {"notifiContent",
         AllLanguages::notifiContent,
         {"You can be the best! Hurry back and put your skills at test!",
          "Ты можешь стать лучшим! Возвращайся поскорее и докажи это всем!",
          "Tu peux être le meilleur! Dépêchez-vous et mettez vos compétences à l'épreuve!",
          "Du kannst der beste sein! Beeilen sie sich und setzen sie ihre fähigkeiten auf "
          "probe!",
          "Usted puede ser el mejor! Date prisa y pon tus habilidades a prueba!",
          "Você pode ser o melhor! Apresse-se de volta e coloque suas habilidades em teste!",
          "يمكنك أن تكون أفضل! عجلوا ووضع مهاراتك في الاختبار!",
          "あなたは 最高になることができます！ 急いで テストにあなたの スキルを "
          "入れてください！",
          "당신은 최고가 될 수 있습니다! 다시 서둘러 테스트에서 실력을 넣어!",
          "你可以是最好的！ 快点回来， 把你的技能测试！",
          "Bạn có thể là người chơi tốt nhất! Hãy quay lại và trải nghiệm!"}},
    };
    // EXPECT rather than ASSERT lets one run report every wrong cell, each with its key and
    // language.
    for (const Row& row : rows)
        for (size_t lang = 0; lang < kLanguages; ++lang)
            EXPECT_EQ(row.list[lang], row.expected[lang])
                << row.key << " in " << LanguageName(lang);
}

TEST(TextTable, SharedWordingAndJoinedValues) {
    const std::string detail = "Zarvel is a fun, addicting, endless running game.";
    const std::string end = "points, in Zarvel, what about you?";
    for (size_t lang = 0; lang < kLanguages; ++lang) {
        SCOPED_TRACE(LanguageName(lang));
        // The score share text is English except in Vietnamese, which has it unaccented.
        if (lang < kVietnamese) {
            EXPECT_EQ(AllLanguages::menuInforDetail[lang], detail);
            EXPECT_EQ(AllLanguages::menuInforStart[lang], "I scored");
            EXPECT_EQ(AllLanguages::menuInforEnd[lang], end);
            EXPECT_EQ(AllLanguages::heroHoverboard[lang], "HOVERBOARD");
        }
        // These two are the same in all eleven languages, Vietnamese included, so they stand
        // outside the condition above.
        EXPECT_EQ(AllLanguages::menuMessageInvite[lang], "Come play this great game!");
        EXPECT_EQ(AllLanguages::menuTitleInvite[lang], "INVITE FRIENDS");
        EXPECT_EQ(AllLanguages::notifiTitle[lang], AllLanguages::gameName);
        // Only the joined-in number is checked for each language, since the sentence around it is
        // translated. The full English wording is compared once, after the loops.
        EXPECT_NE(AllLanguages::menuNoteInvite[lang].find("300"), std::string::npos);
    }
    EXPECT_EQ(AllLanguages::heroHoverboard[kVietnamese], "VÁN BAY");
    for (const TextList* list : {&AllLanguages::menuInforDetail, &AllLanguages::menuInforStart,
                                 &AllLanguages::menuInforEnd}) {
        const std::string& vi = (*list)[kVietnamese];
        EXPECT_TRUE(std::all_of(vi.begin(), vi.end(), [](char c) { return c > 0; })) << vi;
        // An English text copied into the Vietnamese column would pass the plain-letters check
        // too, so the text must also differ from column 0.
        EXPECT_NE(vi, (*list)[0]);
    }
    EXPECT_NE(AllLanguages::menuInforDetail[kVietnamese].find("Zarvel"), std::string::npos);
    EXPECT_EQ(AllLanguages::menuNoteInvite[0],
              "Send out invitations to your friends <color=green>(300 coins/ friend)</color>. "
              "The more friends you invite, the more coins you will get.");
}

TEST(TextTable, InviteTextShowsTheRegistrysDefaultCoinsPerFriend) {
    // The registry is static state shared by the tests, so an earlier one may have changed the
    // value; the reset makes this compare the default. The text carries the number given at load
    // time, so if the two defaults drift apart, the invitation promises one amount and the
    // registry holds another.
    Modules::ResetToDefaults();
    EXPECT_EQ(Modules::coinBonusInvite, AllLanguages::kCoinBonusInviteDefault);
}

TEST(TextTable, CharacterAndBoardInfosKeepTheirNamesInEveryLanguage) {
    auto catalogue = test::ReadSourceJson("characters/catalogue.json");
    for (const auto& c : catalogue.at("characters")) {
        const std::string name = c.at("title");
        // noteHero is the character's position in the info family, not its place in the catalogue.
        // An index past the end makes at() throw instead of reading outside the family.
        const auto& info = AllLanguages::heroInfoHero.at(c.at("noteHero").get<size_t>());
        for (size_t lang = 0; lang < kLanguages; ++lang)
            EXPECT_NE(info[lang].find(name), std::string::npos) << name << " " << info[lang];
    }
    std::map<std::string, std::string> boardTitles;
    // Held in a named variable because at("boards") returns a reference into it; looping over a
    // temporary's member would leave that reference dangling. The catalogue is held the same way.
    const auto boards = test::ReadSourceJson("models/hoverboards.json");
    for (const auto& b : boards.at("boards"))
        boardTitles[b.at("id").get<std::string>()] = b.at("title");
    for (const auto& b : catalogue.at("hoverboards")) {
        // The titles are in the model file and the info index is in the catalogue, so the two are
        // joined by id. A board missing from the model file throws here.
        const std::string name = boardTitles.at(b.at("id").get<std::string>());
        const auto& info = AllLanguages::heroInfoHoverboard.at(b.at("noteSkis").get<size_t>());
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // starts-with check: the first line must be exactly the title. Characters need only
        // contain their name somewhere.
        for (size_t lang = 0; lang < kLanguages; ++lang)
            EXPECT_EQ(info[lang].rfind(name + "\n", 0), 0u) << info[lang];
    }
}

// Each Apply text is checked against the Cancel texts of every language, not just its own, because
// a match in any column would make an idle mission look like a running one.
TEST(TextTable, ApplyAndCancelNeverShareAWording) {
    // The missions button tells a running mission by its label being one of the Cancel texts.
    for (const std::string& apply : AllLanguages::menuApply)
        EXPECT_EQ(
            std::count(AllLanguages::menuCancel.begin(), AllLanguages::menuCancel.end(), apply), 0)
            << apply;
}

// Friends come through the game's own friends service: no shown text sends the player to a
// third-party network, and the sign-in button and the share note name the service, in the
// word for friends of each language.
TEST(TextTable, TheFriendsServiceIsTheGamesOwn) {
    const std::regex network("facebook|фейсбук|فيسبوك|フェイスブック|페이스북|脸书|臉書",
                             std::regex::icase);
    ForEachList([&](const std::string& name, const TextList& list) {
        for (size_t lang = 0; lang < list.size(); ++lang)
            EXPECT_FALSE(std::regex_search(list[lang], network))
                << name << " in " << LanguageName(lang) << ": " << list[lang];
    });
    // The service's name as each language writes it, in capitals on the button.
    const std::vector<std::vector<std::string>> names = {{"Zarvel Friends", "ZARVEL FRIENDS"},
                                                         {"Друзьях Zarvel", "ДРУЗЬЯ ZARVEL"},
                                                         {"Amis Zarvel", "AMIS ZARVEL"},
                                                         {"Zarvel-Freunde", "ZARVEL-FREUNDE"},
                                                         {"Amigos Zarvel", "AMIGOS ZARVEL"},
                                                         {"Amigos Zarvel", "AMIGOS ZARVEL"},
                                                         {"أصدقاء Zarvel"},
                                                         {"Zarvelフレンド"},
                                                         {"Zarvel 친구"},
                                                         {"Zarvel 好友"},
                                                         {"Bạn bè Zarvel", "BẠN BÈ ZARVEL"}};
    ASSERT_EQ(names.size(), kLanguages);
    for (const TextList* list : {&AllLanguages::topLoginFacebook, &AllLanguages::menuNoteShare})
        for (size_t lang = 0; lang < kLanguages; ++lang) {
            const std::string& text = (*list)[lang];
            EXPECT_TRUE(
                std::any_of(names[lang].begin(), names[lang].end(),
                            [&](const auto& n) { return text.find(n) != std::string::npos; }))
                << LanguageName(lang) << ": " << text;
        }
}

TEST(TextTable, DumpHoldsEveryKeyInBuildOrderAndLoadsBackToTheSameTable) {
    const std::string dump = AllLanguages::DumpTexts();
    // ordered_json keeps the keys as they stand in the file. The plain json type sorts them by
    // name, which would hide a wrong order.
    auto doc = nlohmann::ordered_json::parse(dump);
    std::vector<std::string> keys;
    for (const auto& [key, value] : doc.items()) keys.push_back(key);
    // One key more than there are entries, because "_languages" comes first; entry i is therefore
    // found at keys[i + 1].
    ASSERT_EQ(keys.size(), AllLanguages::Entries().size() + 1);
    EXPECT_EQ(keys[0], "_languages");
    for (size_t i = 0; i < AllLanguages::Entries().size(); ++i) {
        const auto& e = AllLanguages::Entries()[i];
        ASSERT_EQ(keys[i + 1], e.name);
        // An entry holds either a single text or a family, and the pointer that is set tells which
        // type to read back.
        if (e.text)
            EXPECT_EQ(doc[e.name].get<TextList>(), *e.text) << e.name;
        else
            EXPECT_EQ(doc[e.name].get<TextFamily>(), *e.family) << e.name;
    }
    EXPECT_NE(dump.find("Подождите минутку..."), std::string::npos) << "UTF-8, not escapes";

    // The dump is a text file of its own: loading it changes nothing.
    test::TempDir dir;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(dir / "dump.json") << dump;
    // The coin number 1 must have no effect, because the dump holds finished texts with the value
    // already joined in. A slot left in the dump would pick up the 1 and make the second dump
    // differ.
    ASSERT_EQ(AllLanguages::Load(dir / "dump.json", 1), "");
    EXPECT_EQ(AllLanguages::DumpTexts(), dump);
    // Load replaces the table shared by all tests, so the real file and the real coin number go
    // back in for those that follow.
    ASSERT_EQ(AllLanguages::Load(test::TextFilePath(), AllLanguages::kCoinBonusInviteDefault), "");
}

TEST(TextTable, EveryLanguageHasAGeneratedIconInLanguageOrder) {
    for (int i = 0; i < AllLanguages::kLanguageCount; ++i) {
        const std::string file = AllLanguages::IconFile(i);
        SCOPED_TRACE(file);
        const std::string path = platform::AssetPaths::FindGenerated(file);
        ASSERT_FALSE(path.empty());
        // Rejects an empty or stub file. file_size throws for a path that does not exist, which is
        // why the path is asserted first.
        EXPECT_GT(std::filesystem::file_size(path), 100u);
        if (i > 0) {
            // Names are compared as text, where "10" sorts before "2", so plain numbers without
            // leading zeros would fail once the index reaches 10.
            EXPECT_LT(AllLanguages::IconFile(i - 1), file) << "names sort in order";
        }
        EXPECT_NE(file.find(AllLanguages::listLangShort[size_t(i)]), std::string::npos);
    }
    // One index on each side of the valid range 0 to kLanguageCount - 1; both give an empty name
    // instead of reading outside the list.
    EXPECT_EQ(AllLanguages::IconFile(-1), "");
    EXPECT_EQ(AllLanguages::IconFile(AllLanguages::kLanguageCount), "");
}

}  // namespace
}  // namespace zarvel
