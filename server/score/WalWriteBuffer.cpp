#include "WalWriteBuffer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace zarvel::score {
namespace {

constexpr const char* kName = "zarvel-wal-gather";
// Past this much gathered, the buffer goes out early (a huge commit still works).
constexpr size_t kMaxGathered = size_t(16) << 20;
// The most the default layer writes in one call (it takes no more than 128 KB at once).
constexpr size_t kPiece = 120 * 1024;

sqlite3_vfs* base = nullptr;
sqlite3_vfs layer;

// Our file: the base layer's file lives right after it.
struct File {
    sqlite3_file file;  // first: SQLite sees this
    sqlite3_file* real;
    bool log;            // the write-ahead log (SQLITE_OPEN_WAL)
    bool gathering;      // turned on by Gather
    sqlite3_int64 start; // file offset of gathered[0]
    std::vector<char>* gathered;
};

File* Of(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

int WriteOut(File* f) {
    if (!f->gathered || f->gathered->empty()) return SQLITE_OK;
    int rc = SQLITE_OK;
    for (size_t at = 0; rc == SQLITE_OK && at < f->gathered->size(); at += kPiece) {
        const size_t n = std::min(kPiece, f->gathered->size() - at);
        rc = f->real->pMethods->xWrite(f->real, f->gathered->data() + at, int(n),
                                       f->start + sqlite3_int64(at));
    }
    // Failed or not, the bytes are gone from here: a failed commit is rolled back and
    // no one reads frames past the last commit.
    f->gathered->clear();
    return rc;
}

int Close(sqlite3_file* file) {
    File* f = Of(file);
    const int written = WriteOut(f);
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    delete f->gathered;
    f->gathered = nullptr;
    return written != SQLITE_OK ? written : rc;
}

int Read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    File* f = Of(file);
    if (const int rc = WriteOut(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xRead(f->real, out, amount, offset);
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    File* f = Of(file);
    if (!f->gathering) return f->real->pMethods->xWrite(f->real, data, amount, offset);
    std::vector<char>& g = *f->gathered;
    const bool follows = !g.empty() && offset == f->start + sqlite3_int64(g.size());
    if (!follows || g.size() + size_t(amount) > kMaxGathered) {
        if (const int rc = WriteOut(f); rc != SQLITE_OK) return rc;
        f->start = offset;
    }
    const auto* bytes = static_cast<const char*>(data);
    g.insert(g.end(), bytes, bytes + amount);
    return SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = Of(file);
    if (const int rc = WriteOut(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xTruncate(f->real, size);
}

int Sync(sqlite3_file* file, int flags) {
    File* f = Of(file);
    if (const int rc = WriteOut(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xSync(f->real, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    File* f = Of(file);
    if (const int rc = WriteOut(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xFileSize(f->real, size);
}

int Lock(sqlite3_file* file, int level) {
    return Of(file)->real->pMethods->xLock(Of(file)->real, level);
}
int Unlock(sqlite3_file* file, int level) {
    return Of(file)->real->pMethods->xUnlock(Of(file)->real, level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return Of(file)->real->pMethods->xCheckReservedLock(Of(file)->real, out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    return Of(file)->real->pMethods->xFileControl(Of(file)->real, op, arg);
}
int SectorSize(sqlite3_file* file) {
    return Of(file)->real->pMethods->xSectorSize(Of(file)->real);
}
int DeviceCharacteristics(sqlite3_file* file) {
    return Of(file)->real->pMethods->xDeviceCharacteristics(Of(file)->real);
}
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return Of(file)->real->pMethods->xShmMap(Of(file)->real, region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Of(file)->real->pMethods->xShmLock(Of(file)->real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    Of(file)->real->pMethods->xShmBarrier(Of(file)->real);
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Of(file)->real->pMethods->xShmUnmap(Of(file)->real, deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    File* f = Of(file);
    if (const int rc = WriteOut(f); rc != SQLITE_OK) return rc;
    return f->real->pMethods->xFetch(f->real, offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Of(file)->real->pMethods->xUnfetch(Of(file)->real, offset, page);
}

// One table per base version, so that SQLite never calls what the base lacks.
sqlite3_io_methods methods[4];

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = Of(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->real->pMethods = nullptr;
    f->log = (flags & SQLITE_OPEN_WAL) != 0;
    f->gathering = false;
    f->start = 0;
    f->gathered = nullptr;
    file->pMethods = nullptr;
    const int rc = base->xOpen(base, name, f->real, flags, outFlags);
    // SQLite calls xClose, even after a failed open, whenever pMethods is set.
    if (!f->real->pMethods) return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
    if (f->log) f->gathered = new std::vector<char>();
    file->pMethods = &methods[std::min(3, std::max(1, f->real->pMethods->iVersion))];
    return rc;
}

void Register() {
    base = sqlite3_vfs_find(nullptr);
    layer = *base;
    layer.zName = kName;
    layer.szOsFile = int(sizeof(File)) + base->szOsFile;
    layer.xOpen = Open;
    layer.pNext = nullptr;
    layer.pAppData = nullptr;
    for (int v = 1; v <= 3; ++v) {
        sqlite3_io_methods& m = methods[v];
        std::memset(&m, 0, sizeof m);
        m.iVersion = v;
        m.xClose = Close;
        m.xRead = Read;
        m.xWrite = Write;
        m.xTruncate = Truncate;
        m.xSync = Sync;
        m.xFileSize = FileSize;
        m.xLock = Lock;
        m.xUnlock = Unlock;
        m.xCheckReservedLock = CheckReservedLock;
        m.xFileControl = FileControl;
        m.xSectorSize = SectorSize;
        m.xDeviceCharacteristics = DeviceCharacteristics;
        if (v >= 2) {
            m.xShmMap = ShmMap;
            m.xShmLock = ShmLock;
            m.xShmBarrier = ShmBarrier;
            m.xShmUnmap = ShmUnmap;
        }
        if (v >= 3) {
            m.xFetch = Fetch;
            m.xUnfetch = Unfetch;
        }
    }
    sqlite3_vfs_register(&layer, 0);
}

// The connection's log, when it is one of ours.
File* LogOf(sqlite3* db) {
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK ||
        !log || !log->pMethods)
        return nullptr;
    for (int v = 1; v <= 3; ++v)
        if (log->pMethods == &methods[v]) return Of(log)->log ? Of(log) : nullptr;
    return nullptr;
}

}  // namespace

const char* WalWriteBuffer::Vfs() {
    static std::once_flag once;
    std::call_once(once, Register);
    return kName;
}

bool WalWriteBuffer::Gather(sqlite3* db) {
    File* f = LogOf(db);
    if (!f) return false;
    f->gathering = true;
    return true;
}

bool WalWriteBuffer::Flush(sqlite3* db) {
    File* f = LogOf(db);
    return !f || WriteOut(f) == SQLITE_OK;
}

}  // namespace zarvel::score
