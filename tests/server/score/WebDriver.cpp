#include "WebDriver.h"

#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace zarvel::score::test {
namespace {

using Json = nlohmann::json;
// The W3C name of an element reference in replies.
constexpr const char* kElement = "element-6066-11e4-a52e-4f735466cecf";

std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const auto candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// A loopback port free at this moment.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

std::string Base64Decode(const std::string& text) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return {};
    size_t size = size_t(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
    out.resize(size);
    return out;
}

}  // namespace

std::string WebDriver::Missing() {
    std::string missing;
    if (OnPath("chromium").empty()) missing += "chromium ";
    if (OnPath("chromedriver").empty()) missing += "chromedriver";
    return missing;
}

WebDriver::~WebDriver() {
    if (!session_.empty()) Call("DELETE", "/session/" + session_);
    if (driver_ > 0) {
        ::kill(driver_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && ::waitpid(driver_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::waitpid(driver_, &status, WNOHANG) == 0) {
            ::kill(driver_, SIGKILL);
            ::waitpid(driver_, &status, 0);
        }
    }
}

bool WebDriver::Start(const std::string& workDir, int width, int height, std::string* why) {
    const std::string driver = OnPath("chromedriver");
    const std::string browser = OnPath("chromium");
    const int port = FreePort();
    const std::string log = workDir + "/chromedriver.log";
    std::vector<std::string> args = {driver, "--port=" + std::to_string(port), "--log-path=" + log,
                                     "--allowed-ips=127.0.0.1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its banner would only clutter the test's output; its log is in workDir.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    const int spawned =
        ::posix_spawn(&driver_, driver.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        driver_ = -1;
        *why = "cannot start " + driver;
        return false;
    }
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
    client_->set_connection_timeout(2);
    client_->set_read_timeout(60);
    bool ready = false;
    for (int i = 0; i < 200 && !ready; ++i) {
        const auto r = client_->Get("/status");
        ready = r && r->status == 200;
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ready) {
        *why = "chromedriver did not answer; its log is " + log;
        return false;
    }
    Json flags = {"--headless",
                  "--disable-gpu",
                  "--disable-quic",
                  "--no-first-run",
                  "--disable-background-networking",
                  "--disable-component-update",
                  "--disable-sync",
                  "--disable-dev-shm-usage",
                  "--user-data-dir=" + workDir + "/profile"};
    // Chromium's sandbox refuses to run as root; nowhere else is it turned off.
    if (::geteuid() == 0) flags.push_back("--no-sandbox");
    const Json options = {
        {"binary", browser},
        {"args", flags},
        {"mobileEmulation",
         {{"deviceMetrics", {{"width", width}, {"height", height}, {"pixelRatio", 2}}}}}};
    const Json reply =
        Call("POST", "/session",
             {{"capabilities",
               {{"alwaysMatch", {{"browserName", "chrome"}, {"goog:chromeOptions", options}}}}}});
    if (!reply.contains("sessionId") || !reply["sessionId"].is_string()) {
        *why = "no browser session: " + reply.dump() + "; chromedriver's log is " + log;
        return false;
    }
    session_ = reply["sessionId"];
    return true;
}

Json WebDriver::Call(const std::string& method, const std::string& path, const Json& body) {
    if (!client_) return {};
    httplib::Result r =
        method == "GET" ? client_->Get(path)
        : method == "DELETE"
            ? client_->Delete(path)
            : client_->Post(path, body.is_null() ? "{}" : body.dump(), "application/json");
    if (!r) return {};
    const Json reply = Json::parse(r->body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) return {};
    return reply.value("value", Json());
}

bool WebDriver::Navigate(const std::string& url) {
    return Call("POST", "/session/" + session_ + "/url", {{"url", url}}).is_null();
}

std::string WebDriver::Url() {
    const Json v = Call("GET", "/session/" + session_ + "/url");
    return v.is_string() ? v.get<std::string>() : "";
}

std::string WebDriver::Find(const std::string& css) {
    const Json v = Call("POST", "/session/" + session_ + "/element",
                        {{"using", "css selector"}, {"value", css}});
    return v.is_object() && v.contains(kElement) ? v[kElement].get<std::string>() : "";
}

size_t WebDriver::Count(const std::string& css) {
    const Json v = Call("POST", "/session/" + session_ + "/elements",
                        {{"using", "css selector"}, {"value", css}});
    return v.is_array() ? v.size() : 0;
}

bool WebDriver::Type(const std::string& element, const std::string& text) {
    return Call("POST", "/session/" + session_ + "/element/" + element + "/value", {{"text", text}})
        .is_null();
}

bool WebDriver::Click(const std::string& element) {
    return Call("POST", "/session/" + session_ + "/element/" + element + "/click", Json::object())
        .is_null();
}

std::string WebDriver::Text(const std::string& element) {
    const Json v = Call("GET", "/session/" + session_ + "/element/" + element + "/text");
    return v.is_string() ? v.get<std::string>() : "";
}

Json WebDriver::Execute(const std::string& script) {
    return Call("POST", "/session/" + session_ + "/execute/sync",
                {{"script", script}, {"args", Json::array()}});
}

std::string WebDriver::Screenshot() {
    const Json v = Call("GET", "/session/" + session_ + "/screenshot");
    return v.is_string() ? Base64Decode(v.get<std::string>()) : "";
}

std::string WebDriver::WaitForText(const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
    std::string body;
    do {
        const Json v = Execute("return document.body ? document.body.innerText : '';");
        body = v.is_string() ? v.get<std::string>() : "";
        if (body.find(text) != std::string::npos) return body;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return body;
}

}  // namespace zarvel::score::test
