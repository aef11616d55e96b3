/*
 * Covers the seeder's helpers and what it writes. It checks date conversions between ISO text and
 * day numbers, and report figures that repeat for equal inputs and add up. It also checks that two
 * seedings of the same day give identical report rows, and that bulk merchants are topped up to a
 * target count with their aggregate rows kept in step.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "db.h"
#include "schema.h"
#include "seed.h"

using namespace sandbox;

// Day numbers count from 1970-01-01. The cases include the March 1 after the leap year 2000 and a
// leap day.
TEST(Seed, CalendarConversions) {
    struct Case {
        const char* date;
        int64_t days;
    };
    const Case cases[] = {
        {"1970-01-01", 0}, {"2000-03-01", 11017}, {"2024-02-29", 19782}, {"2026-12-12", 20799}};
    for (const auto& c : cases) {
        int64_t d = -1;
        EXPECT_TRUE(parse_iso_date(c.date, d)) << c.date;
        EXPECT_EQ(d, c.days);
        EXPECT_EQ(civil_from_days(c.days), c.date);
    }
    int64_t d = 0;
    // Refused in turn: February 29 of a non-leap year, month 13, an unpadded month, no dashes, day
    // 32, and letters.
    for (const char* bad : {"2023-02-29", "2026-13-01", "2026-1-01", "20261201", "2026-12-32", "abcd-ef-gh"})
        EXPECT_FALSE(parse_iso_date(bad, d)) << bad;
    // 86400 + 3661 seconds is one day plus one hour, one minute and one second.
    EXPECT_EQ(iso_at(86400 + 3661), "1970-01-02T01:01:01Z");
}

// Equal calls give equal figures, and changing only the date changes gross. For this input the
// funnel does not grow from requests to clicks, and gross splits exactly into fee, margin and
// agent shares. A false last argument leaves the agent share at zero.
TEST(Seed, ReportFiguresArePlausibleAndDeterministic) {
    auto a = report_figures("2026-12-01", "unit_1", "admob", "US", true);
    auto b = report_figures("2026-12-01", "unit_1", "admob", "US", true);
    EXPECT_EQ(a.gross_micros, b.gross_micros);
    EXPECT_NE(a.gross_micros, report_figures("2026-12-02", "unit_1", "admob", "US", true).gross_micros);
    EXPECT_GE(a.requests, a.fills);
    EXPECT_GE(a.fills, a.impressions);
    EXPECT_GE(a.impressions, a.clicks);
    EXPECT_EQ(a.gross_micros, a.fee_micros + a.margin_micros + a.agent_micros);
    EXPECT_LE(a.fee_real_micros, a.fee_micros);
    EXPECT_EQ(report_figures("2026-12-01", "unit_1", "admob", "US", false).agent_micros, 0);
}

// Each seeding writes its own file, so equal row count, gross sum and date range show that the
// rows depend only on the day passed.
TEST(Seed, TwoSeedsOfTheSameDayHoldTheSameReports) {
    auto checksum = [](const std::string& path) {
        Db db(path);
        create_schema(db);
        seed_database(db, "pw", 20799);
        return db.row(
            "SELECT COUNT(*) AS n, SUM(gross_micros) AS g, MIN(date) AS first, MAX(date) AS last FROM "
            "report_rows");
    };
    char tmpl[] = "/tmp/orvane-seed-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    auto one = checksum(std::string(tmpl) + "/a.db");
    auto two = checksum(std::string(tmpl) + "/b.db");
    EXPECT_EQ(one, two);
    EXPECT_EQ((*one)["n"], 9 * 3 * 5 * REPORT_DAYS);
    // Day 20799 is 2026-12-12, so the newest row falls on the day passed and the oldest 119 days
    // earlier.
    EXPECT_EQ((*one)["first"], "2026-08-15");
    EXPECT_EQ((*one)["last"], "2026-12-12");
    std::filesystem::remove_all(tmpl);
}

TEST(Seed, BulkMerchantsTopUpToTheCountAskedWithTheirAggregates) {
    char tmpl[] = "/tmp/orvane-seed-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    {
        Db db(std::string(tmpl) + "/bulk.db");
        create_schema(db);
        seed_database(db, "pw", 20799);
        // Each step's expected additions are multiples of this one merchant's row count.
        const int64_t per_merchant = 6 * 5 * REPORT_DAYS;  // ad sources x countries x days
        struct Step {
            int merchants;
            int64_t added;
        };
        // Asking again for as many adds nothing; asking for more adds only the missing ones.
        for (const Step& s : {Step{3, 3 * per_merchant}, Step{3, 0}, Step{5, 2 * per_merchant}}) {
            EXPECT_EQ(add_bulk_merchants(db, "ent_northstar", s.merchants, 20799), s.added) << s.merchants;
            EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM enterprises WHERE parent_id = 'ent_northstar' AND "
                                    "slug LIKE 'bulk-merchant-%'"),
                      s.merchants);
        }
        EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM report_rows WHERE merchant_id LIKE 'ent_bulk_%'"),
                  5 * per_merchant);
        // Bulk ids are padded to three digits; the fifth merchant must own six ad units.
        EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM ad_units WHERE enterprise_id = 'ent_bulk_005'"), 6);
        // Reports read the per-day sums: they must hold the new rows too.
        EXPECT_EQ(db.scalar_int("SELECT SUM(gross_micros) FROM report_daily"),
                  db.scalar_int("SELECT SUM(gross_micros) FROM report_rows"));
        EXPECT_EQ(db.scalar_int("SELECT SUM(gross_micros) FROM report_daily_network"),
                  db.scalar_int("SELECT SUM(gross_micros) FROM report_rows"));
    }
    // The Db lives in the inner block so it is closed before the directory is removed.
    std::filesystem::remove_all(tmpl);
}
