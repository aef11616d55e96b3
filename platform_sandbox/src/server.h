// Building and running the sandbox server.
#pragma once

#include <httplib.h>

#include <string>

#include "app.h"
#include "expected.h"

namespace sandbox {

// Creates the data directory, the signing key and the database (seeded when empty).
Status prepare_data_dir(App& app);

// Deletes every row and seeds again; every session ends with it.
void reset_database(App& app);

void build_server(httplib::Server& svr, App& app);

// Serves until SIGINT or SIGTERM. Prints "listening on <url>" once the port is bound.
int serve(const Settings& settings);

}  // namespace sandbox
