#pragma once
#include <functional>

#include "platform/http/HttpReply.h"

namespace zarvel::platform {

class HttpClient;

// One request as its handle and the client share it. The client keeps the libcurl side
// to itself; the handle only reads done and the reply, and sets the callback.
struct HttpTransfer {
    HttpClient* client = nullptr;  // null once finished or when the client is gone
    bool done = false;
    bool cancelled = false;
    HttpReply reply;
    std::function<void(const HttpReply&)> onComplete;
};

}  // namespace zarvel::platform
