#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zarvel::score::test {

// A plain TCP connection to a loopback service from a chosen loopback address (127.0.0.2
// is another client than 127.0.0.1), for requests no HTTP client library would send:
// trickled, oversized, with forged headers.
class RawConnection {
public:
    RawConnection() = default;
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&& other) noexcept;
    RawConnection& operator=(RawConnection&& other) noexcept;
    ~RawConnection();

    // Connects to 127.0.0.1:port from the address; false when it cannot.
    bool Open(int port, const std::string& from = "127.0.0.1");
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    // Ends both directions; a send blocked in another thread returns.
    void Shutdown();

    // Sends all of it; false once the peer closed or reset the connection.
    bool Send(std::string_view bytes);
    // Reads one reply (its head and a Content-Length body) within the time; what arrived,
    // which is empty or partial when the peer closed first or the time ran out.
    std::string ReadReply(double seconds);
    // Whether the peer closes the connection within the time (what it sends is dropped).
    bool WaitClosed(double seconds);
    // Takes what has arrived, without waiting, into *got; whether the peer has closed.
    bool Closed(std::string* got = nullptr);

    // The status code of a reply, 0 when there is none.
    static int Status(const std::string& reply);
    // The value of a header of a reply, empty when absent.
    static std::string Header(const std::string& reply, const std::string& name);

private:
    int fd_ = -1;
};

// A whole request: the method, path, extra header lines ("Name: value"; Host is
// 127.0.0.1 unless given), and a form body.
std::string RawRequest(const std::string& method, const std::string& path,
                       const std::vector<std::string>& headers = {}, const std::string& body = "");

}  // namespace zarvel::score::test
