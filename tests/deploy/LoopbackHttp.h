#pragma once
#include <string>
#include <vector>

namespace zarvel::deploy::test {

// One HTTP/1.1 request on a connection of its own, made from a chosen loopback address
// (127.0.0.0/8 is all this machine) with the header lines given, repeated ones too: a
// player behind the balancer, or someone going around it.
class LoopbackHttp {
public:
    struct Answer {
        int status = 0;  // 0 when there was no answer
        std::string body;
    };

    static Answer Post(int port, const std::string& from, const std::string& path,
                       const std::string& form, const std::vector<std::string>& headers = {});
    static Answer Get(int port, const std::string& from, const std::string& path);

private:
    static Answer Exchange(int port, const std::string& from, const std::string& request);
};

}  // namespace zarvel::deploy::test
