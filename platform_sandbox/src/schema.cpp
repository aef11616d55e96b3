/*
 * Defines the sandbox's SQLite database and brings an existing database up to it. create_schema
 * runs three steps in a fixed order. The SCHEMA script creates any missing table and index,
 * migrate adds and fills the columns older databases lack, and LATE_INDEXES builds indexes over
 * those added columns. Every statement is guarded, either by IF NOT EXISTS or by a has_column
 * check, so the sequence can run again on a current database without changing it. data_tables
 * names the same tables SCHEMA creates, ordered so that tables holding foreign keys come before
 * the tables they reference.
 */
#include "schema.h"

namespace sandbox {

namespace {
// One script with many statements. IF NOT EXISTS leaves an existing table untouched, so a column
// added to a definition here reaches only new databases; older ones get it from migrate. Money is
// held in integer micros, and CHECK constraints reject negative balances and withdrawals of zero
// or less, so an overdrawing update fails in the database itself. UNIQUE keys allow one username
// per enterprise, one payee balance per enterprise, role and currency, and one alert route per
// enterprise and channel. Deleting a webhook cascades to its deliveries, and the two report_daily
// tables are WITHOUT ROWID tables keyed by date first.
constexpr const char* SCHEMA = R"SQL(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS enterprises (
  id TEXT PRIMARY KEY, slug TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('platform','agent','merchant','advertiser')),
  parent_id TEXT REFERENCES enterprises(id), sso_provider TEXT, sso_enforced INTEGER NOT NULL DEFAULT 0,
  disabled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL REFERENCES enterprises(id), username TEXT NOT NULL,
  email TEXT NOT NULL, display_name TEXT NOT NULL, password_hash TEXT NOT NULL, scopes TEXT NOT NULL,
  roles TEXT NOT NULL, avatar_url TEXT, product_access_denied INTEGER NOT NULL DEFAULT 0,
  UNIQUE (enterprise_id, username));
CREATE TABLE IF NOT EXISTS sessions (
  id TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), created_at INTEGER NOT NULL,
  revoked_at INTEGER);
CREATE TABLE IF NOT EXISTS session_cookies (
  cookie_hash TEXT PRIMARY KEY, session_id TEXT NOT NULL REFERENCES sessions(id));
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY, session_id TEXT NOT NULL REFERENCES sessions(id),
  expires_at INTEGER NOT NULL, used_at INTEGER);
CREATE TABLE IF NOT EXISTS sso_states (
  id TEXT PRIMARY KEY, provider TEXT NOT NULL, enterprise_id TEXT NOT NULL, return_to TEXT NOT NULL,
  app TEXT NOT NULL, expires_at INTEGER NOT NULL, used_at INTEGER, client_state TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS sso_employees (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL REFERENCES enterprises(id), name TEXT NOT NULL,
  email TEXT NOT NULL, outcome TEXT NOT NULL, user_id TEXT REFERENCES users(id));
CREATE TABLE IF NOT EXISTS sso_tickets (
  ticket_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), email TEXT NOT NULL,
  expires_at INTEGER NOT NULL, used_at INTEGER);
CREATE TABLE IF NOT EXISTS handoff_tickets (
  ticket_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), expires_at INTEGER NOT NULL,
  used_at INTEGER);
-- A notification belongs to a user within one organisation (enterprise_id): what one tenant is told
-- never reaches another.
CREATE TABLE IF NOT EXISTS notifications (
  id TEXT PRIMARY KEY, user_id TEXT NOT NULL REFERENCES users(id), enterprise_id TEXT NOT NULL DEFAULT '',
  title TEXT NOT NULL, body TEXT NOT NULL,
  created_at TEXT NOT NULL, is_read INTEGER NOT NULL DEFAULT 0, severity TEXT NOT NULL,
  category TEXT, type TEXT NOT NULL, data TEXT NOT NULL DEFAULT '{}', seq INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS notifications_seq ON notifications(seq);
CREATE TABLE IF NOT EXISTS networks (
  network TEXT PRIMARY KEY, auth_type TEXT NOT NULL, placements TEXT NOT NULL, currencies TEXT NOT NULL,
  credential_schema TEXT NOT NULL, revenue_granularity TEXT, sort INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS vault_credentials (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, network TEXT NOT NULL, kind TEXT NOT NULL,
  fingerprint TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS oauth_authorizations (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, user_id TEXT NOT NULL, network TEXT NOT NULL,
  status TEXT NOT NULL, vault_credential_id TEXT, expires_at INTEGER NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS network_accounts (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, network TEXT NOT NULL, external_account_id TEXT,
  vault_credential_id TEXT, status TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS integration_settings (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, owner_type TEXT NOT NULL, network TEXT NOT NULL,
  credential_ref TEXT, provider TEXT, mode TEXT, cred_type TEXT, external_account_id TEXT,
  api_version TEXT, enabled INTEGER NOT NULL DEFAULT 1, metadata TEXT NOT NULL DEFAULT '{}',
  updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS media_apps (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, name TEXT NOT NULL, platform TEXT NOT NULL,
  package_name TEXT, app_key TEXT, status TEXT NOT NULL, allowed_origins TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS ad_spaces (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, app_id TEXT NOT NULL, name TEXT NOT NULL,
  ad_format TEXT NOT NULL, area TEXT NOT NULL, countries TEXT NOT NULL, frequency_daily INTEGER NOT NULL,
  enabled INTEGER NOT NULL, status TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS ad_units (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, account_id TEXT, network TEXT NOT NULL,
  name TEXT NOT NULL, ad_format TEXT NOT NULL, type_os TEXT NOT NULL, app_bundle TEXT, site_domain TEXT,
  site_id TEXT, server_verify INTEGER, reward_count INTEGER, audit_status TEXT NOT NULL,
  enabled INTEGER NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS report_rows (
  date TEXT NOT NULL, merchant_id TEXT NOT NULL, network TEXT NOT NULL, ad_unit_id TEXT NOT NULL,
  country TEXT NOT NULL, site TEXT NOT NULL, requests INTEGER NOT NULL, fills INTEGER NOT NULL,
  impressions INTEGER NOT NULL, clicks INTEGER NOT NULL, gross_micros INTEGER NOT NULL,
  fee_micros INTEGER NOT NULL, fee_real_micros INTEGER NOT NULL, margin_micros INTEGER NOT NULL,
  agent_micros INTEGER NOT NULL);
-- Covers the report sums, so a month of rows is read from the index alone, already in (date, source) order.
CREATE INDEX IF NOT EXISTS report_rows_cover ON report_rows(date, network, merchant_id, ad_unit_id, country, site,
  requests, fills, impressions, clicks, gross_micros, fee_micros, fee_real_micros, margin_micros);
-- Report rows summed per day, ad source and merchant, and per day and ad source: queries that group by no
-- finer key read these instead of every ad unit and country. Their keys follow the report's grouping.
CREATE TABLE IF NOT EXISTS report_daily (
  date TEXT NOT NULL, network TEXT NOT NULL, merchant_id TEXT NOT NULL, requests INTEGER NOT NULL,
  fills INTEGER NOT NULL, impressions INTEGER NOT NULL, clicks INTEGER NOT NULL, gross_micros INTEGER NOT NULL,
  fee_micros INTEGER NOT NULL, fee_real_micros INTEGER NOT NULL, margin_micros INTEGER NOT NULL,
  agent_micros INTEGER NOT NULL, PRIMARY KEY (date, network, merchant_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS report_daily_network (
  date TEXT NOT NULL, network TEXT NOT NULL, requests INTEGER NOT NULL, fills INTEGER NOT NULL,
  impressions INTEGER NOT NULL, clicks INTEGER NOT NULL, gross_micros INTEGER NOT NULL, fee_micros INTEGER NOT NULL,
  fee_real_micros INTEGER NOT NULL, margin_micros INTEGER NOT NULL, agent_micros INTEGER NOT NULL,
  PRIMARY KEY (date, network)) WITHOUT ROWID;
-- What the advertisers' campaigns delivered: the advertiser view's report rows.
CREATE TABLE IF NOT EXISTS delivery_rows (
  date TEXT NOT NULL, advertiser_id TEXT NOT NULL, campaign_id TEXT NOT NULL, country TEXT NOT NULL,
  impressions INTEGER NOT NULL, clicks INTEGER NOT NULL, spend_micros INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS delivery_rows_advertiser ON delivery_rows(advertiser_id, date);
CREATE TABLE IF NOT EXISTS mediation_rules (
  ad_unit_id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, enabled_networks TEXT NOT NULL,
  floor_ecpm TEXT, updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS payee_balances (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, payee_role TEXT NOT NULL, currency TEXT NOT NULL,
  available_micros INTEGER NOT NULL CHECK (available_micros >= 0),
  pending_micros INTEGER NOT NULL CHECK (pending_micros >= 0),
  withdrawn_micros INTEGER NOT NULL CHECK (withdrawn_micros >= 0),
  UNIQUE (enterprise_id, payee_role, currency));
CREATE TABLE IF NOT EXISTS withdrawals (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, payee_role TEXT NOT NULL,
  amount_micros INTEGER NOT NULL CHECK (amount_micros > 0), currency TEXT NOT NULL, status TEXT NOT NULL,
  requested_at TEXT NOT NULL, approved_at TEXT, paid_at TEXT, pay_channel TEXT, pay_ref TEXT, note TEXT,
  decision_reason TEXT);
CREATE TABLE IF NOT EXISTS withdrawal_approvals (
  id TEXT PRIMARY KEY, withdrawal_id TEXT NOT NULL REFERENCES withdrawals(id), submitter TEXT NOT NULL,
  approver TEXT NOT NULL, status TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS campaigns (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, name TEXT NOT NULL, status TEXT NOT NULL,
  bid_micros INTEGER NOT NULL, daily_budget_micros INTEGER, total_budget_micros INTEGER,
  total_spend_micros INTEGER NOT NULL DEFAULT 0, today_spend_micros INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS ad_groups (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, campaign_id TEXT NOT NULL REFERENCES campaigns(id),
  name TEXT NOT NULL, bid_micros INTEGER, status TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS creatives (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, type TEXT NOT NULL, material_ref TEXT NOT NULL,
  audit_status TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS direct_ads (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, ad_group_id TEXT NOT NULL REFERENCES ad_groups(id),
  creative_id TEXT NOT NULL REFERENCES creatives(id), landing_url TEXT NOT NULL, status TEXT NOT NULL,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS advertiser_balances (
  enterprise_id TEXT NOT NULL, currency TEXT NOT NULL,
  available_micros INTEGER NOT NULL CHECK (available_micros >= 0), spent_micros INTEGER NOT NULL,
  updated_at TEXT NOT NULL, PRIMARY KEY (enterprise_id, currency));
CREATE TABLE IF NOT EXISTS recharges (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, amount_micros INTEGER NOT NULL, currency TEXT NOT NULL,
  status TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS spend_records (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, campaign_id TEXT NOT NULL, ad_group_id TEXT NOT NULL,
  ad_id TEXT NOT NULL, spend_micros INTEGER NOT NULL, date TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS alert_rules (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, metric TEXT NOT NULL, op TEXT NOT NULL,
  threshold TEXT NOT NULL, window_spec TEXT NOT NULL, channels TEXT NOT NULL, enabled INTEGER NOT NULL,
  updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS alert_routes (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, channel TEXT NOT NULL, target TEXT NOT NULL,
  enabled INTEGER NOT NULL, updated_at TEXT NOT NULL, UNIQUE (enterprise_id, channel));
CREATE TABLE IF NOT EXISTS api_keys (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, name TEXT NOT NULL, key_prefix TEXT NOT NULL,
  key_hash TEXT NOT NULL, scopes TEXT NOT NULL, expires_at TEXT, revoked_at TEXT, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS webhooks (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, url TEXT NOT NULL, events TEXT NOT NULL,
  is_active INTEGER NOT NULL, secret_hash TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS webhook_deliveries (
  id TEXT PRIMARY KEY, webhook_id TEXT NOT NULL REFERENCES webhooks(id) ON DELETE CASCADE,
  event TEXT NOT NULL, status TEXT NOT NULL, attempts INTEGER NOT NULL, status_code INTEGER,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS placement_proposals (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, title TEXT NOT NULL, status TEXT NOT NULL,
  ad_unit_id TEXT NOT NULL, from_network TEXT NOT NULL, to_network TEXT NOT NULL,
  expected_lift_pct REAL NOT NULL, comment TEXT, created_at TEXT NOT NULL, decided_at TEXT,
  updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS audit_logs (
  id TEXT PRIMARY KEY, enterprise_id TEXT NOT NULL, source TEXT NOT NULL, action TEXT NOT NULL,
  resource_type TEXT, resource_id TEXT, actor_email TEXT, actor_user_id TEXT, occurred_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS audit_logs_time ON audit_logs(occurred_at);
CREATE TABLE IF NOT EXISTS column_templates (
  id TEXT PRIMARY KEY, user_id TEXT NOT NULL, page_code TEXT NOT NULL, columns TEXT NOT NULL,
  updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS report_templates (
  id TEXT PRIMARY KEY, user_id TEXT NOT NULL, name TEXT NOT NULL, page_code TEXT NOT NULL,
  filters TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS release_components (
  channel TEXT NOT NULL, train TEXT NOT NULL, component TEXT NOT NULL, component_type TEXT NOT NULL,
  version TEXT NOT NULL, min_version TEXT, enforcement TEXT, PRIMARY KEY (channel, component));
)SQL";
}  // namespace

namespace {

// Indexes over columns that older data directories gain in migrate() below.
constexpr const char* LATE_INDEXES = R"SQL(
CREATE INDEX IF NOT EXISTS notifications_owner ON notifications(user_id, enterprise_id, seq);
CREATE INDEX IF NOT EXISTS notifications_owner_time ON notifications(user_id, enterprise_id, created_at);
)SQL";

bool has_column(Db& db, const std::string& table, const std::string& column) {
    return db.scalar_int("SELECT 1 FROM pragma_table_info(?) WHERE name = ?", {table, column}).has_value();
}

// Brings a data directory made by an earlier version up to this schema without losing its rows.
void migrate(Db& db) {
    // SQLite refuses to add a NOT NULL column without a non-null default. The default '' is what
    // lets existing sso_states rows take the column, and SCHEMA declares the same default for new
    // databases, so both end up alike.
    if (!has_column(db, "sso_states", "client_state"))
        db.exec("ALTER TABLE sso_states ADD COLUMN client_state TEXT NOT NULL DEFAULT ''");
    // The column and its backfill run only while the column is missing. Once the column exists,
    // later starts skip both, so the UPDATE runs once per database.
    if (!has_column(db, "notifications", "enterprise_id")) {
        // Added with default '' so the ALTER succeeds on a table that already has rows. The UPDATE
        // right after replaces that default with each owner's enterprise.
        db.exec("ALTER TABLE notifications ADD COLUMN enterprise_id TEXT NOT NULL DEFAULT ''");
        // Each old notification takes the enterprise of the user it belongs to. When that user has
        // no row in users, the subquery gives NULL, and COALESCE turns it into '', the column's
        // default.
        db.exec(
            "UPDATE notifications SET enterprise_id = COALESCE((SELECT enterprise_id FROM users"
            " WHERE users.id = notifications.user_id), '')");
    }
    // A nullable column needs no default, so withdrawals made before the column existed read note
    // as NULL.
    if (!has_column(db, "withdrawals", "note")) db.exec("ALTER TABLE withdrawals ADD COLUMN note TEXT");
    // decision_reason is checked separately from note, so a database that already has one of the
    // two columns gains only the other.
    if (!has_column(db, "withdrawals", "decision_reason"))
        db.exec("ALTER TABLE withdrawals ADD COLUMN decision_reason TEXT");
}

}  // namespace

// The order matters. notifications_owner and notifications_owner_time index enterprise_id, which
// an old notifications table has only after migrate has run. Putting LATE_INDEXES into SCHEMA
// would therefore fail on such a database with a missing-column error. On a new database, SCHEMA
// already creates every column, and migrate finds nothing to add.
void create_schema(Db& db) {
    // Creates each missing table, along with the indexes over columns that exist from the start.
    db.exec(SCHEMA);
    // Runs after SCHEMA, so each table it inspects or alters exists by then.
    migrate(db);
    // Runs last, once every column these indexes name is present, whether it came from SCHEMA or
    // from migrate.
    db.exec(LATE_INDEXES);
}

// Returns the names of the 44 tables SCHEMA creates, each listed once, with meta at the end.
const std::vector<std::string>& data_tables() {
    // Each table that holds a foreign key is placed before the table it references:
    // webhook_deliveries before webhooks, direct_ads before ad_groups and creatives, ad_groups
    // before campaigns, session_cookies and refresh_tokens before sessions, and users before
    // enterprises. Emptying the tables front to back therefore never leaves a row pointing at a
    // parent that was already emptied. A new table with a foreign key must be placed ahead of its
    // parent to keep this order.
    static const std::vector<std::string> tables = {"webhook_deliveries",
                                                    "webhooks",
                                                    "api_keys",
                                                    "alert_routes",
                                                    "alert_rules",
                                                    "spend_records",
                                                    "recharges",
                                                    "advertiser_balances",
                                                    "direct_ads",
                                                    "creatives",
                                                    "ad_groups",
                                                    "campaigns",
                                                    "withdrawal_approvals",
                                                    "withdrawals",
                                                    "payee_balances",
                                                    "mediation_rules",
                                                    "report_rows",
                                                    "report_daily",
                                                    "report_daily_network",
                                                    "delivery_rows",
                                                    "ad_units",
                                                    "ad_spaces",
                                                    "media_apps",
                                                    "integration_settings",
                                                    "network_accounts",
                                                    "oauth_authorizations",
                                                    "vault_credentials",
                                                    "networks",
                                                    "notifications",
                                                    "handoff_tickets",
                                                    "sso_tickets",
                                                    "sso_employees",
                                                    "sso_states",
                                                    "refresh_tokens",
                                                    "session_cookies",
                                                    "sessions",
                                                    "placement_proposals",
                                                    "audit_logs",
                                                    "column_templates",
                                                    "report_templates",
                                                    "release_components",
                                                    "users",
                                                    "enterprises",
                                                    "meta"};
    // The list is a function-local static, built on the first call; every caller gets a reference
    // to the same vector, which lives for the rest of the program.
    return tables;
}

}  // namespace sandbox
