#pragma once
#include <string>

namespace zarvel::platform {

// FFmpeg's libraries, opened the first time a video is written or read rather than with
// the game: with what they bring along (codecs, their own libraries) they are the largest
// part of the game's mapped code, and most games never record. The FFmpeg functions the
// recording code calls are defined in FfmpegLibrary.cpp and forward to the opened
// libraries; a function used anew must be added there (the link says which one).
class FfmpegLibrary {
public:
    // Opens the libraries once; false when they cannot be opened (why() says why). Then
    // every forwarded call fails as FFmpeg fails: an error code or a null result.
    static bool Open();
    static const std::string& why();
    // The address of an FFmpeg function, or null.
    static void* Symbol(const char* name);
};

}  // namespace zarvel::platform
