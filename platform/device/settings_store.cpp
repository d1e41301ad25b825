#include "platform/device/settings_store.hpp"

#include <sqlite3.h>

#include <limits>
#include <system_error>
#include <utility>

#include "platform/device/log.hpp"

namespace device {

namespace {

constexpr const char* kMemory = ":memory:";

// A key's value keeps the SQLite storage class it was written with (the column has no
// declared type), so an integer and the text "42" stay distinguishable.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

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

enum class OpenFailure { None, Unusable, Unavailable };

}  // namespace

struct SettingsStore::Impl {
    std::filesystem::path path;
    bool persistent = false;
    sqlite3* db = nullptr;
    Statement get, set, remove, remove_all, all, checkpoint;

    ~Impl() { close(); }

    void close() {
        for (Statement* s : {&get, &set, &remove, &remove_all, &all, &checkpoint}) {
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
            rc = sqlite3_step(check.stmt);
            if (rc != SQLITE_ROW) return fail(rc, why);
            const auto* verdict = sqlite3_column_text(check.stmt, 0);
            if (!verdict || std::string_view(reinterpret_cast<const char*>(verdict)) != "ok") {
                why = verdict ? reinterpret_cast<const char*>(verdict) : "integrity check failed";
                close();
                return OpenFailure::Unusable;
            }
        }
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, why);
        const std::pair<Statement*, const char*> statements[] = {
            {&get, "SELECT value FROM settings WHERE key = ?1"},
            {&set,
             "INSERT INTO settings(key, value) VALUES(?1, ?2) "
             "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
            {&remove, "DELETE FROM settings WHERE key = ?1"},
            {&remove_all, "DELETE FROM settings"},
            {&all, "SELECT key, value FROM settings ORDER BY key"},
            {&checkpoint, "PRAGMA wal_checkpoint(PASSIVE)"},
        };
        for (const auto& [statement, sql] : statements) {
            // A table of another shape under the same name fails here: not our store.
            rc = sqlite3_prepare_v2(db, sql, -1, &statement->stmt, nullptr);
            if (rc != SQLITE_OK) return fail(rc, why);
        }
        return OpenFailure::None;
    }

    void open_memory() {
        std::string why;
        persistent = false;
        if (open(kMemory, why) != OpenFailure::None)
            log("settings: could not create an in-memory store: " + why);
    }

    static bool move_aside(const std::filesystem::path& file) {
        std::error_code ec;
        const std::string base = file.string();
        std::filesystem::rename(file, base + ".corrupt", ec);
        if (ec) return false;
        // The journal files belong to the bad file; a fresh database must not replay them.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::error_code ignored;
            if (std::filesystem::exists(base + suffix, ignored))
                std::filesystem::rename(base + suffix, base + ".corrupt" + suffix, ignored);
        }
        return true;
    }

    void open_file() {
        const std::string file = path.string();
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        std::string why;
        OpenFailure failure = open(file, why);
        if (failure == OpenFailure::Unusable) {
            if (move_aside(path)) {
                log("settings: " + file + " is not a readable settings store (" + why +
                    "); moved it to " + file + ".corrupt and started empty");
                failure = open(file, why);
            } else {
                log("settings: " + file + " is not a readable settings store (" + why +
                    ") and could not be moved aside");
                failure = OpenFailure::Unavailable;
            }
        }
        if (failure == OpenFailure::None) {
            persistent = true;
            return;
        }
        log("settings: could not open " + file + " (" + why + "); keeping settings in memory only");
        open_memory();
    }

    bool run(sqlite3_stmt* s, std::string_view what, std::string_view key) {
        if (!s) return false;
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        log("settings: could not " + std::string(what) + " '" + std::string(key) +
            "': " + message());
        return false;
    }

    // Runs the lookup for key; on success the statement is left on the row.
    bool find(const Use& use, std::string_view key) {
        if (!use.get()) return false;
        bind_text(use.get(), 1, key);
        const int rc = sqlite3_step(use.get());
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE)
            log("settings: could not read '" + std::string(key) + "': " + message());
        return false;
    }
};

SettingsStore::SettingsStore(std::filesystem::path path) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    if (impl_->path.empty() || impl_->path == kMemory)
        impl_->open_memory();
    else
        impl_->open_file();
}

SettingsStore::~SettingsStore() = default;
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

int32_t SettingsStore::get_int(std::string_view key, int32_t def) const {
    if (!impl_) return def;
    Use use(impl_->get.stmt);
    if (!impl_->find(use, key) || sqlite3_column_type(use.get(), 0) != SQLITE_INTEGER) return def;
    const sqlite3_int64 v = sqlite3_column_int64(use.get(), 0);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return def;
    return static_cast<int32_t>(v);
}

void SettingsStore::set_int(std::string_view key, int32_t value) {
    if (!impl_) return;
    Use use(impl_->set.stmt);
    if (!use.get()) return;
    bind_text(use.get(), 1, key);
    sqlite3_bind_int64(use.get(), 2, value);
    impl_->run(use.get(), "write", key);
}

std::string SettingsStore::get_string(std::string_view key, std::string_view def) const {
    if (!impl_) return std::string(def);
    Use use(impl_->get.stmt);
    if (!impl_->find(use, key) || sqlite3_column_type(use.get(), 0) != SQLITE_TEXT)
        return std::string(def);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 0));
    const int size = sqlite3_column_bytes(use.get(), 0);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

void SettingsStore::set_string(std::string_view key, std::string_view value) {
    if (!impl_) return;
    Use use(impl_->set.stmt);
    if (!use.get()) return;
    bind_text(use.get(), 1, key);
    bind_text(use.get(), 2, value);
    impl_->run(use.get(), "write", key);
}

bool SettingsStore::has_key(std::string_view key) const {
    if (!impl_) return false;
    Use use(impl_->get.stmt);
    return impl_->find(use, key);
}

void SettingsStore::delete_key(std::string_view key) {
    if (!impl_) return;
    Use use(impl_->remove.stmt);
    if (!use.get()) return;
    bind_text(use.get(), 1, key);
    impl_->run(use.get(), "delete", key);
}

void SettingsStore::delete_all() {
    if (!impl_) return;
    Use use(impl_->remove_all.stmt);
    impl_->run(use.get(), "delete", "*");
}

void SettingsStore::save() {
    // Writes are already committed; folding the write-ahead log back into the main file
    // just keeps it short.
    if (!impl_) return;
    Use use(impl_->checkpoint.stmt);
    impl_->run(use.get(), "checkpoint", "*");
}

nlohmann::json SettingsStore::dump() const {
    nlohmann::json out = nlohmann::json::object();
    if (!impl_ || !impl_->all.stmt) return out;
    Use use(impl_->all.stmt);
    int rc;
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 0));
        if (!k) continue;
        std::string key(k, static_cast<std::size_t>(sqlite3_column_bytes(use.get(), 0)));
        switch (sqlite3_column_type(use.get(), 1)) {
            case SQLITE_INTEGER:
                out[key] = sqlite3_column_int64(use.get(), 1);
                break;
            case SQLITE_TEXT: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 1));
                out[key] = std::string(
                    t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(use.get(), 1)));
                break;
            }
            default:
                break;  // not written by this store
        }
    }
    if (rc != SQLITE_DONE) log("settings: could not list the keys: " + impl_->message());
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
