// What every route handler shares: settings, the signing key, the database, live notifications
// and the fault table of the test hooks.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "config.h"
#include "db.h"
#include "faults.h"
#include "notify.h"

namespace sandbox {

struct App {
    Settings settings;
    std::string db_path;
    std::string uploads_dir;
    std::string signing_key;
    NotifyHub hub;
    Faults faults;
    int listen_socket = -1;
    // Renewal outcomes, for tests that run several products against one account.
    std::atomic<int64_t> renewals{0};
    std::atomic<int64_t> refresh_reuse_refusals{0};

    Db& db() const { return thread_db(db_path); }
};

}  // namespace sandbox
