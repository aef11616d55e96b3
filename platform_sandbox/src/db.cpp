/*
 * Wraps one SQLite connection with statements whose parameters are always bound, and turns result
 * rows into JSON as a Shape directs. Db keeps a cache of prepared statements keyed by SQL text.
 * prepared lends a cached statement out as a Lease that resets it on release, or hands over a
 * fresh private statement when the cached one is already out. run, rows, row and the scalar
 * helpers all take that path: borrow, bind, step. Tx brackets work in BEGIN IMMEDIATE and COMMIT,
 * and thread_db gives each thread its own Db per path.
 */
#include "db.h"

#include <map>
#include <memory>

#include "money.h"

namespace sandbox {

Stmt::Stmt(sqlite3* db, std::string_view sql) : db_(db) {
    // The SQL length is passed explicitly, so the string_view need not be NUL-terminated.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        throw DbError(std::string("prepare: ") + sqlite3_errmsg(db) + " in: " + std::string(sql));
}

Stmt::~Stmt() {
    sqlite3_finalize(stmt_);
}

// Binds in order to positions 1..n. SQLITE_TRANSIENT makes SQLite copy the text, so the Arg may go
// away before step.
void Stmt::bind(const Args& args) {
    int i = 1;
    for (const auto& a : args) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(a.v))
            rc = sqlite3_bind_null(stmt_, i);
        else if (auto* n = std::get_if<int64_t>(&a.v))
            rc = sqlite3_bind_int64(stmt_, i, *n);
        else if (auto* d = std::get_if<double>(&a.v))
            rc = sqlite3_bind_double(stmt_, i, *d);
        else {
            const auto& s = std::get<std::string>(a.v);
            rc = sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) throw DbError(std::string("bind: ") + sqlite3_errmsg(db_));
        ++i;
    }
}

bool Stmt::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other result, such as BUSY after the busy timeout, becomes a DbError.
    throw DbError(std::string("step: ") + sqlite3_errmsg(db_));
}

// Clearing the bindings as well means a reused statement never carries over the previous caller's
// values.
void Stmt::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Stmt::columns() const {
    return sqlite3_column_count(stmt_);
}
std::string Stmt::name(int i) const {
    return sqlite3_column_name(stmt_, i);
}
bool Stmt::is_null(int i) const {
    return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}
int64_t Stmt::int64(int i) const {
    return sqlite3_column_int64(stmt_, i);
}
double Stmt::real(int i) const {
    return sqlite3_column_double(stmt_, i);
}
std::string Stmt::text(int i) const {
    auto* p = sqlite3_column_text(stmt_, i);
    // Reads by byte count rather than up to the first NUL, so embedded zero bytes survive; a null
    // pointer gives an empty string.
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string();
}

// NULL is checked first, so a null in a bools, money or json column stays JSON null. Shape sets
// match by column name, which is the alias the query gives.
nlohmann::json Stmt::row_json(const Shape& shape) const {
    nlohmann::json obj = nlohmann::json::object();
    for (int i = 0; i < columns(); ++i) {
        std::string key = name(i);
        int type = sqlite3_column_type(stmt_, i);
        if (type == SQLITE_NULL) {
            obj[key] = nullptr;
        } else if (shape.bools.count(key)) {
            obj[key] = int64(i) != 0;
        } else if (shape.money.count(key)) {
            obj[key] = format_money(int64(i));
        } else if (shape.json.count(key)) {
            // Parsing without exceptions: malformed JSON text gives a discarded value instead of
            // throwing.
            obj[key] = nlohmann::json::parse(text(i), nullptr, false);
        } else if (type == SQLITE_INTEGER) {
            obj[key] = int64(i);
        } else if (type == SQLITE_FLOAT) {
            obj[key] = real(i);
        } else {
            obj[key] = text(i);
        }
    }
    return obj;
}

Db::Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open may still leave a handle that carries the message and must be closed; a
        // null handle means allocation failed.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw DbError("open " + path + ": " + msg);
    }
    // Waits up to 10 s on a locked database before a call reports busy.
    sqlite3_busy_timeout(db_, 10000);
    // foreign_keys is a per-connection setting, so it must be set on every open.
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Db::~Db() {
    cache_.clear();  // statements are finalized before their connection closes
    sqlite3_close(db_);
}

Lease::~Lease() {
    // A Lease over its own statement has in_use_ null and frees it through own_; a moved-from
    // Lease has both pointers null and does nothing.
    if (in_use_) {
        stmt_->reset();
        *in_use_ = false;
    }
}

Lease Db::prepared(std::string_view sql) {
    // Texts are built from fixed fragments, so the set is small; the cap only guards against a mistake.
    constexpr size_t MAX_CACHED = 512;
    auto it = cache_.find(std::string(sql));
    if (it == cache_.end()) {
        // When the cache is full, every entry not currently lent out is dropped. Entries in use
        // stay, so pointers held by live Leases remain valid.
        if (cache_.size() >= MAX_CACHED)
            for (auto c = cache_.begin(); c != cache_.end();)
                c = c->second.in_use ? std::next(c) : cache_.erase(c);
        it = cache_.emplace(std::string(sql), Cached{std::make_unique<Stmt>(db_, sql), false}).first;
    }
    // A second use of the same text while the first Lease is alive gets a throwaway statement,
    // which is freed when its Lease ends.
    if (it->second.in_use) return Lease(std::make_unique<Stmt>(db_, sql));
    it->second.in_use = true;
    return Lease(it->second.stmt.get(), &it->second.in_use);
}

void Db::exec(std::string_view sql) {
    char* err = nullptr;
    std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw DbError("exec: " + msg);
    }
}

int64_t Db::run(std::string_view sql, const Args& args) {
    Lease s = prepared(sql);
    s->bind(args);
    while (s->step()) {
    }
    // The row count of the most recent INSERT, UPDATE or DELETE on this connection.
    return sqlite3_changes(db_);
}

nlohmann::json Db::rows(std::string_view sql, const Args& args, const Shape& shape) {
    Lease s = prepared(sql);
    s->bind(args);
    nlohmann::json out = nlohmann::json::array();
    while (s->step()) out.push_back(s->row_json(shape));
    return out;
}

std::optional<nlohmann::json> Db::row(std::string_view sql, const Args& args, const Shape& shape) {
    Lease s = prepared(sql);
    s->bind(args);
    // Only the first row is read; the Lease resets the statement, discarding any further rows.
    if (!s->step()) return std::nullopt;
    return s->row_json(shape);
}

std::optional<int64_t> Db::scalar_int(std::string_view sql, const Args& args) {
    Lease s = prepared(sql);
    s->bind(args);
    // No row and a NULL value both give nullopt.
    if (!s->step() || s->is_null(0)) return std::nullopt;
    return s->int64(0);
}

std::optional<std::string> Db::scalar_text(std::string_view sql, const Args& args) {
    Lease s = prepared(sql);
    s->bind(args);
    if (!s->step() || s->is_null(0)) return std::nullopt;
    return s->text(0);
}

Tx::Tx(Db& db) : db_(db) {
    // IMMEDIATE takes the write lock at the start, so any wait up to the busy timeout happens here
    // rather than at the first write.
    db_.exec("BEGIN IMMEDIATE");
}
Tx::~Tx() {
    // Rolls back when commit was not reached, for example after an exception. Errors are swallowed
    // because throwing from a destructor during unwinding would terminate.
    if (!done_) {
        try {
            db_.exec("ROLLBACK");
        } catch (...) {
        }
    }
}
void Tx::commit() {
    db_.exec("COMMIT");
    // Set only after COMMIT succeeds, so a failed commit is still rolled back by the destructor.
    done_ = true;
}

void configure_sqlite() {
    // sqlite3_config is refused once the library is initialised, hence the call before any open.
    // MEMSTATUS 0 turns off the global allocation accounting.
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

Db& thread_db(const std::string& path) {
    // Each thread keeps one connection per distinct path string, closed when the thread exits.
    thread_local std::map<std::string, std::unique_ptr<Db>> connections;
    auto& slot = connections[path];
    if (!slot) slot = std::make_unique<Db>(path);
    return *slot;
}

void insert_row(Db& db, std::string_view table, const std::vector<std::string>& columns, const Args& values) {
    if (columns.size() != values.size())
        throw DbError("insert into " + std::string(table) + ": columns and values differ");
    // Names are spliced into the text and only values are bound: columns {a,b} give INSERT INTO t
    // (a,b) VALUES (?,?).
    std::string sql = "INSERT INTO " + std::string(table) + " (";
    std::string marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? "," : "") + columns[i];
        marks += i ? ",?" : "?";
    }
    db.run(sql + ") VALUES (" + marks + ")", values);
}

nlohmann::json row_by_id(Db& db, const Resource& resource, const std::string& id) {
    auto row = db.row(std::string("SELECT ") + resource.columns + " FROM " + resource.table + " WHERE " +
                          resource.id + " = ?",
                      {id}, resource.shape);
    // A DbError here, not an ApiError, since a missing row means the program itself went wrong.
    if (!row) throw DbError(std::string("no row ") + id + " in " + resource.table + " after writing it");
    return *row;
}

}  // namespace sandbox
