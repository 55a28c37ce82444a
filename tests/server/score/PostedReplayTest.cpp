// The replay field of a score post: strict base64, and the reasons a file is no replay.
#include <gtest/gtest.h>

#include <string>

#include "common/scorepost/PostedReplay.h"

namespace zarvel::score {
namespace {

TEST(PostedReplay, Base64RoundTripsAndRefusesAnythingElse) {
    for (const std::string& bytes : {std::string(""), std::string("a"), std::string("ab"),
                                     std::string("abc"), std::string("\0\xff\x10\x80", 4)}) {
        std::string back;
        ASSERT_TRUE(PostedReplay::FromBase64(PostedReplay::Base64(bytes), back));
        EXPECT_EQ(back, bytes);
    }
    for (const char* bad :
         {"abc", "ab=c", "a===", "ab\ncd", "ab cd=", "ab-_", "=abc", "ab==cd=="}) {
        std::string out;
        EXPECT_FALSE(PostedReplay::FromBase64(bad, out)) << bad;
    }
}

std::string Header(const char* magic, uint16_t format, uint32_t packed) {
    std::string h(magic, 4);
    h += char(format & 0xff);
    h += char(format >> 8);
    h += std::string(2, '\0');
    for (int i = 0; i < 4; ++i) h += char(packed >> (8 * i) & 0xff);
    h += std::string(4, '\0');
    return h;
}

TEST(PostedReplay, SaysWhyBytesAreNoReplay) {
    struct Case {
        std::string bytes;
        const char* problem;
    };
    const Case cases[] = {
        {"ZRPL", "truncated header"},
        {Header("ZRPX", 1, 0), "not a replay file"},
        {Header("ZRPL", 0, 0), "unknown replay format 0"},
        {Header("ZRPL", 9, 0), "unknown replay format 9"},
        {Header("ZRPL", 1, 10) + "abc", "truncated payload"},
        {Header("ZRPL", 1, 1) + "abc", "bytes after the payload"},
        {Header("ZRPL", 1, 3) + "abc", "payload is damaged"},
    };
    for (const Case& c : cases) {
        const auto r = PostedReplay::Read(PostedReplay::Base64(c.bytes));
        EXPECT_EQ(r.problem, c.problem);
        // Read as bytes, the claim is kept (and refused) under its digest.
        EXPECT_EQ(r.digest, PostedReplay::Sha256(c.bytes));
    }
    const auto huge = PostedReplay::Read(std::string(PostedReplay::kMaxFieldBytes + 4, 'A'));
    EXPECT_NE(huge.problem.find("larger than"), std::string::npos);
    EXPECT_TRUE(huge.digest.empty());
}

}  // namespace
}  // namespace zarvel::score
