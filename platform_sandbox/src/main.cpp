// orvane-platform-sandbox: the stand-in platform API server, and its handoff-ticket command.
#include <cstdlib>
#include <iostream>
#include <vector>

#include "config.h"
#include "db.h"
#include "server.h"
#include "session_tokens.h"

namespace {

// An unset variable gives nullopt, and a variable set to nothing gives an empty string.
std::optional<std::string> env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? std::optional<std::string>(v) : std::nullopt;
}

int handoff_ticket(const sandbox::HandoffArgs& args) {
    std::string path = args.data_dir + "/sandbox.db";
    sqlite3* probe = nullptr;
    // Never create a database here: a ticket only means something to a seeded data dir.
    if (sqlite3_open_v2(path.c_str(), &probe, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(probe);
        std::cerr << "orvane-platform-sandbox: no sandbox database in " << args.data_dir
                  << " (start the server with this --data-dir once)\n";
        return 1;
    }
    sqlite3_close(probe);
    try {
        sandbox::Db db(path);
        // A nullopt here means the company has no such user; only the ticket itself goes to
        // stdout.
        auto ticket = sandbox::mint_handoff_ticket(db, args.company, args.user);
        if (!ticket) {
            std::cerr << "orvane-platform-sandbox: no user " << args.user << " in company " << args.company
                      << "\n";
            return 1;
        }
        std::cout << *ticket << std::endl;
        return 0;
    } catch (const sandbox::DbError& e) {
        std::cerr << "orvane-platform-sandbox: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // env is passed in as the lookup for settings taken from the environment.
    auto parsed = sandbox::parse_command(args, env);
    if (!parsed) {
        // Bad arguments exit with status 2, and the usage text follows the message.
        std::cerr << "orvane-platform-sandbox: " << parsed.error().message << "\n" << sandbox::usage_text();
        return 2;
    }
    switch (parsed->kind) {
        case sandbox::Command::Kind::Help:
            std::cout << sandbox::usage_text();
            return 0;
        case sandbox::Command::Kind::HandoffTicket:
            return handoff_ticket(parsed->handoff);
        case sandbox::Command::Kind::Serve:
            return sandbox::serve(parsed->settings);
    }
    // Only reached for a kind value outside the three cases above.
    return 2;
}
