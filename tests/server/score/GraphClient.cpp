#include "GraphClient.h"

#include <httplib.h>

namespace zarvel::score::test {
namespace {

GraphReply From(const httplib::Result& r) {
    // No response at all, such as a refused connection or a timeout, leaves status 0, so callers
    // need no second error path.
    if (!r) return {};
    GraphReply reply{r->status, r->body, r->get_header_value("Content-Type"), {}};
    // With exceptions off, an HTML page gives a discarded value instead of a throw. It is not an
    // object, so Text returns an empty string for it.
    reply.json = nlohmann::json::parse(r->body, nullptr, false);
    return reply;
}

httplib::Headers Bearer(const std::string& token) {
    if (token.empty()) return {};
    return {{"Authorization", "Bearer " + token}};
}

}  // namespace

std::string GraphReply::Text(const std::string& key) const {
    if (!json.is_object() || !json.contains(key) || !json[key].is_string()) return {};
    return json[key].get<std::string>();
}

GraphClient::GraphClient(int port) : client_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
    client_->set_connection_timeout(5);
    client_->set_read_timeout(10);
    client_->set_keep_alive(true);
}

GraphClient::~GraphClient() = default;

GraphReply GraphClient::Get(const std::string& pathAndQuery, const std::string& token) {
    return From(client_->Get(pathAndQuery, Bearer(token)));
}

GraphReply GraphClient::Post(const std::string& path, const Form& form, const std::string& token) {
    return From(client_->Post(path, Bearer(token), FormClient::Encode(form),
                              "application/x-www-form-urlencoded"));
}

GraphReply GraphClient::PostFrom(const std::string& from, const std::string& path,
                                 const Form& form) {
    return From(client_->Post(path, {{"X-Forwarded-For", from}}, FormClient::Encode(form),
                              "application/x-www-form-urlencoded"));
}

std::optional<GraphClient::Session> GraphClient::SignIn(const std::string& name,
                                                        const std::string& password,
                                                        std::string* why) {
    // Returns nullopt so that a step can fail in one line; why may be null.
    auto fail = [why](std::string step, const GraphReply& r) {
        if (why) *why = step + ": " + std::to_string(r.status) + " " + r.body;
        return std::nullopt;
    };
    const GraphReply codes = Post("/graph/device/code", {{"client_id", "zarvel"}});
    if (codes.status != 200) return fail("device code", codes);
    const GraphReply page =
        Post("/graph/device",
             {{"user_code", codes.Text("user_code")}, {"name", name}, {"password", password}});
    if (page.status != 200) return fail("login page", page);
    // The first poll after the confirmation: never too early, since it is the first.
    const GraphReply token =
        Post("/graph/device/token", {{"device_code", codes.Text("device_code")}});
    if (token.status != 200) return fail("token", token);
    return Session{token.Text("access_token"), token.Text("user_id")};
}

GraphReply GraphClient::AcceptInvite(const std::string& requestId, const std::string& name,
                                     const std::string& password) {
    const std::string path = "/graph/invite/" + requestId;
    // If the page does not open, its reply is returned and the form is never posted.
    if (const GraphReply page = Get(path); page.status != 200) return page;
    return Post(path, {{"name", name}, {"password", password}});
}

}  // namespace zarvel::score::test
