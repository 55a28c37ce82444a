#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

// The game's values in the preference store, each beside an enciphered copy under its key
// + "mh". A value reads back only when its copy deciphers to it exactly, so an edited,
// copied-from-another-device or half-written value reads as absent (the empty string).
class SaveLoadData {
public:
    // The cipher alphabet. Stored copies depend on this order: never change it.
    static constexpr std::array<char, 67> banKyTu = {
        'G', 'f', ',', '-', 'o', 'W', '5', 'u', 'Z', 'n', 'B', 'D', 'm', 'Y', 'p', 'q', 'K',
        '3', '/', '9', ';', 't', 'C', 'Q', 'I', 's', 'A', '0', 'e', 'k', 'H', 'L', '6', 'U',
        'T', 'P', 'r', 'g', 'b', 'M', 'S', 'i', 'E', 'N', 'y', 'O', 'x', 'v', '4', 'R', 'V',
        'j', 'X', '2', 'l', 'J', '1', 'w', 'h', 'F', 'z', 'a', '7', 'c', 'd', '8', '.'};
    // The built-in key until the device key replaces it at start-up. A setting may give
    // another; this is its default.
    static constexpr const char* kDefaultKey = "Zq7;Kp";

    // The key of every read and write.
    static std::string khoaBiMat;

    // Sets the built-in key (and the current key, since it applies before start-up loads
    // anything). Returns an error message, changing nothing, unless the key has at least
    // five characters, all from the alphabet.
    static std::string SetDefaultKey(std::string_view key);
    static const std::string& DefaultKey();
    // Back to the built-in key. Start-up and tests.
    static void ResetKey();
    // At least five characters, all from the alphabet.
    static bool IsValidKey(std::string_view key);

    static void SaveData(std::string_view varName, std::string_view data, bool MaHoa);
    static std::string LoadData(std::string_view varName, bool MaHoa);
    static void DeleteVar(std::string_view varName);
    static void DeleteAllVar(std::string_view varName = {});

    static std::string MaHoaVigenere(std::string_view banro, std::string_view khoa);
    static std::string GiaiMaVigenere(std::string_view banma, std::string_view khoa);
    static std::vector<int> ViTriPhanTuKhoa(std::string_view chuoi, std::string_view khoa);

private:
    // Position in the alphabet, or -1.
    static int IndexOf(char c);
};

}  // namespace zarvel
