#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zarvel::platform {

// The player's key-value store: strings and integers in one SQLite file under the data
// directory. Every write is its own committed, synced transaction (WAL with full
// synchronisation), so a value whose setter has returned survives a crash or power loss.
// A Batch groups several writes into one transaction that lands whole or not at all.
class PlayerPrefs {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";
    // Longest value accepted on write or believed on read.
    static constexpr size_t kMaxValueBytes = 1 << 20;

    // Opens (creating when needed) the store under dataDir. Returns an empty string on
    // success, otherwise a message to show the player before exiting. A damaged store
    // file is renamed aside with a time-stamp suffix and a fresh one is started.
    static std::string Open(const std::string& dataDir);
    static void Close();
    static bool IsOpen();
    static const std::string& FilePath();

    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static int GetInt(std::string_view key, int defaultValue = 0);
    // False when the store is closed or the write failed (logged).
    static bool SetString(std::string_view key, std::string_view value);
    static bool SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();
    // Writes are durable when they return; Save reports whether every write since the
    // previous Save reached the disk, and clears that record.
    static bool Save();
    // SQLite's quick check of the open file.
    static bool IntegrityOk();
    // While set, the store's files take no more bytes, as on a full disk: every write that
    // has to reach the file fails and its transaction rolls back. For tests and scripted runs.
    static void SimulateFullDisk(bool full);

    // All writes between construction and destruction (or Commit) commit together.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch now: true when every write of it reached the disk, false when it
        // was rolled back. A batch inside another one lands with the outer batch, so its
        // answer says only that none of its own writes failed so far.
        bool Commit();
        // False when the transaction could not even start: writes made now would each land
        // on their own, so a caller that needs them together writes nothing.
        bool active() const { return active_; }

    private:
        bool active_ = false;
        bool ok_ = false;
    };
};

}  // namespace zarvel::platform
