#include "engine/platform/KeyValueStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

struct KeyValueStore::Statements {
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;

    ~Statements() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
    }
};

namespace {

constexpr const char* kDatabaseName = "store.sqlite";

// WAL with synchronous=FULL makes each commit durable when it returns, and
// a crash mid-commit rolls back to the previous value.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS entries ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value) WITHOUT ROWID;";

void bindKey(sqlite3_stmt* statement, int index, std::string_view key) {
    sqlite3_bind_text(statement, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

} // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() { close(); }

KeyValueStore& KeyValueStore::getInstance() {
    static KeyValueStore store;
    return store;
}

std::string KeyValueStore::getDatabasePath() const {
    if (database_) return openPath_;
    return FileUtils::getInstance().getWritablePath() + kDatabaseName;
}

void KeyValueStore::close() {
    statements_.reset();
    if (database_) sqlite3_close(database_);
    database_ = nullptr;
    openPath_.clear();
}

void KeyValueStore::moveAsideUnusable(const std::string& path, std::string_view reason) {
    close();
    const std::string aside = path + ".unreadable-" + std::to_string(Clock::now());
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    std::filesystem::remove(path + "-wal", error);
    std::filesystem::remove(path + "-shm", error);
    logError("key-value store " + path + " is unusable (" + std::string(reason) + "); kept as " + aside +
             ", starting a new store");
}

bool KeyValueStore::openAt(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        logError("cannot open key-value store " + path + ": " + sqlite3_errmsg(database_));
        sqlite3_close(database_);
        database_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(database_, 2000);
    auto statements = std::make_unique<Statements>();
    const bool ready =
        sqlite3_exec(database_, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v3(database_, "SELECT type, value FROM entries WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &statements->select, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v3(database_,
                           "INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &statements->upsert, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v3(database_, "DELETE FROM entries WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &statements->remove, nullptr) == SQLITE_OK;
    if (!ready) {
        const std::string reason = sqlite3_errmsg(database_);
        statements.reset();
        moveAsideUnusable(path, reason);
        return false;
    }
    statements_ = std::move(statements);
    openPath_ = path;
    return true;
}

bool KeyValueStore::ensureOpen() {
    if (database_) return true;
    const std::string path = FileUtils::getInstance().getWritablePath() + kDatabaseName;
    if (openAt(path)) return true;
    // A damaged file was moved aside by openAt; a second try starts afresh.
    return std::filesystem::exists(path) ? false : openAt(path);
}

std::optional<std::string> KeyValueStore::readRaw(std::string_view key, ValueType type, long long* integer) {
    if (!ensureOpen()) return std::nullopt;
    sqlite3_stmt* select = statements_->select;
    bindKey(select, 1, key);
    std::optional<std::string> result;
    const int step = sqlite3_step(select);
    if (step == SQLITE_ROW) {
        if (sqlite3_column_int(select, 0) == static_cast<int>(type)) {
            if (type == ValueType::String) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
                result.emplace(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
            } else {
                *integer = sqlite3_column_int64(select, 1);
                result.emplace();
            }
        } else {
            logWarning("key-value store: \"" + std::string(key) + "\" holds another type; reading the default");
        }
    } else if (step != SQLITE_DONE) {
        logError("key-value store: cannot read \"" + std::string(key) + "\": " + sqlite3_errmsg(database_));
    }
    sqlite3_reset(select);
    sqlite3_clear_bindings(select);
    return result;
}

void KeyValueStore::write(std::string_view key, ValueType type, long long integer, std::string_view text) {
    if (!ensureOpen()) return;
    sqlite3_stmt* upsert = statements_->upsert;
    bindKey(upsert, 1, key);
    sqlite3_bind_int(upsert, 2, static_cast<int>(type));
    if (type == ValueType::String) {
        sqlite3_bind_text(upsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int64(upsert, 3, integer);
    }
    if (sqlite3_step(upsert) != SQLITE_DONE) {
        logError("key-value store: cannot write \"" + std::string(key) + "\": " + sqlite3_errmsg(database_));
    }
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
}

int KeyValueStore::getIntegerForKey(std::string_view key, int defaultValue) {
    long long value = 0;
    if (!readRaw(key, ValueType::Integer, &value)) return defaultValue;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(value);
}

bool KeyValueStore::getBoolForKey(std::string_view key, bool defaultValue) {
    long long value = 0;
    if (!readRaw(key, ValueType::Bool, &value)) return defaultValue;
    return value != 0;
}

std::string KeyValueStore::getStringForKey(std::string_view key, std::string_view defaultValue) {
    long long unused = 0;
    std::optional<std::string> value = readRaw(key, ValueType::String, &unused);
    return value ? std::move(*value) : std::string(defaultValue);
}

void KeyValueStore::setIntegerForKey(std::string_view key, int value) { write(key, ValueType::Integer, value, {}); }

void KeyValueStore::setBoolForKey(std::string_view key, bool value) { write(key, ValueType::Bool, value ? 1 : 0, {}); }

void KeyValueStore::setStringForKey(std::string_view key, std::string_view value) {
    write(key, ValueType::String, 0, value);
}

bool KeyValueStore::hasKey(std::string_view key) {
    if (!ensureOpen()) return false;
    sqlite3_stmt* select = statements_->select;
    bindKey(select, 1, key);
    const bool found = sqlite3_step(select) == SQLITE_ROW;
    sqlite3_reset(select);
    sqlite3_clear_bindings(select);
    return found;
}

void KeyValueStore::removeKey(std::string_view key) {
    if (!ensureOpen()) return;
    sqlite3_stmt* remove = statements_->remove;
    bindKey(remove, 1, key);
    if (sqlite3_step(remove) != SQLITE_DONE) {
        logError("key-value store: cannot remove \"" + std::string(key) + "\": " + sqlite3_errmsg(database_));
    }
    sqlite3_reset(remove);
    sqlite3_clear_bindings(remove);
}

void KeyValueStore::flush() {
    // Commits are already durable; a checkpoint folds the log into the main file.
    if (database_) sqlite3_wal_checkpoint_v2(database_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

} // namespace engine
