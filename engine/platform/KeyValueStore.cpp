/*
 * Keeps typed values in an SQLite table, with a layer of unsaved changes in memory above it. A
 * write first enters held_, then commitHeld() opens the database if needed and writeHeld() saves
 * the whole of held_ in one transaction. A failed save leaves held_ intact, and trouble_ with
 * lastFailure_ spaces out the retries. Reads look in held_ first, then in the database, and fall
 * back to snapshot_, a copy of the last saved values, while the database cannot be opened. The
 * connection is opened without SQLite's own mutex, so calls must not overlap between threads.
 */
#include "engine/platform/KeyValueStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

// The prepared statements live exactly as long as one connection and must be destroyed before it
// is closed. Finalizing a null statement does nothing, so a set that was only partly prepared can
// be destroyed as well.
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

// The main thread never waits long for another process's lock: a write that
// finds the store locked is held and retried between frames.
constexpr int kMainThreadBusyMilliseconds = 20;
// Closing is the last chance for held writes, so it may wait a little longer.
constexpr int kClosingBusyMilliseconds = 1000;

// WAL with synchronous=FULL makes each commit durable when it returns, and
// a crash mid-commit rolls back to the previous value.
constexpr const char* kSchema = "PRAGMA journal_mode=WAL;"
                                "PRAGMA synchronous=FULL;"
                                "CREATE TABLE IF NOT EXISTS entries ("
                                " key TEXT PRIMARY KEY NOT NULL,"
                                " type INTEGER NOT NULL,"
                                " value) WITHOUT ROWID;";

// The length is passed because a string_view need not end in a null character. SQLITE_TRANSIENT
// makes SQLite copy the key, so the view may go away before the statement runs.
void bindKey(sqlite3_stmt* statement, int index, std::string_view key) {
    sqlite3_bind_text(statement, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

/// Only these mean the file itself is damaged; every other failure leaves a
/// good file that cannot be written now, and SQLite's message names which:
/// "database or disk is full", "disk I/O error", "database is locked",
/// "attempt to write a readonly database", "unable to open database file".
bool isDamage(int resultCode) {
    // The low byte is the primary code, and the store turns extended codes on.
    // SQLITE_CORRUPT_INDEX, for example, is 779, and 779 & 0xff is 11, which is SQLITE_CORRUPT.
    const int primary = resultCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// These three characters have a meaning in a URI and would cut the path short or alter it, so
// "a#b" becomes "a%23b".
std::string fileUri(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789abcdef";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri;
}

// The link itself is examined, not its target, so a dangling symbolic link also counts as an
// occupied name.
bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

/// Moves `from` to `to` unless `to` exists; a hard link first, so no other
/// file is ever replaced.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    // link() fails when the target name exists, so checking and claiming the name are one step.
    // The rename below would replace an existing file and therefore needs the separate check.
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
    if (fileExists(to)) return false;
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error;
}

} // namespace

KeyValueStore::Batch& KeyValueStore::Batch::setInteger(std::string_view key, std::int64_t value) {
    // Changes are kept in call order. When a batch names a key twice, the later change wins as
    // commit() copies them into held_.
    changes_.emplace_back(std::string(key), Value{ValueType::Integer, value, {}});
    return *this;
}

KeyValueStore::Batch& KeyValueStore::Batch::setBool(std::string_view key, bool value) {
    changes_.emplace_back(std::string(key), Value{ValueType::Bool, value ? 1 : 0, {}});
    return *this;
}

KeyValueStore::Batch& KeyValueStore::Batch::setString(std::string_view key, std::string_view value) {
    changes_.emplace_back(std::string(key), Value{ValueType::String, 0, std::string(value)});
    return *this;
}

KeyValueStore::Batch& KeyValueStore::Batch::remove(std::string_view key) {
    // An empty optional marks a removal. It travels through held_ like a value and becomes a
    // DELETE in writeHeld().
    changes_.emplace_back(std::string(key), std::nullopt);
    return *this;
}

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() {
    // The process is ending and the other singletons (paths, log) may be gone
    // already: an open database gets a last try, and what is still held is
    // named on standard error. Hosts close the store in an orderly way first.
    if (database_ && !held_.empty()) {
        std::string reason;
        // Called directly because commitHeld() logs and may ask FileUtils for a path. A successful
        // write empties held_, so the loop below then prints nothing.
        writeHeld(kClosingBusyMilliseconds, reason);
    }
    for (const auto& [key, unused] : held_)
        std::fprintf(stderr, "key-value store: \"%s\" could not be saved before the process ended\n", key.c_str());
    closeDatabase();
}

KeyValueStore& KeyValueStore::getInstance() {
    static KeyValueStore store;
    return store;
}

// While a database is open, its own path is reported even if the writable path has since been
// changed.
std::string KeyValueStore::getDatabasePath() const {
    if (database_) return openPath_;
    return FileUtils::getInstance().getWritablePath() + kDatabaseName;
}

// The statements go first, since sqlite3_close() refuses to close a connection that still has
// unfinalized ones. held_ is left alone, so unsaved changes outlive a reopening.
void KeyValueStore::closeDatabase() {
    statements_.reset();
    if (database_) sqlite3_close(database_);
    database_ = nullptr;
    openPath_.clear();
}

// Unsaved changes get one longer attempt, and those that still fail are named in the log and then
// dropped. Resetting the failure state lets the next use open the database at once, without
// waiting for the retry interval.
void KeyValueStore::close() {
    if (!held_.empty() && !commitHeld(kClosingBusyMilliseconds)) {
        std::string names;
        for (const auto& [key, unused] : held_)
            names += (names.empty() ? "\"" : ", \"") + key + "\"";
        logError("key-value store " + getDatabasePath() + ": " + names + " could not be saved before closing (" +
                 trouble_ + ")");
    }
    closeDatabase();
    held_.clear();
    snapshot_.reset();
    trouble_.clear();
    lastFailure_ = {};
}

bool KeyValueStore::moveAsideDamaged(const std::string& path, std::string_view reason) {
    closeDatabase();
    const std::string base = path + ".unreadable-" + std::to_string(Clock::now());
    std::string aside = base;
    // The log's name is tested too, so that the main file and its log can keep matching names. If
    // the first name is taken, the endings "-2", "-3" and so on are tried.
    for (int copy = 2; fileExists(aside) || fileExists(aside + "-wal"); ++copy)
        aside = base + "-" + std::to_string(copy);
    if (!moveWithoutReplacing(path, aside)) {
        logError("key-value store " + path + " is unusable (" + std::string(reason) +
                 ") and cannot be moved aside; leaving it in place");
        return false;
    }
    // The log belongs to the damaged file; it goes with it.
    if (fileExists(path + "-wal")) moveWithoutReplacing(path + "-wal", aside + "-wal");
    std::error_code error;
    // The shared-memory file is only an index that SQLite rebuilds from the log, so it is deleted
    // instead of kept.
    std::filesystem::remove(path + "-shm", error);
    logError("key-value store " + path + " is unusable (" + std::string(reason) + "); kept as " + aside +
             ", starting a new store");
    return true;
}

// Each stage runs only while code is SQLITE_OK, so the first failure drops through to the single
// cleanup block. The members describing the open database are set only after all stages have
// succeeded.
KeyValueStore::Outcome KeyValueStore::openAt(const std::string& path, std::string& reason) {
    const bool existed = fileExists(path);
    std::error_code error;
    // SQLite accepts a file of zero bytes as a new database, which would silently hide that the
    // earlier content is gone. The cleanup below deletes an empty file that this function created
    // itself, so the next attempt does not take it for damage.
    if (existed && std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0 &&
        !error) {
        reason = "the file is empty";
        return Outcome::Damaged;
    }
    int code = sqlite3_open_v2(path.c_str(), &database_,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_extended_result_codes(database_, 1);
        // The wait is set before the schema runs, because switching the journal mode and creating
        // the table may already meet another process's lock.
        sqlite3_busy_timeout(database_, kMainThreadBusyMilliseconds);
        code = sqlite3_exec(database_, kSchema, nullptr, nullptr, nullptr);
    }
    if (code == SQLITE_OK) code = checkIntegrity(reason);
    auto statements = std::make_unique<Statements>();
    if (code == SQLITE_OK) {
        code = sqlite3_prepare_v3(database_, "SELECT type, value FROM entries WHERE key = ?1", -1,
                                  SQLITE_PREPARE_PERSISTENT, &statements->select, nullptr);
    }
    if (code == SQLITE_OK) {
        code = sqlite3_prepare_v3(database_,
                                  "INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3)"
                                  " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                  -1, SQLITE_PREPARE_PERSISTENT, &statements->upsert, nullptr);
    }
    if (code == SQLITE_OK) {
        code = sqlite3_prepare_v3(database_, "DELETE FROM entries WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                  &statements->remove, nullptr);
    }
    if (code != SQLITE_OK) {
        // The message belongs to the connection and has to be copied before closing. SQLite leaves
        // the handle null when it could not allocate one, and then only the code's general text is
        // available.
        if (reason.empty()) reason = database_ ? sqlite3_errmsg(database_) : sqlite3_errstr(code);
        // Finalized by hand here, because the local pointer would otherwise release the statements
        // only after the connection had been closed.
        statements.reset();
        closeDatabase();
        // A file this attempt created and could not fill holds nothing.
        if (!existed && std::filesystem::file_size(path, error) == 0 && !error) std::filesystem::remove(path, error);
        return isDamage(code) ? Outcome::Damaged : Outcome::Unavailable;
    }
    statements_ = std::move(statements);
    openPath_ = path;
    // Device and inode identify the file itself as opposed to its name; fileWasRemoved() compares
    // them later.
    struct stat identity {};
    if (::stat(path.c_str(), &identity) == 0) {
        openDevice_ = identity.st_dev;
        openInode_ = identity.st_ino;
    }
    return Outcome::Done;
}

// Returns SQLITE_OK for a sound file. A bad verdict becomes SQLITE_CORRUPT, which openAt() reports
// as damage, while an error such as a lock keeps its own code and leaves the store merely
// unavailable. The argument 1 ends the check at the first problem found.
int KeyValueStore::checkIntegrity(std::string& reason) {
    // A page overwritten below the header opens fine and fails every read
    // later; the check reads every page once, cheap at this size.
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(database_, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(check);
        if (code == SQLITE_ROW) {
            const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (verdict && std::string_view(verdict) == "ok") {
                code = SQLITE_OK;
            } else {
                reason = std::string("integrity check failed: ") + (verdict ? verdict : "no verdict");
                code = SQLITE_CORRUPT;
            }
        }
    }
    if (code != SQLITE_OK && reason.empty()) reason = sqlite3_errmsg(database_);
    sqlite3_finalize(check);
    return code;
}

// Loads the saved values through a separate connection when the normal one cannot be opened. On
// failure snapshot_ stays unset, so the next failed opening tries again.
void KeyValueStore::readSnapshot(const std::string& path) {
    if (!fileExists(path)) return;
    std::error_code error;
    const bool pendingLog = fileExists(path + "-wal") && std::filesystem::file_size(path + "-wal", error) != 0;
    // Without a pending log the main file holds every committed value and is
    // read without locks or the shared-memory index. A log left by a crash is
    // read with its index in private memory (nothing to create on a full
    // disk), holding the file alone for that moment and leaving the log as
    // it is.
    const std::string uri = fileUri(path) + (pendingLog ? "?vfs=unix-excl" : "?immutable=1");
    const int flags = SQLITE_OPEN_URI | (pendingLog ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    sqlite3* reader = nullptr;
    sqlite3_stmt* all = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &reader, flags, nullptr) == SQLITE_OK &&
        sqlite3_db_config(reader, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK &&
        sqlite3_exec(reader, pendingLog ? "PRAGMA locking_mode=EXCLUSIVE" : "", nullptr, nullptr, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(reader, "SELECT key, type, value FROM entries", -1, &all, nullptr) == SQLITE_OK) {
        std::map<std::string, Value, std::less<>> values;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(all)) == SQLITE_ROW) {
            Value value{static_cast<ValueType>(sqlite3_column_int(all, 1)), sqlite3_column_int64(all, 2), {}};
            if (value.type == ValueType::String) {
                // The text is requested before its size so that the size refers to the same UTF-8
                // form. Using the size also preserves null characters inside the value.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
                value.text.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(all, 2)));
            }
            values.emplace(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)), std::move(value));
        }
        // Only a scan that reached its end is kept. After a partial one, the unread keys would
        // look as if they had never been saved.
        if (step == SQLITE_DONE) snapshot_ = std::move(values);
    }
    // Both calls accept null, so this cleanup fits whichever condition in the chain above failed.
    sqlite3_finalize(all);
    sqlite3_close(reader);
}

// Returns true when database_ and statements_ are ready for use. Without force, a recent failure
// makes it return false without touching the disk, so a run of reads does not pay for an opening
// attempt each time.
bool KeyValueStore::ensureOpen(bool force) {
    if (database_) return true;
    if (!force && !trouble_.empty() && std::chrono::steady_clock::now() - lastFailure_ < retryInterval_) return false;
    const std::string path = FileUtils::getInstance().getWritablePath() + kDatabaseName;
    std::string reason;
    Outcome outcome = openAt(path, reason);
    // Damage is kept aside once; the second attempt starts a new store.
    if (outcome == Outcome::Damaged && moveAsideDamaged(path, reason)) {
        reason.clear();
        outcome = openAt(path, reason);
    }
    if (outcome == Outcome::Done) {
        // From here on the database answers reads, and an old snapshot would only go stale.
        snapshot_.reset();
        return true;
    }
    // Done before reporting, because the log line says whether saved values or defaults are being
    // read.
    if (!snapshot_) readSnapshot(path);
    reportTrouble(path, "cannot open it (" + reason + ")");
    return false;
}

void KeyValueStore::reportTrouble(const std::string& path, const std::string& reason) {
    // The time is updated even for a repeated reason, which postpones the next retry. The log gets
    // one line per change of reason, so a database that stays locked does not fill it.
    lastFailure_ = std::chrono::steady_clock::now();
    if (reason == trouble_) return;
    trouble_ = reason;
    std::string reading;
    if (!database_) reading = snapshot_ ? "; reading its last saved values" : "; reading defaults";
    logError("key-value store " + path + ": " + reason +
             "; the file stays in place, changes are kept in memory and retried" + reading);
}

std::optional<KeyValueStore::Value> KeyValueStore::read(std::string_view key) {
    // An unsaved change hides what the file holds. For a pending removal held->second is empty, so
    // the key already reads as missing although its row still exists.
    if (const auto held = held_.find(key); held != held_.end()) return held->second;
    if (ensureOpen(false)) return readFromDatabase(key);
    if (snapshot_) {
        if (const auto found = snapshot_->find(key); found != snapshot_->end()) return found->second;
    }
    return std::nullopt;
}

// Needs an open database, which read() makes sure of by calling ensureOpen() first. An absent key
// and a failed read both return nothing, but only the failure is logged.
std::optional<KeyValueStore::Value> KeyValueStore::readFromDatabase(std::string_view key) {
    sqlite3_stmt* select = statements_->select;
    bindKey(select, 1, key);
    std::optional<Value> result;
    const int step = sqlite3_step(select);
    if (step == SQLITE_ROW) {
        result.emplace();
        result->type = static_cast<ValueType>(sqlite3_column_int(select, 0));
        result->integer = sqlite3_column_int64(select, 1);
        if (result->type == ValueType::String) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
            result->text.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
        }
    }
    // The message is copied before the reset, because later calls on the connection may change it.
    const std::string error = step == SQLITE_ROW || step == SQLITE_DONE ? "" : sqlite3_errmsg(database_);
    // Without the reset the statement would keep its read transaction open, which holds back
    // checkpoints of the log. Clearing the bindings frees the copied key.
    sqlite3_reset(select);
    sqlite3_clear_bindings(select);
    if (!error.empty()) {
        logError("key-value store: cannot read \"" + std::string(key) + "\": " + error);
        if (isDamage(step)) moveAsideDamaged(openPath_, error);
    }
    return result;
}

// A value of another type counts as missing and is not converted, so an integer 1 read as a bool
// gives the caller's default.
std::optional<KeyValueStore::Value> KeyValueStore::readTyped(std::string_view key, ValueType type) {
    std::optional<Value> value = read(key);
    if (value && value->type != type) {
        logWarning("key-value store: \"" + std::string(key) + "\" holds another type; reading the default");
        return std::nullopt;
    }
    return value;
}

int KeyValueStore::getIntegerForKey(std::string_view key, int defaultValue) {
    const std::optional<Value> value = readTyped(key, ValueType::Integer);
    if (!value) return defaultValue;
    // A stored 3000000000 does not fit a 32-bit int and gives the default instead of a truncated
    // number; getInteger64ForKey() returns it in full.
    if (value->integer < std::numeric_limits<int>::min() || value->integer > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(value->integer);
}

std::int64_t KeyValueStore::getInteger64ForKey(std::string_view key, std::int64_t defaultValue) {
    const std::optional<Value> value = readTyped(key, ValueType::Integer);
    return value ? value->integer : defaultValue;
}

bool KeyValueStore::getBoolForKey(std::string_view key, bool defaultValue) {
    const std::optional<Value> value = readTyped(key, ValueType::Bool);
    return value ? value->integer != 0 : defaultValue;
}

std::string KeyValueStore::getStringForKey(std::string_view key, std::string_view defaultValue) {
    std::optional<Value> value = readTyped(key, ValueType::String);
    return value ? std::move(value->text) : std::string(defaultValue);
}

// Reads a value whatever its type. The flag is true for text and false for a number or bool turned
// into text, so a stored true comes back as "1" with false.
std::optional<KeyValueStore::StoredText> KeyValueStore::getStoredText(std::string_view key) {
    std::optional<Value> value = read(key);
    if (!value) return std::nullopt;
    if (value->type == ValueType::String) return StoredText{std::move(value->text), true};
    return StoredText{std::to_string(value->integer), false};
}

// The single-key setters commit a batch of one change, so they share the holding and retrying of
// larger batches.
void KeyValueStore::setIntegerForKey(std::string_view key, int value) { commit(Batch().setInteger(key, value)); }

void KeyValueStore::setInteger64ForKey(std::string_view key, std::int64_t value) {
    commit(Batch().setInteger(key, value));
}

void KeyValueStore::setBoolForKey(std::string_view key, bool value) { commit(Batch().setBool(key, value)); }

void KeyValueStore::setStringForKey(std::string_view key, std::string_view value) {
    commit(Batch().setString(key, value));
}

void KeyValueStore::removeKey(std::string_view key) { commit(Batch().remove(key)); }

// A key of any type counts, and unsaved changes are included.
bool KeyValueStore::hasKey(std::string_view key) { return read(key).has_value(); }

// The changes are visible to reads as soon as they are in held_, whether or not the save below
// succeeds. The caller gets no result.
void KeyValueStore::commit(const Batch& batch) {
    // Held writes and the batch go to disk in one transaction, so a batch is
    // never split even when it waits in memory behind an earlier one.
    for (const auto& [key, value] : batch.changes_)
        held_.insert_or_assign(key, value);
    // Soon after a failure the changes only wait in memory, so a burst of writes does not meet the
    // same lock again and again. retryHeldWrites() takes them up later.
    if (trouble_.empty() || std::chrono::steady_clock::now() - lastFailure_ >= retryInterval_) {
        commitHeld(kMainThreadBusyMilliseconds);
    }
}

// Cheap enough to call often: it returns at once when nothing waits or the retry interval has not
// yet passed.
void KeyValueStore::retryHeldWrites() {
    if (held_.empty() || std::chrono::steady_clock::now() - lastFailure_ < retryInterval_) return;
    commitHeld(kMainThreadBusyMilliseconds);
}

// Tries at once, ignoring the retry interval, and returns true when nothing is left unsaved. The
// checkpoint is passive, so it does not wait for other connections, and its result does not affect
// the return value.
bool KeyValueStore::flush() {
    const bool saved = commitHeld(kMainThreadBusyMilliseconds);
    // Commits are already durable; a checkpoint folds the log into the main file.
    if (database_) sqlite3_wal_checkpoint_v2(database_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return saved;
}

// On Unix a deleted file stays usable through an open connection, so writes would succeed and then
// vanish when it closes. Comparing the path's current file with the one opened reveals this.
bool KeyValueStore::fileWasRemoved() const {
    struct stat identity {};
    // Other errors, such as a denied permission, do not prove that the file is gone and count as
    // still present.
    if (::stat(openPath_.c_str(), &identity) != 0) return errno == ENOENT || errno == ENOTDIR;
    // The name may exist again but lead to a different file, which also means that the open one
    // has lost its place.
    return identity.st_dev != openDevice_ || identity.st_ino != openInode_;
}

// Copies the rows of the still open file into held_, so that the next writeHeld() saves them as
// ordinary changes to whatever file is opened then.
void KeyValueStore::holdEverythingAndClose() {
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(database_, "SELECT key, type, value FROM entries", -1, &all, nullptr) == SQLITE_OK) {
        while (sqlite3_step(all) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
            // A key already held is newer than its row, and a held removal must not be undone by
            // the old value.
            if (!key || held_.count(std::string_view(key)) != 0) continue;
            Value value{static_cast<ValueType>(sqlite3_column_int(all, 1)), sqlite3_column_int64(all, 2), {}};
            if (value.type == ValueType::String) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
                value.text.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(all, 2)));
            }
            held_.emplace(key, std::move(value));
        }
    }
    sqlite3_finalize(all);
    closeDatabase();
}

// Returns true when held_ ends up empty, either because nothing waited or because everything was
// saved. The arguments of its callers differ only in how long SQLite may wait for a lock.
bool KeyValueStore::commitHeld(int busyMilliseconds) {
    if (held_.empty()) return true;
    if (database_ && fileWasRemoved()) {
        // The removed file is still readable through the open connection: its
        // values move to a new file, or the next launch would start a new game.
        const std::string path = openPath_;
        holdEverythingAndClose();
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        logError("key-value store " + path + " was removed while in use; writing all " + std::to_string(held_.size()) +
                 " keys to a new store there");
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The retry interval is ignored here, since the callers have already decided that it is
        // time to try.
        if (!ensureOpen(true)) return false;
        std::string reason;
        const Outcome outcome = writeHeld(busyMilliseconds, reason);
        if (outcome == Outcome::Done) {
            if (!trouble_.empty()) logInfo("key-value store " + openPath_ + ": the kept changes are saved");
            // With the trouble cleared, commit() saves at once again, and a later failure is
            // logged even if its reason is the same as before.
            trouble_.clear();
            return true;
        }
        if (outcome == Outcome::Unavailable) {
            reportTrouble(openPath_, "cannot save now (" + reason + ")");
            return false;
        }
        // Damage found while writing: the file is kept aside and the held
        // writes start the new store.
        if (!moveAsideDamaged(openPath_, reason)) return false;
    }
    return false;
}

// Writes the whole of held_ in one transaction and needs an open database. It logs nothing and
// hands back the reason instead, which lets the destructor use it too.
KeyValueStore::Outcome KeyValueStore::writeHeld(int busyMilliseconds, std::string& reason) {
    sqlite3_busy_timeout(database_, busyMilliseconds);
    // IMMEDIATE takes the write lock at the start, so a locked database fails here, before any row
    // has been changed.
    int code = sqlite3_exec(database_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto entry = held_.begin(); code == SQLITE_OK && entry != held_.end(); ++entry) {
        const auto& [key, value] = *entry;
        // An empty optional selects the DELETE, which also succeeds when the key was never stored.
        sqlite3_stmt* statement = value ? statements_->upsert : statements_->remove;
        bindKey(statement, 1, key);
        if (value) {
            sqlite3_bind_int(statement, 2, static_cast<int>(value->type));
            if (value->type == ValueType::String) {
                sqlite3_bind_text(statement, 3, value->text.data(), static_cast<int>(value->text.size()),
                                  SQLITE_TRANSIENT);
            } else {
                // Bools and integers share this form, a bool being 0 or 1; the type column tells
                // them apart on reading.
                sqlite3_bind_int64(statement, 3, value->integer);
            }
        }
        code = sqlite3_step(statement);
        // SQLITE_DONE is the success code of a statement that returns no rows. It is mapped to
        // SQLITE_OK so that the loop goes on and the commit below runs.
        if (code == SQLITE_DONE) code = SQLITE_OK;
        if (code != SQLITE_OK) reason = sqlite3_errmsg(database_);
        // The same statement serves the next entry and cannot take new bindings until it has been
        // reset.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    if (code == SQLITE_OK) code = sqlite3_exec(database_, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK && reason.empty()) reason = sqlite3_errmsg(database_);
    // Restored after success and failure alike, so a long wait allowed for closing does not carry
    // over to later calls.
    sqlite3_busy_timeout(database_, kMainThreadBusyMilliseconds);
    if (code == SQLITE_OK) {
        // Emptied only once COMMIT has succeeded. On other paths the changes stay held for a later
        // attempt.
        held_.clear();
        return Outcome::Done;
    }
    // After errors such as a full disk SQLite may already have rolled back by itself, and
    // autocommit is then on again. A transaction left open would make the next BEGIN fail.
    if (!sqlite3_get_autocommit(database_)) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
    return isDamage(code) ? Outcome::Damaged : Outcome::Unavailable;
}

} // namespace engine
