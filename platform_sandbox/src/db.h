// A thin SQLite layer: statements with bound parameters only, rows to JSON, transactions.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace sandbox {

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One bound value.
struct Arg {
    std::variant<std::nullptr_t, int64_t, double, std::string> v;
    Arg(std::nullptr_t) : v(nullptr) {}
    Arg(int x) : v(static_cast<int64_t>(x)) {}
    Arg(long x) : v(static_cast<int64_t>(x)) {}
    Arg(long long x) : v(static_cast<int64_t>(x)) {}
    Arg(bool x) : v(static_cast<int64_t>(x ? 1 : 0)) {}
    Arg(double x) : v(x) {}
    Arg(const char* x) : v(std::string(x)) {}
    Arg(std::string x) : v(std::move(x)) {}
    Arg(std::string_view x) : v(std::string(x)) {}
    template <class T>
    Arg(const std::optional<T>& x) : v(nullptr) {
        if (x) *this = Arg(*x);
    }
};
using Args = std::vector<Arg>;

// How result columns become JSON: by default integers, reals, text and null as they are. Column
// names are the JSON keys, so queries alias columns to the names clients read.
struct Shape {
    std::set<std::string> bools;  // 0/1 -> false/true
    std::set<std::string> json;   // JSON text -> parsed value
    std::set<std::string> money;  // micro-units -> decimal string
};

class Stmt {
  public:
    Stmt(sqlite3* db, std::string_view sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    void bind(const Args& args);
    bool step();   // true while a row is available
    void reset();  // ready to bind and run again
    int columns() const;
    std::string name(int i) const;
    bool is_null(int i) const;
    int64_t int64(int i) const;
    double real(int i) const;
    std::string text(int i) const;
    nlohmann::json row_json(const Shape& shape) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Db;

// A statement on loan from its connection's cache: reset and unbound again when the loan ends. When the
// cached one is already out (a nested use of the same text), the loan holds a fresh one of its own.
class Lease {
  public:
    Lease(Stmt* cached, bool* in_use) : stmt_(cached), in_use_(in_use) {}
    explicit Lease(std::unique_ptr<Stmt> own) : own_(std::move(own)), stmt_(own_.get()) {}
    Lease(Lease&& other) noexcept : own_(std::move(other.own_)), stmt_(other.stmt_), in_use_(other.in_use_) {
        other.stmt_ = nullptr;
        other.in_use_ = nullptr;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    Stmt& operator*() const { return *stmt_; }
    Stmt* operator->() const { return stmt_; }

  private:
    std::unique_ptr<Stmt> own_;
    Stmt* stmt_ = nullptr;
    bool* in_use_ = nullptr;
};

class Db {
  public:
    explicit Db(const std::string& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(std::string_view sql);  // statements without parameters (schema, pragmas)
    int64_t run(std::string_view sql, const Args& args = {});  // returns changes()
    nlohmann::json rows(std::string_view sql, const Args& args = {}, const Shape& shape = {});
    std::optional<nlohmann::json> row(std::string_view sql, const Args& args = {}, const Shape& shape = {});
    std::optional<int64_t> scalar_int(std::string_view sql, const Args& args = {});
    std::optional<std::string> scalar_text(std::string_view sql, const Args& args = {});
    sqlite3* handle() { return db_; }

    // The statement for this text, prepared on first use and kept with the connection (one per thread),
    // so a busy endpoint does not parse its SQL again on every request.
    Lease prepared(std::string_view sql);

  private:
    struct Cached {
        std::unique_ptr<Stmt> stmt;
        bool in_use = false;
    };
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Cached> cache_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when not committed. Immediate so that read-then-write
// sequences (balances, single-use tokens) never fail half-way on a lock upgrade.
class Tx {
  public:
    explicit Tx(Db& db);
    ~Tx();
    void commit();

  private:
    Db& db_;
    bool done_ = false;
};

// Process-wide SQLite settings; call before the first connection opens. Every connection belongs to one
// thread, so SQLite's own locks (a global one around each allocation's accounting, one per connection)
// only make busy threads queue behind each other.
void configure_sqlite();

// One connection per worker thread, all on the same file (WAL lets readers run side by side).
Db& thread_db(const std::string& path);

// INSERT of one row: the table and column names are this program's own texts, every value is bound.
void insert_row(Db& db, std::string_view table, const std::vector<std::string>& columns, const Args& values);

// A resource as clients read it: its table, the columns aliased to the names clients read, and how they
// become JSON. Texts of this program's own only; what a request sends is always bound.
struct Resource {
    const char* table;  // with the alias the columns use, where they use one ("media_apps a")
    const char* columns;
    Shape shape{};
    const char* id = "id";  // the id column as the columns name it ("a.id")
};

// The row with this id as clients read it; the caller has just written or checked it, so a missing row
// is a fault of this program.
nlohmann::json row_by_id(Db& db, const Resource& resource, const std::string& id);

}  // namespace sandbox
