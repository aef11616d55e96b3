// Revenue reports: validating a report query, projecting it for the caller's view, and running it
// over the report rows.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "access.h"
#include "db.h"

namespace sandbox {

struct ReportQuery {
    std::vector<std::string> group_by;
    std::vector<std::string> metrics;
    int64_t from = 0;  // days since the epoch, inclusive
    int64_t to = 0;
    bool compare = false;
    bool settled = false;
    int64_t limit = 100;
};

// A report page holds up to this many rows (its table draws only those in view).
inline constexpr int64_t MAX_REPORT_LIMIT = 10000;
inline constexpr int64_t MAX_REPORT_SPAN_DAYS = 366;

// Validates the body (unknown members, wrong types, bad dates and limits are 400s) and drops the
// dimensions and metrics the view may not see.
ReportQuery parse_report_query(const nlohmann::json& body, RoleView view, int64_t today);

// Which rows the caller may see: everything, an agent's downline, or one enterprise's own.
struct RowScope {
    RoleView view;
    std::string enterprise_id;
};

// Where the sums come from: the fastest source that holds the query's grouping (the per-day sums when no
// finer key is asked for), or always the raw rows, against which the faster sources are checked.
enum class ReportPath { Fastest, RawRows };

nlohmann::json run_report(Db& db, const ReportQuery& q, const RowScope& scope,
                          ReportPath path = ReportPath::Fastest);
// The result carries `totals` (each metric over every row of the period, however many rows the limit
// keeps) and `totalRows` (how many rows the grouping gives before the limit), so a page never sums the
// rows it happens to show.

// Sums over a set of report rows, from which every metric is derived.
struct ReportSums {
    int64_t requests = 0, fills = 0, impressions = 0, clicks = 0;
    int64_t gross = 0, fee = 0, fee_real = 0, margin = 0;
    int64_t spend = 0;  // what an advertiser paid for its delivery
    int64_t agent = 0;  // the override the merchants' agent earns on them
};
// The metric as sent to clients (money as decimal strings, rates as percentages, counts as integers).
nlohmann::json metric_value(const std::string& metric, const ReportSums& s, bool settled, RoleView view);
double metric_number(const std::string& metric, const ReportSums& s, bool settled, RoleView view);

// SQL condition limiting rows of an enterprise column to a scope; the enterprise id binds as ?1.
std::string scope_condition(const RowScope& scope, const char* enterprise_column);

}  // namespace sandbox
