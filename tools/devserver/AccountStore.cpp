/*
 * Stores account ids and their login days in two SQLite tables. open() has to succeed first, since
 * it creates the tables that the other calls use. addAccount() then inserts an id, and login()
 * looks that id up, records the day and counts the days so far. Both hold the mutex for their
 * whole run, so threads sharing the one database handle cannot mix their steps.
 */
#include "tools/devserver/AccountStore.h"

#include <sqlite3.h>

#include <memory>

#include "engine/base/Log.h"

namespace devserver {
namespace {

constexpr std::int64_t secondsPerDay = 24 * 60 * 60;

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3* database, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) {
        engine::logError(std::string("accounts: ") + sqlite3_errmsg(database));
        return nullptr;
    }
    return Statement(statement);
}

// Second 86399 is day 0 and 86400 is day 1. Second -1 gives -((1 + 86399) / 86400) = -1, where
// plain division would give 0 and merge it with the day after the epoch.
std::int64_t dayOf(std::int64_t seconds) {
    // Floor division, so times before the epoch still fall on whole days.
    return seconds >= 0 ? seconds / secondsPerDay : -((-seconds + secondsPerDay - 1) / secondsPerDay);
}

} // namespace

AccountStore::~AccountStore() {
    if (database_) sqlite3_close(database_);
}

bool AccountStore::open(const std::string& databasePath) {
    if (sqlite3_open_v2(databasePath.c_str(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails, so the message is read from
        // it before it is closed.
        engine::logError("accounts: cannot open " + databasePath + ": " + sqlite3_errmsg(database_));
        sqlite3_close(database_);
        // A null handle makes later calls return early and keeps the destructor from closing it
        // twice.
        database_ = nullptr;
        return false;
    }
    // Waits up to five seconds for a lock held by another connection to the file instead of
    // failing at once.
    sqlite3_busy_timeout(database_, 5000);
    return execute("PRAGMA journal_mode=WAL") &&
           execute("CREATE TABLE IF NOT EXISTS accounts (uuid TEXT PRIMARY KEY, created INTEGER NOT NULL)") &&
           execute("CREATE TABLE IF NOT EXISTS logins (uuid TEXT NOT NULL REFERENCES accounts(uuid), "
                   "day INTEGER NOT NULL, time INTEGER NOT NULL, PRIMARY KEY (uuid, day))");
}

bool AccountStore::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(database_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        engine::logError(std::string("accounts: ") + (message ? message : "error"));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool AccountStore::addAccount(const std::string& uuid, std::int64_t now) {
    std::lock_guard lock(mutex_);
    if (!database_) return false;
    // The primary key on uuid makes the step fail for a duplicate, so the caller sees the same
    // false as for a write error.
    Statement insert = prepare(database_, "INSERT INTO accounts (uuid, created) VALUES (?, ?)");
    if (!insert) return false;
    sqlite3_bind_text(insert.get(), 1, uuid.c_str(), static_cast<int>(uuid.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert.get(), 2, now);
    return sqlite3_step(insert.get()) == SQLITE_DONE;
}

std::optional<std::int64_t> AccountStore::login(const std::string& uuid, std::int64_t now) {
    std::lock_guard lock(mutex_);
    if (!database_) return std::nullopt;
    Statement known = prepare(database_, "SELECT 1 FROM accounts WHERE uuid = ?");
    if (!known) return std::nullopt;
    sqlite3_bind_text(known.get(), 1, uuid.c_str(), static_cast<int>(uuid.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(known.get()) != SQLITE_ROW) return std::nullopt;

    // The primary key (uuid, day) lets in one row per account and day. A second login that day is
    // ignored but still ends with SQLITE_DONE.
    Statement record = prepare(database_, "INSERT OR IGNORE INTO logins (uuid, day, time) VALUES (?, ?, ?)");
    if (!record) return std::nullopt;
    sqlite3_bind_text(record.get(), 1, uuid.c_str(), static_cast<int>(uuid.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(record.get(), 2, dayOf(now));
    sqlite3_bind_int64(record.get(), 3, now);
    if (sqlite3_step(record.get()) != SQLITE_DONE) {
        engine::logError(std::string("accounts: ") + sqlite3_errmsg(database_));
        return std::nullopt;
    }
    // No changed row means the insert was ignored, so today was already counted. The mutex keeps
    // another thread's insert from altering this number in between.
    if (sqlite3_changes(database_) == 0) return 0;

    // Each row is one day: logins on days 10, 10 and 12 return 1, 0 and 2.
    Statement count = prepare(database_, "SELECT COUNT(*) FROM logins WHERE uuid = ?");
    if (!count) return std::nullopt;
    sqlite3_bind_text(count.get(), 1, uuid.c_str(), static_cast<int>(uuid.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(count.get()) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(count.get(), 0);
}

} // namespace devserver
