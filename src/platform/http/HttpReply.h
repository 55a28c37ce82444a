#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarvel::platform {

// What a finished request brought back. error is empty only for a complete reply with a
// status below 400. A reply of 400 or more keeps its status and body, with an error
// "HTTP 404"; a failed transfer (refused, timed out, too large, a forbidden address,
// cancelled) has no body, and status 0 unless one had arrived.
struct HttpReply {
    int status = 0;
    std::string body;  // the reply's bytes, as they came
    std::string error;
    std::string contentType;
    std::string finalUrl;  // after redirects

    bool ok() const { return error.empty(); }
    const std::string& text() const { return body; }
    std::span<const uint8_t> bytes() const {
        return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
    }
};

// Limits of one request. Unset timeouts take the client's defaults (settings).
struct HttpOptions {
    size_t maxReplyBytes = size_t(1) << 20;  // a longer reply aborts the transfer
    double connectTimeout = -1;              // seconds; < 0: the client's default
    double totalTimeout = -1;                // seconds; < 0: the client's default, 0: none
    int maxRedirects = 5;
    // Extra request header lines ("Name: value"), such as an authorisation.
    std::vector<std::string> headers;
};

}  // namespace zarvel::platform
