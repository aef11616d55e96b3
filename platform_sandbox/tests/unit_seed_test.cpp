#include <gtest/gtest.h>

#include <filesystem>

#include "db.h"
#include "schema.h"
#include "seed.h"

using namespace sandbox;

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
    for (const char* bad : {"2023-02-29", "2026-13-01", "2026-1-01", "20261201", "2026-12-32", "abcd-ef-gh"})
        EXPECT_FALSE(parse_iso_date(bad, d)) << bad;
    EXPECT_EQ(iso_at(86400 + 3661), "1970-01-02T01:01:01Z");
}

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
    EXPECT_EQ((*one)["first"], "2026-08-15");
    EXPECT_EQ((*one)["last"], "2026-12-12");
    std::filesystem::remove_all(tmpl);
}
