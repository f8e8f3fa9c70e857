#pragma once
// The device's key-value store: typed values by key in one SQLite database
// ("store.sqlite" in the writable path, created on first use).
//
// Durability: every set is its own transaction, committed to disk before it
// returns, so a process killed at any moment leaves each key at its previous
// or its new value. A value stored with another type than the one asked for
// reads as the caller's default. A file that is not a usable database is
// moved aside (never deleted) and a fresh store is started. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    static KeyValueStore& getInstance();
    ~KeyValueStore();

    int getIntegerForKey(std::string_view key, int defaultValue = 0);
    bool getBoolForKey(std::string_view key, bool defaultValue = false);
    std::string getStringForKey(std::string_view key, std::string_view defaultValue = {});

    void setIntegerForKey(std::string_view key, int value);
    void setBoolForKey(std::string_view key, bool value);
    void setStringForKey(std::string_view key, std::string_view value);

    bool hasKey(std::string_view key);
    void removeKey(std::string_view key);

    /// Every set is already on disk; kept for the callers that ask for it.
    void flush();

    /// Closes the database; the next call reopens it from the current
    /// writable path (tests and tools that change the writable path).
    void close();
    /// Full path of the database file in use, or that will be used.
    std::string getDatabasePath() const;

private:
    enum class ValueType { Integer = 0, Bool = 1, String = 2 };
    struct Statements;

    KeyValueStore();
    bool ensureOpen();
    bool openAt(const std::string& path);
    void moveAsideUnusable(const std::string& path, std::string_view reason);
    std::optional<std::string> readRaw(std::string_view key, ValueType type, long long* integer);
    void write(std::string_view key, ValueType type, long long integer, std::string_view text);

    sqlite3* database_ = nullptr;
    std::unique_ptr<Statements> statements_;
    std::string openPath_;
};

} // namespace engine
