// The service's own pages as a player meets them outside the game: in headless Chromium on
// a phone-sized screen, typed into and clicked, against the real program.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "GraphClient.h"
#include "ServiceFixture.h"
#include "WebDriver.h"

namespace zarvel::score::test {
namespace {

constexpr int kPhoneWidth = 390;
constexpr int kPhoneHeight = 844;

// Width of a PNG from its header, 0 when it is none.
int PngWidth(const std::string& png) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return 0;
    const auto b = [&](size_t i) { return int(static_cast<unsigned char>(png[i])); };
    return b(16) << 24 | b(17) << 16 | b(18) << 8 | b(19);
}

class PagesBrowserTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        if (const std::string missing = WebDriver::Missing(); !missing.empty())
            GTEST_SKIP() << "no browser to test the pages in: " << missing
                         << " not found (scripts/install-deps installs Debian's chromium and "
                            "chromium-driver)";
        StartService();
        graph_ = std::make_unique<GraphClient>(service_.Port());
        std::string why;
        ASSERT_TRUE(browser_.Start(dir_, kPhoneWidth, kPhoneHeight, &why)) << why;
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(service_.Port()) + path;
    }
    // Kept for a look when ZARVEL_SCREENSHOTS names a folder.
    void Keep(const std::string& name, const std::string& png) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << png;
        if (const char* folder = std::getenv("ZARVEL_SCREENSHOTS"))
            std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << png;
    }
    void Fill(const std::string& name, const std::string& password) {
        const std::string nameField = browser_.Find("#name");
        const std::string passwordField = browser_.Find("#password");
        ASSERT_FALSE(nameField.empty());
        ASSERT_FALSE(passwordField.empty());
        EXPECT_TRUE(browser_.Type(nameField, name));
        EXPECT_TRUE(browser_.Type(passwordField, password));
    }

    std::unique_ptr<GraphClient> graph_;
    WebDriver browser_;
};

TEST_P(PagesBrowserTest, DeviceSignInFormSignsInAndFitsAPhone) {
    const auto codes = graph_->Post("/graph/device/code", {{"client_id", "zarvel"}});
    ASSERT_EQ(codes.status, 200) << codes.body;
    ASSERT_TRUE(browser_.Navigate(codes.Text("verification_uri_complete")));
    EXPECT_EQ(browser_.Execute("return document.getElementById('user_code').value;"),
              codes.Text("user_code"));
    Fill("Zoë Runner", "password1");

    // Nothing wider than the screen, nothing to scroll sideways, fields wide enough to type in.
    const auto layout = browser_.Execute(R"(
        const r = s => document.querySelector(s).getBoundingClientRect();
        return {page: document.documentElement.scrollWidth, screen: window.innerWidth,
                fields: [r('#user_code'), r('#name'), r('#password'), r('button')].map(
                    b => ({left: b.left, right: b.right, width: b.width, height: b.height}))};)");
    ASSERT_TRUE(layout.is_object()) << layout.dump();
    EXPECT_EQ(layout["screen"], kPhoneWidth);
    EXPECT_LE(layout["page"].get<double>(), layout["screen"].get<double>());
    for (const auto& field : layout["fields"]) {
        EXPECT_GE(field["left"].get<double>(), 0) << field;
        EXPECT_LE(field["right"].get<double>(), kPhoneWidth) << field;
        EXPECT_GE(field["height"].get<double>(), 24) << field;
    }
    for (size_t i = 0; i < 3; ++i) EXPECT_GE(layout["fields"][i]["width"].get<double>(), 300);
    const std::string shot = browser_.Screenshot();
    EXPECT_EQ(PngWidth(shot), 2 * kPhoneWidth);
    Keep("device-sign-in.png", shot);

    browser_.Click(browser_.Find("button[type=submit]"));
    const std::string page = browser_.WaitForText("You are signed in", 20);
    EXPECT_NE(page.find("You are signed in. Return to the game."), std::string::npos) << page;
    const auto token =
        graph_->Post("/graph/device/token", {{"device_code", codes.Text("device_code")}});
    ASSERT_EQ(token.status, 200) << token.body;
    EXPECT_EQ(graph_->Get("/graph/me?fields=name", token.Text("access_token")).Text("name"),
              "Zoë Runner");
}

// The page the game's privacy button opens: there, and readable without sideways scrolling.
TEST_P(PagesBrowserTest, PrivacyPageReadsOnAPhone) {
    ASSERT_TRUE(browser_.Navigate(Url("/Others/PrivacyPolicy.php")));
    EXPECT_EQ(browser_.Text(browser_.Find("h1")), "Zarvel and your data");
    EXPECT_GE(browser_.Count("p"), 3u);
    const auto layout = browser_.Execute(
        "return {page: document.documentElement.scrollWidth, screen: window.innerWidth, "
        "text: getComputedStyle(document.querySelector('p')).fontSize};");
    ASSERT_TRUE(layout.is_object()) << layout.dump();
    EXPECT_LE(layout["page"].get<double>(), layout["screen"].get<double>());
    EXPECT_GE(std::stod(layout["text"].get<std::string>()), 14);
    Keep("privacy.png", browser_.Screenshot());
}

// A name and an invitation message full of markup are shown as the text they are; the
// invitation's own form signs the friend in.
TEST_P(PagesBrowserTest, MarkupInNamesAndMessagesShowsAsText) {
    std::string why;
    const auto sender =
        graph_->SignIn("<b>Mal</b> <img src=x onerror=alert(1)>", "password1", &why);
    ASSERT_TRUE(sender) << why;
    const auto invite =
        graph_->Post("/graph/me/apprequests",
                     {{"message", "<script>document.title='taken'</script><i>Run with me</i>"},
                      {"title", "INVITE FRIENDS"}},
                     sender->token);
    ASSERT_EQ(invite.status, 200) << invite.body;
    ASSERT_TRUE(browser_.Navigate(Url("/graph/invite/" + invite.Text("request"))));
    const std::string heading = "<b>Mal</b> invites you to play Zarvel";
    EXPECT_EQ(browser_.Text(browser_.Find("h1")), heading);
    EXPECT_EQ(browser_.Execute("return document.title;"), heading);
    EXPECT_EQ(browser_.Count("b, i, img, script"), 0u);
    EXPECT_NE(browser_.WaitForText("<i>Run with me</i>", 5).find("<script>"), std::string::npos);
    Keep("invitation.png", browser_.Screenshot());

    Fill("Pia Friend", "password1");
    browser_.Click(browser_.Find("button[type=submit]"));
    const std::string page = browser_.WaitForText("friends now", 20);
    EXPECT_NE(page.find("You and <b>Mal</b> are friends now."), std::string::npos) << page;
}

// Another site's page that posts our sign-in form in the player's browser gets a refusal,
// and the code stays unapproved.
TEST_P(PagesBrowserTest, SignInFormPostedFromAnotherSiteIsRefused) {
    const auto codes = graph_->Post("/graph/device/code", {{"client_id", "zarvel"}});
    ASSERT_EQ(codes.status, 200) << codes.body;
    httplib::Server other;
    const std::string html =
        "<!DOCTYPE html><html><body><form method=\"post\" action=\"" + Url("/graph/device") +
        "\"><input name=\"user_code\" value=\"" + codes.Text("user_code") +
        "\"><input name=\"name\" value=\"Mallory Jones\"><input name=\"password\" "
        "value=\"password1\"></form><script>document.forms[0].submit()</script></body></html>";
    other.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Connection", "close");  // so that stopping waits for no keep-alive
        res.set_content(html, "text/html");
    });
    // The browser may hold an idle connection open: stopping waits out only a short wait.
    other.set_read_timeout(0, 200'000);
    other.set_keep_alive_timeout(1);
    const int otherPort = other.bind_to_any_port("127.0.0.2");
    ASSERT_GT(otherPort, 0);
    std::thread serving([&] { other.listen_after_bind(); });

    EXPECT_TRUE(browser_.Navigate("http://127.0.0.2:" + std::to_string(otherPort) + "/"));
    const std::string page = browser_.WaitForText("another site", 20);
    EXPECT_NE(page.find("This form was sent from another site."), std::string::npos) << page;
    EXPECT_EQ(browser_.Url(), Url("/graph/device"));
    other.stop();
    serving.join();
    const auto poll =
        graph_->Post("/graph/device/token", {{"device_code", codes.Text("device_code")}});
    EXPECT_EQ(poll.Text("error"), "authorization_pending") << poll.body;
}

INSTANTIATE_TEST_SUITE_P(Backends, PagesBrowserTest, testing::Values(Backend::SQLite), BackendName);

}  // namespace
}  // namespace zarvel::score::test
