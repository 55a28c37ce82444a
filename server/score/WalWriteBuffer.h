#pragma once

struct sqlite3;

namespace zarvel::score {

// A file layer under SQLite that gathers the writes of a commit to the write-ahead log
// into one buffer and hands them to the system as one write just before the commit's
// sync. SQLite writes each log frame as two small writes (its header, then the page),
// thousands per commit of a busy batch; gathered, the commit costs one system call
// instead. Nothing becomes durable any later: the buffer is written out before the log
// is synchronised, read, measured, truncated or closed. Files pass through untouched
// unless a connection asks for its log to be gathered (Gather).
class WalWriteBuffer {
public:
    // The layer's name for sqlite3_open_v2, registered (once) over the default layer.
    static const char* Vfs();
    // Gathers the writes of the connection's log from now on. Only for a connection in
    // WAL mode that commits with synchronous = FULL, so that every commit ends in a sync
    // (which writes the buffer out before the commit is visible to anyone), and that
    // calls Flush after every rollback. False when the connection's log is not ours.
    static bool Gather(sqlite3* db);
    // Writes out what the connection's log buffer holds: after a transaction that ended
    // without a commit, whose frames SQLite wrote but never synchronised, so that they
    // cannot land later over frames another connection writes at the same place. True
    // when there was nothing to write or it was written.
    static bool Flush(sqlite3* db);
};

}  // namespace zarvel::score
