#include "platform/device/settings_store.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/device/log.hpp"

namespace device {

namespace {

constexpr const char* kMemory = ":memory:";

// A key's value keeps the SQLite storage class it was written with (the column has no
// declared type), so an integer and the text "42" stay distinguishable.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// An integer as the file holds it (a foreign writer may have stored more than 32 bits), or a
// text.
using Value = std::variant<sqlite3_int64, std::string>;

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Resets a prepared statement when a call is done with it, whichever way it leaves.
class Use {
  public:
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    ~Use() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* get() const { return s_; }

  private:
    sqlite3_stmt* s_;
};

void bind_text(sqlite3_stmt* s, int index, std::string_view text) {
    sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string column_text(sqlite3_stmt* s, int column) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
             : std::string();
}

// An integrity check reports every damaged page on a line of its own; the log wants one line
// per event, so the first problem is kept and the rest counted.
std::string one_line(const std::string& report) {
    constexpr std::size_t kLongest = 160;
    std::size_t lines = 0;
    std::string first;
    std::size_t at = 0;
    while (at <= report.size()) {
        std::size_t end = report.find('\n', at);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // A heading such as "*** in database main ***" names no problem.
        if (!line.empty() && line.rfind("***", 0) != 0) {
            if (lines == 0) first = std::move(line);
            ++lines;
        }
        at = end + 1;
    }
    for (char& c : first)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (first.size() > kLongest) first = first.substr(0, kLongest) + "...";
    if (lines > 1) first += "; " + std::to_string(lines - 1) + " more problems";
    return first.empty() ? "integrity check failed" : first;
}

enum class OpenFailure { None, Unusable, Unavailable };

// SQLite gives the log and the shared-memory index it creates the database file's permissions,
// so a store opened while its file was read-only leaves a read-only "-wal" and "-shm" behind.
// They would keep every later connection read-only after the file is writable again. Ours are
// made writable again; an index that cannot be (another owner) is removed, since it holds
// nothing the log cannot rebuild and only this app opens its store. The log is never removed:
// it may hold committed writes.
void repair_journal_permissions(const std::string& file) {
    if (::access(file.c_str(), W_OK) != 0) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string journal = file + suffix;
        struct stat st {};
        if (::stat(journal.c_str(), &st) != 0 || ::access(journal.c_str(), W_OK) == 0) continue;
        if (::chmod(journal.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0 &&
            ::access(journal.c_str(), W_OK) == 0) {
            log("settings: made the read-only " + journal + " writable again");
        } else if (std::string_view(suffix) == "-shm" && ::unlink(journal.c_str()) == 0) {
            log("settings: removed the read-only index " + journal + "; it is rebuilt on open");
        }
        // Otherwise the commit that follows fails, and that failure is the one logged.
    }
}

}  // namespace

struct SettingsStore::Impl {
    std::filesystem::path path;
    bool persistent = false;
    sqlite3* db = nullptr;
    Statement set, remove, remove_all, all, checkpoint;

    std::map<std::string, Value, std::less<>> values;
    // Changes since the last commit; none means the key was deleted.
    std::map<std::string, std::optional<Value>, std::less<>> changes;
    bool wipe = false;  // delete_all() since the last commit
    // The last commit did not reach the disk: the next try reopens the file and writes the
    // whole store, since nothing is known about what the file holds.
    bool failing = false;
    int commits_until_retry = 0;
    std::string last_error;

    ~Impl() {
        if (persistent && unsaved()) write(true);
        close();
    }

    bool unsaved() const { return failing || wipe || !changes.empty(); }

    void close() {
        for (Statement* s : {&set, &remove, &remove_all, &all, &checkpoint}) {
            sqlite3_finalize(s->stmt);
            s->stmt = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    std::string message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    OpenFailure fail(int rc, std::string& why) {
        why = message();
        const int primary = rc & 0xff;
        close();
        return (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR)
                   ? OpenFailure::Unusable
                   : OpenFailure::Unavailable;
    }

    OpenFailure open(const std::string& file, std::string& why) {
        repair_journal_permissions(file);
        int rc =
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail(rc, why);
        sqlite3_busy_timeout(db, 2000);
        // WAL with a full sync per commit: a commit that returned is on disk, and a commit
        // cut short by a kill is rolled back on the next open.
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
            rc = sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(rc, why);
        }
        {
            Statement check;
            rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
            if (rc != SQLITE_OK) return fail(rc, why);
            std::string report;
            while ((rc = sqlite3_step(check.stmt)) == SQLITE_ROW)
                report += column_text(check.stmt, 0) + "\n";
            if (rc != SQLITE_DONE) return fail(rc, why);
            if (report != "ok\n") {
                why = one_line(report);
                close();
                return OpenFailure::Unusable;
            }
        }
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        // A read-only file that already holds the table is still a store we can read.
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_READONLY) return fail(rc, why);
        const std::pair<Statement*, const char*> statements[] = {
            {&set,
             "INSERT INTO settings(key, value) VALUES(?1, ?2) "
             "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
            {&remove, "DELETE FROM settings WHERE key = ?1"},
            {&remove_all, "DELETE FROM settings"},
            {&all, "SELECT key, value FROM settings ORDER BY key"},
            {&checkpoint, "PRAGMA wal_checkpoint(PASSIVE)"},
        };
        for (const auto& [statement, sql] : statements) {
            // A table of another shape under the same name fails here: not our store. A
            // read-only file without the table is no store yet, but not a damaged one.
            rc = sqlite3_prepare_v2(db, sql, -1, &statement->stmt, nullptr);
            if (rc != SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
                why = "read-only and holds no settings";
                close();
                return OpenFailure::Unavailable;
            }
            if (rc != SQLITE_OK) return fail(rc, why);
        }
        return OpenFailure::None;
    }

    // Keeps a damaged store for inspection under the first name no earlier copy uses.
    static std::optional<std::string> move_aside(const std::filesystem::path& file) {
        const std::string base = file.string();
        std::string aside;
        for (int n = 1;; ++n) {
            aside = base + ".corrupt" + (n == 1 ? std::string() : "-" + std::to_string(n));
            std::error_code ec;
            bool taken = false;
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                taken = taken || std::filesystem::exists(aside + suffix, ec);
            if (!taken) break;
            if (n == 1000) return std::nullopt;
        }
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        if (ec) return std::nullopt;
        // The journal files belong to the bad file; a fresh database must not replay them.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::error_code ignored;
            if (std::filesystem::exists(base + suffix, ignored))
                std::filesystem::rename(base + suffix, aside + suffix, ignored);
        }
        return aside;
    }

    // Opens the file, moving a damaged one aside; false when no file can be used, logged
    // unless `quietly` (a retry of a disk whose failure was logged already).
    bool connect(bool quietly = false) {
        const std::string file = path.string();
        std::string why;
        OpenFailure failure = open(file, why);
        if (failure == OpenFailure::Unusable) {
            if (auto aside = move_aside(path)) {
                log("settings: " + file + " is not a readable settings store (" + why +
                    "); moved it to " + *aside + " and started empty");
                failure = open(file, why);
            } else {
                log("settings: " + file + " is not a readable settings store (" + why +
                    ") and could not be moved aside");
                failure = OpenFailure::Unavailable;
            }
        }
        if (failure == OpenFailure::None) return true;
        if (!quietly) log("settings: could not open " + file + " (" + why + ")");
        return false;
    }

    bool load() {
        Use use(all.stmt);
        int rc;
        while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
            std::string key = column_text(use.get(), 0);
            switch (sqlite3_column_type(use.get(), 1)) {
                case SQLITE_INTEGER:
                    values[std::move(key)] = sqlite3_column_int64(use.get(), 1);
                    break;
                case SQLITE_TEXT:
                    values[std::move(key)] = column_text(use.get(), 1);
                    break;
                default:
                    break;  // not written by this store
            }
        }
        return rc == SQLITE_DONE;
    }

    // Reads what the file holds without writing anything, not even the index a shared read
    // needs: for a file that cannot be opened for writing (a read-only data folder, where the
    // index cannot be created). A read that can use the log comes first, so that commits still
    // in it count; without an index, the file alone is read as it stands.
    bool load_read_only() {
        std::string uri = "file:";
        for (const unsigned char c : path.string()) {
            if (std::isalnum(c) ||
                std::string_view("/._-~").find(static_cast<char>(c)) != std::string_view::npos) {
                uri += static_cast<char>(c);
            } else {
                static constexpr char kHex[] = "0123456789ABCDEF";
                uri += {'%', kHex[c >> 4], kHex[c & 15]};
            }
        }
        for (const char* mode : {"?mode=ro", "?immutable=1"}) {
            close();
            if (sqlite3_open_v2((uri + mode).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                nullptr) != SQLITE_OK ||
                sqlite3_prepare_v2(db, "SELECT key, value FROM settings ORDER BY key", -1,
                                   &all.stmt, nullptr) != SQLITE_OK)
                continue;
            values.clear();
            if (load()) {
                close();
                return true;
            }
        }
        values.clear();
        close();
        return false;
    }

    void open_file() {
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        if (connect() && load()) {
            persistent = true;
            return;
        }
        if (db) log("settings: could not read " + path.string() + " (" + message() + ")");
        values.clear();
        close();
        if (std::filesystem::is_regular_file(path, ec) && load_read_only()) {
            // Played from what the file holds; writes are kept in memory and tried on the disk
            // the way a failing disk's are, and the first that succeeds writes the whole store.
            log("settings: opened " + path.string() +
                " read-only; playing from what it holds and trying to write to it again later");
            persistent = true;
            failing = true;
            commits_until_retry = kCommitsBetweenRetries;
            return;
        }
        log("settings: keeping settings in memory only for this run");
    }

    bool step(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    bool put(const std::string& key, const Value& value) {
        Use use(set.stmt);
        bind_text(use.get(), 1, key);
        if (const auto* n = std::get_if<sqlite3_int64>(&value))
            sqlite3_bind_int64(use.get(), 2, *n);
        else
            bind_text(use.get(), 2, std::get<std::string>(value));
        return step(use.get());
    }

    bool erase(const std::string& key) {
        Use use(remove.stmt);
        bind_text(use.get(), 1, key);
        return step(use.get());
    }

    // One transaction: either all of it is on disk afterwards or none of it.
    bool transaction(bool everything) {
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            last_error = message();
            return false;
        }
        bool ok = true;
        if (everything || wipe) {
            Use use(remove_all.stmt);
            ok = step(use.get());
        }
        if (everything) {
            for (auto it = values.begin(); ok && it != values.end(); ++it)
                ok = put(it->first, it->second);
        } else {
            for (auto it = changes.begin(); ok && it != changes.end(); ++it)
                ok = it->second ? put(it->first, *it->second) : erase(it->first);
        }
        if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        const std::string why = message();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        last_error = why;
        return false;
    }

    // Brings the file up to memory; `now` skips the wait between retries.
    void write(bool now) {
        if (failing) {
            if (!now && --commits_until_retry > 0) return;
            close();
            if (!connect(true)) {
                commits_until_retry = kCommitsBetweenRetries;
                return;
            }
        }
        if (!db) return;
        if (!transaction(failing)) {
            if (!failing)
                log("settings: could not write to " + path.string() + " (" + last_error +
                    "); keeping settings in memory and trying the disk again later");
            failing = true;
            commits_until_retry = kCommitsBetweenRetries;
            return;
        }
        if (failing) log("settings: " + path.string() + " takes writes again; it is up to date");
        failing = false;
        wipe = false;
        changes.clear();
    }

    const Value* find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    void change(std::string_view key, std::optional<Value> value) {
        std::string k(key);
        if (value)
            values.insert_or_assign(k, *value);
        else
            values.erase(k);
        changes.insert_or_assign(std::move(k), std::move(value));
    }
};

SettingsStore::SettingsStore(std::filesystem::path path) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    if (!impl_->path.empty() && impl_->path != kMemory) impl_->open_file();
}

SettingsStore::~SettingsStore() = default;
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

int32_t SettingsStore::get_int(std::string_view key, int32_t def) const {
    const Value* v = impl_ ? impl_->find(key) : nullptr;
    const auto* n = v ? std::get_if<sqlite3_int64>(v) : nullptr;
    if (!n || *n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max())
        return def;
    return static_cast<int32_t>(*n);
}

void SettingsStore::set_int(std::string_view key, int32_t value) {
    if (impl_) impl_->change(key, Value(sqlite3_int64{value}));
}

std::string SettingsStore::get_string(std::string_view key, std::string_view def) const {
    const Value* v = impl_ ? impl_->find(key) : nullptr;
    const auto* t = v ? std::get_if<std::string>(v) : nullptr;
    return t ? *t : std::string(def);
}

void SettingsStore::set_string(std::string_view key, std::string_view value) {
    if (impl_) impl_->change(key, Value(std::string(value)));
}

bool SettingsStore::has_key(std::string_view key) const {
    return impl_ && impl_->find(key);
}

void SettingsStore::delete_key(std::string_view key) {
    if (impl_ && impl_->find(key)) impl_->change(key, std::nullopt);
}

void SettingsStore::delete_all() {
    if (!impl_) return;
    impl_->values.clear();
    impl_->changes.clear();
    impl_->wipe = true;
}

void SettingsStore::commit() {
    if (!impl_) return;
    if (!impl_->persistent) {
        impl_->changes.clear();
        impl_->wipe = false;
        return;
    }
    if (impl_->unsaved()) impl_->write(false);
}

void SettingsStore::save() {
    if (!impl_ || !impl_->persistent) return commit();
    if (impl_->unsaved()) impl_->write(true);
    if (impl_->failing || !impl_->checkpoint.stmt) return;
    // Folding the write-ahead log back into the main file keeps it short.
    Use use(impl_->checkpoint.stmt);
    if (!impl_->step(use.get()))
        log("settings: could not fold the log into " + impl_->path.string() + ": " +
            impl_->message());
}

bool SettingsStore::unsaved() const {
    return impl_ && impl_->unsaved();
}

nlohmann::json SettingsStore::dump() const {
    nlohmann::json out = nlohmann::json::object();
    if (!impl_) return out;
    for (const auto& [key, value] : impl_->values) {
        if (const auto* n = std::get_if<sqlite3_int64>(&value))
            out[key] = *n;
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

bool SettingsStore::persistent() const {
    return impl_ && impl_->persistent;
}

const std::filesystem::path& SettingsStore::path() const {
    static const std::filesystem::path none;
    return impl_ ? impl_->path : none;
}

}  // namespace device
