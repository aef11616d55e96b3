// What every route handler shares: settings, the signing key, the database, live notifications
// and the fault table of the test hooks.
#pragma once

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

    Db& db() const { return thread_db(db_path); }
};

}  // namespace sandbox
