#pragma once
#include <functional>
#include <string>

namespace zarvel::platform {

class GameObject;

// The recording service's own sharing window: the video's picture, the game's name and
// the score the game attached, and a way to the file (its folder opens in the file
// manager). Drawn over everything; the game below takes no taps while it shows.
class ShareWindow {
public:
    struct Content {
        std::string videoPath;
        std::string thumbnailPath;
        std::string name;
        std::string score;
    };
    ShareWindow() = default;
    ~ShareWindow();
    ShareWindow(const ShareWindow&) = delete;
    ShareWindow& operator=(const ShareWindow&) = delete;

    void Open(const Content& content);
    void Close();
    // The player hands the video on: its folder opens; counts as the upload completing.
    void OpenFolder();
    bool isOpen() const { return root_ != nullptr; }
    GameObject* root() const { return root_; }

    // The service's upload-completed event (argument: the video's id, its file name).
    std::function<void(const std::string& videoId)> onUploadCompleted;

private:
    GameObject* root_ = nullptr;
    Content content_;
};

}  // namespace zarvel::platform
