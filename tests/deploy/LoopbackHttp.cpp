#include "LoopbackHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "Numbered.h"

namespace zarvel::deploy::test {

using score::test::Numbered;

LoopbackHttp::Answer LoopbackHttp::Post(int port, const std::string& from, const std::string& path,
                                        const std::string& form,
                                        const std::vector<std::string>& headers) {
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    request += "Content-Type: application/x-www-form-urlencoded\r\n";
    request += Numbered("Content-Length: ", int64_t(form.size())) + "\r\n";
    for (const auto& h : headers) request += h + "\r\n";
    request += "Connection: close\r\n\r\n" + form;
    return Exchange(port, from, request);
}

LoopbackHttp::Answer LoopbackHttp::Get(int port, const std::string& from, const std::string& path) {
    return Exchange(port, from,
                    "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

LoopbackHttp::Answer LoopbackHttp::Exchange(int port, const std::string& from,
                                            const std::string& request) {
    Answer answer;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return answer;
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        return answer;
    }
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    std::string reply;
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, size_t(n));
    }
    close(fd);
    // "HTTP/1.1 200 OK\r\n...\r\n\r\nbody"
    if (reply.size() < 12 || !reply.starts_with("HTTP/1.")) return answer;
    answer.status = std::atoi(reply.c_str() + 9);
    if (const size_t body = reply.find("\r\n\r\n"); body != std::string::npos)
        answer.body = reply.substr(body + 4);
    return answer;
}

}  // namespace zarvel::deploy::test
