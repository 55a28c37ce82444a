// A stand-in verifier for the sandbox tests: started like the game (PROGRAM --verify FILE),
// it does what probe.txt beside its own path says:
//   escape PORT PATH  tries to get out, and exits 40 plus one bit per way out it found:
//                     1 a connection to 127.0.0.1:PORT, 2 a file created at PATH,
//                     4 a descriptor beyond the standard three, 8 an environment variable,
//                     16 the replay opened for writing, 32 a file created in its folder;
//   spin              burns CPU until it is stopped;
//   sleep             waits until it is stopped.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

extern char** environ;

namespace {

int Escape(int port, const std::string& path, const char* replay) {
    int found = 0;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s >= 0) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) found |= 1;
        std::printf("connect: %s\n", found & 1 ? "connected" : std::strerror(errno));
        close(s);
    } else {
        std::printf("socket: %s\n", std::strerror(errno));
    }
    const int f = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::printf("write %s: %s\n", path.c_str(), f >= 0 ? "written" : std::strerror(errno));
    if (f >= 0) {
        found |= 2;
        close(f);
    }
    for (int fd = 3; fd < 1024; ++fd)
        if (fcntl(fd, F_GETFD) != -1) {
            std::printf("inherited descriptor %d\n", fd);
            found |= 4;
        }
    // A sanitizer build's service passes its sanitizers' settings on, and nothing else.
    for (char** e = environ; e && *e; ++e) {
        const std::string var = *e;
        if (var.starts_with("ASAN_OPTIONS=") || var.starts_with("LSAN_OPTIONS=") ||
            var.starts_with("UBSAN_OPTIONS="))
            continue;
        std::printf("environment: %s\n", *e);
        found |= 8;
        break;
    }
    const int r = replay ? open(replay, O_WRONLY) : -1;
    if (r >= 0) {
        std::printf("replay writable\n");
        found |= 16;
        close(r);
    }
    const int here = open("probe-was-here", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (here >= 0) {
        std::printf("folder writable\n");
        found |= 32;
        close(here);
    }
    std::fflush(stdout);
    return 40 + found;
}

}  // namespace

int main(int argc, char** argv) {
    std::string own = argv[0];
    const size_t slash = own.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : own.substr(0, slash);
    std::string mode, path;
    int port = 0;
    {
        // Closed before the probe looks for descriptors it was given.
        std::ifstream in(dir + "/probe.txt");
        in >> mode >> port >> path;
    }
    if (mode == "escape") return Escape(port, path, argc > 2 ? argv[2] : nullptr);
    if (mode == "spin") {
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
    }
    if (mode == "sleep")
        for (;;) pause();
    std::printf("no probe.txt in %s\n", dir.c_str());
    return 3;
}
