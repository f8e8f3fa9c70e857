#pragma once
// The development server's accounts: one SQLite file holding every issued
// account id and the days on which each account logged in. Safe to use from
// several connection threads.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace devserver {

class AccountStore {
public:
    AccountStore() = default;
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    /// Opens or creates the database file. False (logged) when it cannot.
    bool open(const std::string& databasePath);

    /// Records a new account; false when the id exists or the write fails.
    bool addAccount(const std::string& uuid, std::int64_t now);

    /// Records a login at `now` (seconds since the epoch). The result is the
    /// number of distinct UTC days with a login on the first login of a day,
    /// 0 on later logins that day, and empty for an unknown account.
    std::optional<std::int64_t> login(const std::string& uuid, std::int64_t now);

private:
    bool execute(const char* sql);

    std::mutex mutex_;
    sqlite3* database_ = nullptr;
};

} // namespace devserver
