#pragma once
#include <sys/types.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace httplib {
class Client;
}

namespace zarvel::score::test {

// Headless Chromium driven through chromedriver (Debian's chromium and chromium-driver),
// with a phone-sized screen, for the service's pages as a player's browser shows them.
// Everything is stopped when the object goes.
class WebDriver {
public:
    WebDriver() = default;
    WebDriver(const WebDriver&) = delete;
    WebDriver& operator=(const WebDriver&) = delete;
    ~WebDriver();

    // Where chromium and chromedriver are on PATH; empty when either is missing.
    static std::string Missing();

    // Starts chromedriver and a browser with a fresh profile in workDir and a screen of the
    // given CSS pixels; false with the reason in *why.
    bool Start(const std::string& workDir, int width, int height, std::string* why);

    bool Navigate(const std::string& url);
    std::string Url();
    // The element found by a CSS selector, empty when none.
    std::string Find(const std::string& css);
    size_t Count(const std::string& css);
    bool Type(const std::string& element, const std::string& text);
    bool Click(const std::string& element);
    std::string Text(const std::string& element);
    // Runs a script in the page; its return value.
    nlohmann::json Execute(const std::string& script);
    // The viewport as a PNG.
    std::string Screenshot();
    // Waits (up to seconds) for the page's body text to hold the text; the body text.
    std::string WaitForText(const std::string& text, double seconds);

private:
    nlohmann::json Call(const std::string& method, const std::string& path,
                        const nlohmann::json& body = nullptr);

    pid_t driver_ = -1;
    std::unique_ptr<httplib::Client> client_;
    std::string session_;
};

}  // namespace zarvel::score::test
