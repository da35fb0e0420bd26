// The catalogue at 1,000, 10,000 and 100,000 captures against plain SQLite
// doing the same work. At each size a fresh store gets its rows in one
// transaction, the thumbnail list is loaded (as the capture workspace holds
// it), then, in alternating batches:
//   record (after a batch each to warm up): ours = increaseCaptureWithCachePath
//     of a new entry; reference =
//     the sqlite3 C API with statements prepared once, WAL with
//     synchronous = NORMAL, an indexed SELECT of the key and an INSERT, each
//     insert its own transaction, into a twin store of the same size;
//   lookup: ours = captureWithCaptureID of a random stored entry; reference =
//     the same indexed SELECT, every column read.
// Prints each cost at each size, then
//   catalogue insert-vs-sqlite R growth-100k-vs-1k R   (R at 100,000 rows)
//   catalogue lookup-vs-index R                        (at 100,000 rows)
//
//   bench_catalogue [largest size (default 100000)]
#include "storage/ZUNODataManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBatch = 100;
constexpr int kRecordBatches = 8; // per side and size, after one to warm up
constexpr int kLookupBatches = 10;

CardEntry entry(int n) {
    return CardEntry::fromBox(QStringLiteral("%1,/DCIM/100CANON/IMG_%1.JPG").arg(n));
}

// The key a capture is stored under.
QString remotePath(int n) {
    return entry(n).entry();
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_catalogue: %s\n", what);
    std::exit(1);
}

// The reference, and the setup of both stores: the sqlite3 C API.
class PlainStore {
public:
    explicit PlainStore(const QString& path) {
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            fail("cannot open a store");
        run("PRAGMA journal_mode = WAL");
        run("PRAGMA synchronous = NORMAL");
    }
    ~PlainStore() {
        sqlite3_finalize(m_select);
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }

    // The catalogue's own layout (for the twin; ours creates it itself).
    void createLayout() {
        run("CREATE TABLE IF NOT EXISTS Capture (captureID TEXT, captureName TEXT, "
            "localPath TEXT, remotePath TEXT)");
        run("CREATE INDEX IF NOT EXISTS CaptureByID ON Capture (captureID)");
    }
    void prepare() {
        if (sqlite3_prepare_v3(m_db,
                               "SELECT rowid, captureID, captureName, localPath, remotePath "
                               "FROM Capture WHERE captureID = ?",
                               -1, SQLITE_PREPARE_PERSISTENT, &m_select, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(m_db,
                               "INSERT INTO Capture (captureID, captureName, localPath, "
                               "remotePath) VALUES (?, ?, ?, ?)",
                               -1, SQLITE_PREPARE_PERSISTENT, &m_insert, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(m_db));
    }
    // Rows [0, count) in one transaction.
    void fill(int count) {
        run("BEGIN");
        for (int n = 0; n < count; ++n)
            insert(n);
        run("COMMIT");
    }
    // A capture recorded: looked up by its key, then inserted.
    void record(int n) {
        if (lookUp(n))
            fail("a new entry was found");
        insert(n);
    }
    // The row of an entry, every column read; whether there was one.
    bool lookUp(int n) {
        const QByteArray key = remotePath(n).toUtf8();
        sqlite3_bind_text(m_select, 1, key.constData(), int(key.size()), SQLITE_STATIC);
        bool found = false;
        while (sqlite3_step(m_select) == SQLITE_ROW) {
            found = true;
            m_sink += sqlite3_column_int64(m_select, 0);
            for (int c = 1; c <= 4; ++c)
                m_sink +=
                    sqlite3_column_bytes(m_select, c) + (sqlite3_column_text(m_select, c) ? 1 : 0);
        }
        sqlite3_reset(m_select);
        return found;
    }

private:
    void run(const char* sql) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(m_db));
    }
    void insert(int n) {
        const QByteArray key = remotePath(n).toUtf8();
        const QByteArray name = entry(n).fileName().toUtf8();
        const QByteArray local = QStringLiteral("/cache/%1").arg(n).toUtf8();
        sqlite3_bind_text(m_insert, 1, key.constData(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 2, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 3, local.constData(), int(local.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 4, key.constData(), int(key.size()), SQLITE_STATIC);
        if (sqlite3_step(m_insert) != SQLITE_DONE)
            fail(sqlite3_errmsg(m_db));
        sqlite3_reset(m_insert);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    qint64 m_sink = 0;
};

template <typename Work> double microsPer(int count, Work work) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        work(i);
    return double(timer.nsecsElapsed()) / 1000.0 / count;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct SizeResult {
    int rows = 0;
    double fillMs = 0, listMs = 0;
    double recordOurs = 0, recordPlain = 0; // us per capture
    double lookupOurs = 0, lookupPlain = 0; // us per lookup
};

SizeResult measure(int rows) {
    QTemporaryDir dir;
    SizeResult result;
    result.rows = rows;
    ZUNODataManager catalogue(dir.filePath(QStringLiteral("ZUNOCoreData.sqlite")));
    if (catalogue.open())
        fail("the catalogue did not open");
    QElapsedTimer timer;
    timer.start();
    {
        PlainStore setup(catalogue.storePath());
        setup.prepare();
        setup.fill(rows);
    }
    result.fillMs = double(timer.nsecsElapsed()) / 1e6;
    PlainStore plain(dir.filePath(QStringLiteral("plain.sqlite")));
    plain.createLayout();
    plain.prepare();
    plain.fill(rows);

    timer.start();
    if (catalogue.allThumbArray().size() != rows)
        fail("the thumbnail list is not the store");
    result.listMs = double(timer.nsecsElapsed()) / 1e6;

    // Alternating batches, so the machine's load reaches both alike.
    std::vector<double> ours, theirs;
    int next = rows;
    for (int b = 0; b <= kRecordBatches; ++b) {
        const int from = next;
        next += kBatch;
        if (b == 0) { // first touches of the new rows' pages, on both sides
            for (int i = 0; i < kBatch; ++i) {
                catalogue.increaseCaptureWithCachePath(QStringLiteral("/cache/%1").arg(from + i),
                                                       entry(from + i));
                plain.record(from + i);
            }
            continue;
        }
        ours.push_back(microsPer(kBatch, [&](int i) {
            if (catalogue.increaseCaptureWithCachePath(QStringLiteral("/cache/%1").arg(from + i),
                                                       entry(from + i)))
                fail("recording failed");
        }));
        theirs.push_back(microsPer(kBatch, [&](int i) { plain.record(from + i); }));
    }
    result.recordOurs = median(ours);
    result.recordPlain = median(theirs);

    ours.clear();
    theirs.clear();
    QRandomGenerator random(42);
    std::vector<int> keys(kBatch);
    for (int b = 0; b < kLookupBatches; ++b) {
        for (int& key : keys)
            key = int(random.bounded(rows));
        ours.push_back(microsPer(kBatch, [&](int i) {
            if (!catalogue.captureWithCaptureID(entry(keys[size_t(i)])))
                fail("lookup failed");
        }));
        theirs.push_back(microsPer(kBatch, [&](int i) {
            if (!plain.lookUp(keys[size_t(i)]))
                fail("plain lookup failed");
        }));
    }
    result.lookupOurs = median(ours);
    result.lookupPlain = median(theirs);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    std::vector<SizeResult> results;
    for (int rows = 1000; rows <= largest; rows *= 10) {
        results.push_back(measure(rows));
        const SizeResult& r = results.back();
        std::printf("catalogue %6d rows: setup %.0f ms (one transaction), thumbnail list %.1f ms\n",
                    r.rows, r.fillMs, r.listMs);
        std::printf("  record capture  ours %8.1f us, plain sqlite3 %6.1f us  = %.2fx\n",
                    r.recordOurs, r.recordPlain, r.recordOurs / r.recordPlain);
        std::printf("  look up capture ours %8.2f us, plain sqlite3 %6.2f us  = %.2fx\n",
                    r.lookupOurs, r.lookupPlain, r.lookupOurs / r.lookupPlain);
        std::fflush(stdout);
    }
    const SizeResult& first = results.front();
    const SizeResult& last = results.back();
    std::printf("reference: sqlite3 C API, WAL, synchronous = NORMAL, statements prepared once, "
                "indexed SELECT by key then INSERT in its own transaction; medians of batches of "
                "%d, alternating; figures at %d rows, growth against %d rows\n",
                kBatch, last.rows, first.rows);
    std::printf("catalogue insert-vs-sqlite %.2f growth-100k-vs-1k %.2f\n",
                last.recordOurs / last.recordPlain, last.recordOurs / first.recordOurs);
    std::printf("catalogue lookup-vs-index %.2f\n", last.lookupOurs / last.lookupPlain);
    return 0;
}
