#pragma once
// The device's key-value store: typed values by key in one SQLite database
// ("store.sqlite" in the writable path, created on first use).
//
// Durability: every set, and every batch of sets, is one transaction,
// committed to disk before it returns, so a process killed at any moment
// leaves the keys of a batch all at their previous or all at their new values.
// A value stored with another type than the one asked for reads as the
// caller's default.
//
// Damage and trouble are told apart. A file that is not a database, fails the
// integrity check at open or is empty is moved aside under a name no other
// file has (never deleted) and a fresh store is started. A store that merely
// cannot be written now (disk full, I/O error, locked by another process,
// read-only) stays where it is: the writes are held in memory, read back from
// there, and retried at the next write, between frames and at flush(); one
// line is logged when the trouble starts and one when it ends. A file that
// cannot even be opened is read without writing anything (its log left by a
// crash included), so the game starts from its last saved values. A file
// removed while in use (its data folder deleted, say) is noticed at the next
// write: one line is logged and everything it held is written, with the new
// values, to a new store at the same path. Main thread only; the busy wait on
// a locked store is kept short.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
    enum class ValueType { Integer = 0, Bool = 1, String = 2 };
    struct Value {
        ValueType type = ValueType::String;
        long long integer = 0;
        std::string text;
    };
    /// A key's new value; none removes the key.
    using Change = std::pair<std::string, std::optional<Value>>;

public:
    /// Keys written together: committed in one transaction by commit().
    class Batch {
    public:
        Batch& setInteger(std::string_view key, std::int64_t value);
        Batch& setBool(std::string_view key, bool value);
        Batch& setString(std::string_view key, std::string_view value);
        Batch& remove(std::string_view key);

    private:
        friend class KeyValueStore;
        std::vector<Change> changes_;
    };

    /// A stored value as text whatever its type (numbers and bools in
    /// decimal), for callers that keep a value of the wrong type aside.
    struct StoredText {
        std::string text;
        bool isString = false;
    };

    static KeyValueStore& getInstance();
    ~KeyValueStore();

    /// An integer outside int reads as the default; getInteger64ForKey reads it.
    int getIntegerForKey(std::string_view key, int defaultValue = 0);
    /// For values that outgrow 32 bits, such as seconds since 1970 past January 2038.
    std::int64_t getInteger64ForKey(std::string_view key, std::int64_t defaultValue = 0);
    bool getBoolForKey(std::string_view key, bool defaultValue = false);
    std::string getStringForKey(std::string_view key, std::string_view defaultValue = {});
    std::optional<StoredText> getStoredText(std::string_view key);

    void setIntegerForKey(std::string_view key, int value);
    void setInteger64ForKey(std::string_view key, std::int64_t value);
    void setBoolForKey(std::string_view key, bool value);
    void setStringForKey(std::string_view key, std::string_view value);
    void commit(const Batch& batch);

    bool hasKey(std::string_view key);
    void removeKey(std::string_view key);

    /// Writes held in memory now try to reach the disk; true when none is left.
    bool flush();
    /// Called between frames: retries held writes once the retry interval has
    /// passed since the last failed attempt. Does nothing when none is held.
    void retryHeldWrites();
    /// Number of keys whose latest value has not reached the disk yet.
    std::size_t heldWriteCount() const { return held_.size(); }
    /// Least time between two automatic retries (tests shorten it).
    void setRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }

    /// Closes the database after a last attempt at the held writes (one line
    /// names the keys that could not be saved); the next call reopens it from
    /// the current writable path (tests and tools that change the writable path).
    void close();
    /// Full path of the database file in use, or that will be used.
    std::string getDatabasePath() const;

private:
    struct Statements;
    enum class Outcome { Done, Damaged, Unavailable };

    KeyValueStore();
    bool ensureOpen(bool force);
    Outcome openAt(const std::string& path, std::string& reason);
    int checkIntegrity(std::string& reason);
    void closeDatabase();
    bool moveAsideDamaged(const std::string& path, std::string_view reason);
    void readSnapshot(const std::string& path);
    std::optional<Value> read(std::string_view key);
    std::optional<Value> readTyped(std::string_view key, ValueType type);
    std::optional<Value> readFromDatabase(std::string_view key);
    bool commitHeld(int busyMilliseconds);
    /// True when the open file is no longer the one at its path (removed or replaced).
    bool fileWasRemoved() const;
    /// Holds every value of the open database that is not held yet, then closes it.
    void holdEverythingAndClose();
    Outcome writeHeld(int busyMilliseconds, std::string& reason);
    void reportTrouble(const std::string& path, const std::string& reason);

    sqlite3* database_ = nullptr;
    std::unique_ptr<Statements> statements_;
    std::string openPath_;
    /// Identity of the file opened at openPath_, to notice that the path no longer leads to it.
    unsigned long long openDevice_ = 0;
    unsigned long long openInode_ = 0;
    /// Latest value of every key not yet on disk, read before the database.
    std::map<std::string, std::optional<Value>, std::less<>> held_;
    /// What the file held when it could only be read, not opened for writing.
    std::optional<std::map<std::string, Value, std::less<>>> snapshot_;
    /// Why the store cannot be written now; empty while all is well.
    std::string trouble_;
    std::chrono::steady_clock::time_point lastFailure_{};
    std::chrono::milliseconds retryInterval_{1000};
};

} // namespace engine
