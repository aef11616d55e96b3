// The sandbox database schema.
#pragma once

#include "db.h"

namespace sandbox {

void create_schema(Db& db);
// Every table that holds data (the order deletes them safely on reset).
const std::vector<std::string>& data_tables();

}  // namespace sandbox
