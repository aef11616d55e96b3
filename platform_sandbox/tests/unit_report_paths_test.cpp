// The pre-aggregated daily rows answer every report query byte for byte as the raw rows do.
#include <gtest/gtest.h>

#include <filesystem>

#include "db.h"
#include "report_engine.h"
#include "schema.h"
#include "seed.h"

using namespace sandbox;

namespace {

// Counted in days since 1970-01-01. It is passed to the seeder as the newest seeded day, and every
// query window is measured back from it.
constexpr int64_t TODAY = 20799;  // 2026-12-12

// One seeded database, in a fresh temporary directory, serves every test in the suite. The tests
// only read it, so their order does not matter.
class ReportPaths : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/orvane-report-paths-XXXXXX";
        // mkdtemp replaces the X's in place, so the buffer then holds the created directory's
        // path.
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
        db_ = new Db(dir_ + "/sandbox.db");
        create_schema(*db_);
        // The whole seed runs inside one transaction that is committed once at the end.
        Tx tx(*db_);
        seed_database(*db_, "pw", TODAY);
        tx.commit();
    }
    // The Db is deleted first so that the database file is closed before its directory is removed.
    static void TearDownTestSuite() {
        delete db_;
        std::filesystem::remove_all(dir_);
    }
    static Db* db_;
    static std::string dir_;
};
Db* ReportPaths::db_ = nullptr;
std::string ReportPaths::dir_;

}  // namespace

// Runs every combination: 5 scopes × 10 groupings × 4 metric sets × 4 windows × 3 flag sets × 2
// limits = 4800 queries. Each query runs once on the raw rows and once on the fastest path, and
// the dumped JSON texts are compared. So key order, number spelling and row order must match, not
// just the values.
TEST_F(ReportPaths, AggregatesAnswerExactlyAsTheRawRows) {
    const RowScope scopes[] = {{RoleView::Platform, "ent_orvane"},
                               {RoleView::Agent, "ent_northstar"},
                               {RoleView::Agent, "ent_harbor"},
                               {RoleView::Merchant, "ent_lumen"},
                               {RoleView::Merchant, "ent_pixel"}};
    // Keys recur in different orders, and one grouping is empty, so both paths are checked with
    // reordered keys and with no grouping at all.
    const std::vector<std::vector<std::string>> groupings = {{"date", "network"},
                                                             {"date"},
                                                             {"network"},
                                                             {},
                                                             {"downstream_merchant"},
                                                             {"date", "downstream_merchant"},
                                                             {"network", "downstream_merchant", "date"},
                                                             {"network", "date"},
                                                             {"country"},
                                                             {"date", "ad_unit_id"}};
    const std::vector<std::vector<std::string>> metric_sets = {
        {"gross_revenue", "fee_received", "cpm"},
        {"fee_received", "fee_received_real", "platform_margin", "rate_fill", "rate_real", "fee_rate",
         "quantity_request", "quantity_fill", "quantity_show", "quantity_click"},
        {"rate_fill"},
        {}};
    struct Window {
        int64_t back, days;
    };
    // Whole, partial and empty spans of the seeded days.
    const Window windows[] = {{0, 30}, {45, 7}, {100, 30}, {200, 10}};
    struct Flags {
        bool compare, settled;
    };
    // Settled is only ever tried together with compare.
    const Flags flag_sets[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& scope : scopes)
        for (const auto& groups : groupings)
            for (const auto& metrics : metric_sets)
                for (const auto& w : windows)
                    for (const auto& f : flag_sets)
                        for (int64_t limit : {3, 1000}) {
                            // Keys the view may not use are dropped, so each query is one that
                            // view could send.
                            ReportQuery q;
                            for (const auto& g : groups)
                                if (view_may_group_by(scope.view, g)) q.group_by.push_back(g);
                            for (const auto& m : metrics)
                                if (view_may_see_metric(scope.view, m)) q.metrics.push_back(m);
                            q.to = TODAY - w.back;
                            // Both ends are inclusive: {45, 7} gives to = TODAY-45 and from =
                            // TODAY-51, which is seven days.
                            q.from = q.to - w.days + 1;
                            q.compare = f.compare;
                            q.settled = f.settled;
                            q.limit = limit;
                            std::string raw = run_report(*db_, q, scope, ReportPath::RawRows).dump();
                            std::string fast = run_report(*db_, q, scope, ReportPath::Fastest).dump();
                            // ASSERT stops at the first mismatch instead of reporting thousands,
                            // and the message spells out the whole case.
                            ASSERT_EQ(fast, raw)
                                << role_view_name(scope.view) << " " << scope.enterprise_id << " "
                                << nlohmann::json(groups).dump() << " " << nlohmann::json(metrics).dump()
                                << " back " << w.back << " days " << w.days << " compare " << f.compare
                                << " settled " << f.settled << " limit " << limit;
                        }
}

// Both aggregate tables must hold the same distinct-day count as the raw rows, and the same sums
// of requests, gross micros and agent micros. The day count must also equal REPORT_DAYS.
TEST_F(ReportPaths, AggregatesHoldTheSumsOfTheRawRows) {
    auto raw = db_->row(
        "SELECT COUNT(DISTINCT date) AS days, SUM(requests) AS requests, SUM(gross_micros) AS gross,"
        " SUM(agent_micros) AS agent FROM report_rows");
    auto daily = db_->row(
        "SELECT COUNT(DISTINCT date) AS days, SUM(requests) AS requests, SUM(gross_micros) AS gross,"
        " SUM(agent_micros) AS agent FROM report_daily");
    auto by_network = db_->row(
        "SELECT COUNT(DISTINCT date) AS days, SUM(requests) AS requests, SUM(gross_micros) AS gross,"
        " SUM(agent_micros) AS agent FROM report_daily_network");
    EXPECT_EQ(*daily, *raw);
    EXPECT_EQ(*by_network, *raw);
    EXPECT_EQ((*raw)["days"], REPORT_DAYS);
}
