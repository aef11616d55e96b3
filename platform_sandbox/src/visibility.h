// Role projection for records that belong to an enterprise.
#pragma once

#include <optional>
#include <string>

#include "access.h"
#include "db.h"
#include "errors.h"
#include "report_engine.h"

namespace sandbox {

inline RowScope row_scope(const AuthContext& ctx) {
    return {ctx.view, ctx.enterprise_id};
}

// "enterprise_id" condition for list queries, bound as ?1 (see scope_condition).
inline std::string visible_where(const AuthContext& ctx, const char* column = "enterprise_id") {
    return scope_condition(row_scope(ctx), column);
}

// A page of the rows of a resource the caller may see, in `order` (a clause of this program's own), at
// most `limit` of them; with a `filter` column and a value for it, only the rows that hold that value.
inline nlohmann::json visible_rows(Db& db, const Resource& resource, const AuthContext& ctx,
                                   const char* order, int64_t limit, const char* filter = nullptr,
                                   const std::optional<std::string>& value = std::nullopt) {
    std::string where = visible_where(ctx);
    if (filter) where += std::string(" AND (?3 IS NULL OR ") + filter + " = ?3)";
    const Args args = filter ? Args{ctx.enterprise_id, limit, value} : Args{ctx.enterprise_id, limit};
    return db.rows(std::string("SELECT ") + resource.columns + " FROM " + resource.table + " WHERE " + where +
                       " ORDER BY " + order + " LIMIT ?2",
                   args, resource.shape);
}

// The row's enterprise when the caller may see it; 404 otherwise (others' records do not exist for them).
inline std::string require_visible(Db& db, const std::string& table, const std::string& id,
                                   const AuthContext& ctx, const char* what) {
    auto ent =
        db.scalar_text("SELECT enterprise_id FROM " + table + " WHERE id = ?2 AND " + visible_where(ctx),
                       {ctx.enterprise_id, id});
    if (!ent) throw not_found(std::string("no such ") + what);
    return *ent;
}

}  // namespace sandbox
