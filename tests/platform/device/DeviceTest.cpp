#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/device/Device.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace zarvel::platform {
namespace {

class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override { Device::ResetSources(); }
    static void UseEnvironment(std::map<std::string, std::string> env) {
        // The provider stays installed after this function returns, so it captures its own copy of
        // the map. A missing name gives nullopt, which is distinct from a variable set to nothing.
        Device::SetEnvironment([env](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        });
    }
};

TEST_F(DeviceTest, LocaleNamesMapToTheLanguageTable) {
    using L = SystemLanguage;
    // Letter case and the choice of '_' or '-' do not matter, and codeset suffixes are ignored.
    // Chinese depends on region or script: zh_SG is simplified, zh_HK traditional, bare zh
    // neither.
    const std::pair<const char*, L> cases[] = {
        {"cs_CZ.UTF-8", L::Czech},
        {"pt_BR", L::Portuguese},
        {"pt-BR", L::Portuguese},
        {"zh_CN.UTF-8", L::ChineseSimplified},
        {"zh_SG", L::ChineseSimplified},
        {"zh-Hans", L::ChineseSimplified},
        {"zh_TW", L::ChineseTraditional},
        {"zh_HK.Big5", L::ChineseTraditional},
        {"zh-Hant-TW", L::ChineseTraditional},
        {"zh", L::Chinese},
        {"sh", L::SerboCroatian},
        {"sr_RS@latin", L::SerboCroatian},
        {"hr_HR", L::SerboCroatian},
        {"nb_NO", L::Norwegian},
        {"nn", L::Norwegian},
        {"no", L::Norwegian},
        {"en_GB.UTF-8", L::English},
        {"EN_us", L::English},
        {"ru_RU", L::Russian},
        {"vi_VN", L::Vietnamese},
        {"ja_JP.eucJP", L::Japanese},
        {"ko_KR", L::Korean},
        {"ar_EG", L::Arabic},
        {"af_ZA", L::Afrikaans},
        {"uk_UA", L::Ukrainian},
        {"he_IL", L::Hebrew},
        {"C", L::Unknown},
        {"C.UTF-8", L::Unknown},
        {"POSIX", L::Unknown},
        {"", L::Unknown},
        {"xx_YY", L::Unknown},
        {"tlh", L::Unknown},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(Device::LanguageFromLocale(locale), language) << locale;
}

TEST_F(DeviceTest, TheFirstSetVariableNamesTheLocale) {
    // The rank is LANGUAGE, LC_ALL, LC_MESSAGES, LANG, with empty values passed over. LANGUAGE is
    // a colon-separated list whose first non-empty entry counts, so ":de_DE" gives de_DE.
    const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
        {{{"LANGUAGE", "fr_FR:de_DE"}, {"LC_ALL", "ru_RU"}, {"LANG", "ja_JP"}}, "fr_FR"},
        {{{"LANGUAGE", ":de_DE"}, {"LANG", "ja_JP"}}, "de_DE"},
        {{{"LANGUAGE", ""}, {"LC_ALL", "ru_RU"}, {"LC_MESSAGES", "ko_KR"}}, "ru_RU"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "ko_KR"}, {"LANG", "ja_JP"}}, "ko_KR"},
        {{{"LANG", "ja_JP.UTF-8"}}, "ja_JP.UTF-8"},
        {{}, ""},
    };
    for (const auto& [env, locale] : cases) {
        UseEnvironment(env);
        EXPECT_EQ(Device::LocaleName(), locale);
    }
    UseEnvironment({{"LC_ALL", "cs_CZ.UTF-8"}});
    EXPECT_EQ(Device::GetSystemLanguage(), SystemLanguage::Czech);
}

TEST_F(DeviceTest, DeviceIdIsStableAndDependsOnMachineAndUser) {
    const std::string a = Device::DeriveDeviceId("3d1219c7c4c5404a", "ana");
    EXPECT_EQ(a, Device::DeriveDeviceId("3d1219c7c4c5404a", "ana"));
    EXPECT_NE(a, Device::DeriveDeviceId("3d1219c7c4c5404a", "bo"));
    EXPECT_NE(a, Device::DeriveDeviceId("3d1219c7c4c5404b", "ana"));
    // Users that differ only in their last letter must already differ in the first five characters
    // of the id.
    EXPECT_NE(a.substr(0, 5), Device::DeriveDeviceId("3d1219c7c4c5404a", "anb").substr(0, 5));
    EXPECT_GE(a.size(), Device::kMinIdLength);
    EXPECT_TRUE(Device::IsValidDeviceId(a));
    for (char c : a) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << a;
}

TEST_F(DeviceTest, DeviceIdComesFromTheMachineIdFileAndTheUser) {
    test::TempDir dir;
    // The temporary stream closes at the end of the statement, so the text is written out before
    // it is read. The trailing newline must not enter the id.
    std::ofstream(dir / "machine-id") << "0123456789abcdef0123456789abcdef\n";
    Device::SetMachineIdPath(dir / "machine-id");
    Device::SetUserName("player");
    const std::string id = Device::UniqueIdentifier();
    EXPECT_EQ(id, Device::DeriveDeviceId("0123456789abcdef0123456789abcdef", "player"));
    EXPECT_EQ(id, Device::UniqueIdentifier());
}

TEST_F(DeviceTest, OverrideReplacesTheDerivedIdOnlyWhenValid) {
    const std::string derived = Device::UniqueIdentifier();
    // Five characters are enough and four are not; some punctuation passes, but a space, an
    // apostrophe or a non-ASCII letter does not.
    const std::pair<const char*, bool> cases[] = {
        {"abcde", true},   {"A1,-./;", true}, {"abcd", false},
        {"ab cde", false}, {"abcdé", false},  {"abc'de", false},
    };
    for (const auto& [id, valid] : cases) {
        // Clears the previous case's override, so a refused id is compared with the derived one.
        Device::SetDeviceIdOverride("");
        EXPECT_EQ(Device::SetDeviceIdOverride(id).empty(), valid) << id;
        EXPECT_EQ(Device::UniqueIdentifier(), valid ? std::string(id) : derived) << id;
    }
    EXPECT_FALSE(Device::SetDeviceIdOverride(std::string(65, 'a')).empty());
    EXPECT_EQ(Device::SetDeviceIdOverride(""), "");
    EXPECT_EQ(Device::UniqueIdentifier(), derived);
}

TEST_F(DeviceTest, ClockCanBeFixed) {
    const DateTime fixed{2031, 2, 28, 23, 59, 58};
    // The clock refers to a local, so it is replaced below before that local dies.
    Device::SetClock([&] { return fixed; });
    EXPECT_EQ(Device::Now(), fixed);
    Device::SetClock(nullptr);
    const DateTime now = Device::Now();
    EXPECT_TRUE(now.IsValid());
    EXPECT_GE(now.year, 2024);
}

TEST(DateTimeTest, ValidityFollowsTheCalendar) {
    // Century years are leap only when divisible by 400, so 29 February exists in 2000 but not in
    // 1900. Year 0, hour 24 and minute 60 are out of range.
    const std::pair<DateTime, bool> cases[] = {
        {{2024, 2, 29, 0, 0, 0}, true},     {{2023, 2, 29, 0, 0, 0}, false},
        {{2000, 2, 29, 0, 0, 0}, true},     {{1900, 2, 29, 0, 0, 0}, false},
        {{2026, 12, 31, 23, 59, 59}, true}, {{2026, 13, 1, 0, 0, 0}, false},
        {{2026, 0, 1, 0, 0, 0}, false},     {{2026, 4, 31, 0, 0, 0}, false},
        {{2026, 1, 1, 24, 0, 0}, false},    {{2026, 1, 1, 0, 60, 0}, false},
        {{2026, 1, 1, 0, 0, -1}, false},    {{0, 1, 1, 0, 0, 0}, false},
    };
    for (const auto& [dt, valid] : cases)
        EXPECT_EQ(dt.IsValid(), valid) << dt.year << "-" << dt.month << "-" << dt.day << " "
                                       << dt.hour << ":" << dt.minute << ":" << dt.second;
}

// The browser is handed the address through xdg-open; the log says why it did not open,
// and asks whether xdg-open is installed only when it is not there.
TEST_F(DeviceTest, OpeningAnAddressSaysWhyItFailed) {
    struct Case {
        const char* script;  // the xdg-open found on PATH, or none
        bool opened;
        const char* said;
        bool saysNotInstalled;
    } cases[] = {
        {nullptr, false, "xdg-open is not installed", true},
        {"#!/bin/sh\nexit 3\n", false, "exit status 3", false},
        {"#!/bin/sh\nexit 0\n", true, "", false},
    };
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    for (const auto& c : cases) {
        test::TempDir dir;
        if (c.script) {
            const std::string file = dir.File("xdg-open", c.script);
            std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        }
        ::setenv("PATH", dir.path().c_str(), 1);
        test::LogCapture log;
        const bool opened = Device::OpenURL("http://127.0.0.1:8780/Others/PrivacyPolicy.php");
        ::setenv("PATH", savedPath.c_str(), 1);
        EXPECT_EQ(opened, c.opened) << c.said;
        if (*c.said) {
            EXPECT_TRUE(log.Contains(c.said)) << c.said;
        }
        EXPECT_EQ(log.Contains("installed"), c.saysNotInstalled) << c.said;
    }
}

}  // namespace
}  // namespace zarvel::platform
