// The deterministic demo dataset: enterprises, demo accounts and REPORT_DAYS days of report rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db.h"

namespace sandbox {

struct ReportFigures {
    int64_t requests, fills, impressions, clicks;
    int64_t gross_micros, margin_micros, agent_micros, fee_micros, fee_real_micros;
};

// Figures of one report row; a pure function of its key, so a date always shows the same numbers.
ReportFigures report_figures(std::string_view date, std::string_view ad_unit, std::string_view network,
                             std::string_view country, bool under_agent);

struct DeliveryFigures {
    int64_t impressions, clicks, spend_micros;
};

// What a campaign delivered in a country on a day, paid per click at its bid; a pure function of the key.
DeliveryFigures delivery_figures(std::string_view date, std::string_view campaign, std::string_view country,
                                 int64_t bid_micros);

// Days since the Unix epoch <-> "YYYY-MM-DD".
int64_t days_from_civil(int y, unsigned m, unsigned d);
std::string civil_from_days(int64_t days);
bool parse_iso_date(std::string_view text, int64_t& days);
int64_t today_days();
std::string now_iso();  // current UTC time, "YYYY-MM-DDTHH:MM:SSZ"
std::string iso_at(int64_t unix_seconds);
int64_t now_seconds();

// Four months, so that every 30-day period a console shows has its whole previous period.
inline constexpr int REPORT_DAYS = 120;

// Fills an empty database (schema present) with the demo dataset; the last report day is `today`.
// The demo accounts' password is hashed on the way in.
void seed_database(Db& db, const std::string& demo_password, int64_t today);

// Fills the per-day sums of the report rows (report_daily, report_daily_network) from report_rows.
void rebuild_report_aggregates(Db& db);

// Adds merchants under `agent_id` until there are `merchants` of this kind ("bulk-merchant-NNN"), each with
// one ad unit per ad source and REPORT_DAYS days of report rows for it in every country, so that reports and
// the downline can be looked at with many rows. Answers how many report rows it added.
int64_t add_bulk_merchants(Db& db, const std::string& agent_id, int merchants, int64_t today);

// The operational part of the dataset (balances, withdrawals, campaigns, alerts, keys, audit, ...).
void seed_operations(Db& db, int64_t today);

}  // namespace sandbox
