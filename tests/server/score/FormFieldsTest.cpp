#include <gtest/gtest.h>

#include "FormFields.h"
#include "Numbered.h"

namespace zarvel::score {
namespace {

TEST(FormFieldsTest, DecodesNamesAndValues) {
    const struct {
        const char* body;
        const char* name;
        const char* value;
    } cases[] = {
        {"name=Ann", "name", "Ann"},
        {"name=J%C3%BCrgen+M", "name", "J\xc3\xbcrgen M"},
        {"name=a%3Bb%0Ac", "name", "a;b\nc"},
        {"name=", "name", ""},
        {"name", "name", ""},
        {"a=1&&name=x&", "name", "x"},
        {"name=%2b%2B", "name", "++"},
        {"n%61me=1", "name", "1"},
        {"name=a=b", "name", "a=b"},
    };
    for (const auto& c : cases) {
        const auto form = FormFields::Parse(c.body);
        ASSERT_TRUE(form) << c.body;
        EXPECT_EQ(form->Get(c.name), std::optional<std::string_view>(c.value)) << c.body;
    }
    EXPECT_EQ(FormFields::Parse("")->Size(), 0u);
    EXPECT_FALSE(FormFields::Parse("a=1")->Get("b"));
}

TEST(FormFieldsTest, RefusesAmbiguousOrBrokenForms) {
    const struct {
        std::string body;
        const char* reason;
    } cases[] = {
        {"a=%", "malformed escape"},     {"a=%4", "malformed escape"},
        {"a=%zz", "malformed escape"},   {"%g1=1", "malformed escape"},
        {"=1", "field without a name"},  {"a=1&a=2", "repeated field"},
        {"a=1&%61=2", "repeated field"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(FormFields::Parse(c.body, &error)) << c.body;
        EXPECT_EQ(error, c.reason) << c.body;
    }
    std::string many;
    for (size_t i = 0; i <= FormFields::kMaxFields; ++i) many += test::Numbered("f", i) + "=1&";
    std::string error;
    EXPECT_FALSE(FormFields::Parse(many, &error));
    EXPECT_EQ(error, "too many fields");
}

}  // namespace
}  // namespace zarvel::score
