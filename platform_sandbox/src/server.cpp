#include "server.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <thread>

#include "connection_queue.h"
#include "cors.h"
#include "http.h"
#include "request_guard.h"
#include "schema.h"
#include "seed.h"
#include "tokens.h"

namespace sandbox {
namespace {

bool make_dir(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

Status prepare_data_dir(App& app) {
    const std::string& dir = app.settings.data_dir;
    // mkdir -p, each level private to the user
    for (size_t pos = 1; pos != std::string::npos;) {
        pos = dir.find('/', pos + 1);
        if (!make_dir(dir.substr(0, pos)))
            return Error{"cannot create " + dir.substr(0, pos) + ": " + std::strerror(errno)};
    }
    app.uploads_dir = dir + "/uploads";
    if (!make_dir(app.uploads_dir))
        return Error{"cannot create " + app.uploads_dir + ": " + std::strerror(errno)};
    app.signing_key = TRY(load_or_create_key(dir + "/signing.key"));
    app.db_path = dir + "/sandbox.db";
    try {
        Db& db = app.db();
        create_schema(db);
        if (!db.scalar_text("SELECT value FROM meta WHERE key = 'seeded_day'")) {
            Tx tx(db);
            seed_database(db, app.settings.demo_password, today_days());
            tx.commit();
            // Fold the seed into the main file so that reads need not search a large write-ahead log.
            db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } else if (!db.scalar_int("SELECT 1 FROM report_daily LIMIT 1") &&
                   db.scalar_int("SELECT 1 FROM report_rows LIMIT 1")) {
            // A data directory seeded before the daily sums existed.
            Tx tx(db);
            rebuild_report_aggregates(db);
            tx.commit();
        }
    } catch (const DbError& e) {
        return Error{e.what()};
    }
    return ok();
}

void reset_database(App& app) {
    Db& db = app.db();
    Tx tx(db);
    for (const auto& t : data_tables()) db.run("DELETE FROM " + t);
    seed_database(db, app.settings.demo_password, today_days());
    tx.commit();
    db.exec("PRAGMA wal_checkpoint(PASSIVE)");
    app.faults.clear();
    app.hub.publish();
}

void build_server(httplib::Server& svr, App& app) {
    const auto threads = static_cast<size_t>(app.settings.threads);
    // Idle keep-alive sockets and event streams each hold a thread while open; beyond the warm workers
    // a connection gets a thread of its own, so they never leave a request waiting.
    svr.new_task_queue = [threads] { return new ConnectionQueue(threads, std::max<size_t>(threads, 2048)); };
    // Headers and body go out in separate writes; without this, Nagle and delayed ACKs stall
    // keep-alive clients for 40 ms now and then.
    svr.set_tcp_nodelay(true);
    // SO_REUSEADDR, so a restart on the same port is not refused while connections of an earlier
    // listener there linger in TIME_WAIT. Not SO_REUSEPORT (the library's default here): that would
    // let a second server share the port silently.
    App* listener_of = &app;
    svr.set_socket_options([listener_of](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listener_of->listen_socket = sock;  // the listening socket: see widen_backlog()
    });
    svr.set_keep_alive_max_count(10000);
    // A connection that sends nothing (or its headers byte by byte) is let go after a few seconds.
    svr.set_keep_alive_timeout(5);
    svr.set_read_timeout(5);
    // Avatars are the largest bodies (2 MB plus the form around them); JSON bodies have their own limit.
    svr.set_payload_max_length(3 * 1024 * 1024);

    const auto origins = app.settings.allowed_origins;
    register_preflight(svr, origins);

    App* a = &app;
    svr.set_pre_routing_handler([a](const Req& req, Res& res) {
        // A request with neither Content-Length nor Transfer-Encoding has no body (RFC 9112, 6.3), and that
        // is how the web view sends a body-less POST, PATCH or DELETE. The HTTP library would instead read
        // until the keep-alive connection closes, so the request would hang and then be refused. It reads
        // the body only after this handler, from the very Request object it handed us as const.
        if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
            const_cast<Req&>(req).headers.emplace("Content-Length", "0");
        // The Host names of the port the request came in on (a port of 0 in the settings is chosen at bind).
        if (auto refusal =
                request_refusal(req, own_hosts(a->settings, req.local_port), a->settings.allowed_origins)) {
            send_json(res, {{"message", refusal->message}}, refusal->status);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method == "OPTIONS" || req.path.rfind("/sandbox/", 0) == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        auto fault = a->faults.take(req.method, req.path, false);
        if (!fault) return httplib::Server::HandlerResponse::Unhandled;
        if (fault->latency_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault->latency_ms));
        if (fault->status == 0) return httplib::Server::HandlerResponse::Unhandled;
        json body = fault->body.is_null() ? json{{"message", "injected fault " + fault->id}} : fault->body;
        send_json(res, body, fault->status);
        return httplib::Server::HandlerResponse::Handled;
    });
    svr.set_post_routing_handler([origins](const Req& req, Res& res) { apply_cors(origins, req, res); });
    svr.set_error_handler(httplib::Server::HandlerWithResponse([](const Req&, Res& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string message = res.status == 404   ? "no such endpoint"
                              : res.status == 413 ? "request body too large"
                              : res.status == 405 ? "method not allowed"
                                                  : "request refused";
        send_json(res, {{"message", message}}, res.status);
        return httplib::Server::HandlerResponse::Handled;
    }));
    svr.set_exception_handler([](const Req&, Res& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::cerr << "[sandbox] unhandled error: " << what << "\n";
        send_json(res, {{"message", "internal error"}}, 500);
    });

    Router r(svr, app);
    register_auth_routes(r);
    register_sso_routes(r);
    register_identity_routes(r);
    register_notification_routes(r);
    register_report_routes(r);
    register_supply_routes(r);
    register_inventory_routes(r);
    register_mediation_routes(r);
    register_finance_routes(r);
    register_dsp_routes(r);
    register_alert_routes(r);
    register_open_routes(r);
    register_ai_routes(r);
    register_audit_routes(r);
    register_sandbox_routes(r);
}

// The HTTP library listens with a backlog of 5. A burst of connections (a page opening, sixty clients at
// once) overflows that queue, and the kernel then resets some of them. Listening again on the bound
// socket only widens its queue.
void widen_backlog(const App& app) {
    if (app.listen_socket >= 0) ::listen(app.listen_socket, SOMAXCONN);
}

int serve(const Settings& settings) {
    // Signals are taken by a thread of our own so that stopping runs outside a signal handler; they
    // are held from the start, so a stop asked for while seeding is honoured once serving begins.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);

    configure_sqlite();
    App app;
    app.settings = settings;
    if (Status prepared = prepare_data_dir(app); !prepared) {
        std::cerr << "orvane-platform-sandbox: " << prepared.error().message << "\n";
        return 1;
    }

    httplib::Server svr;
    build_server(svr, app);
    int port = settings.port;
    if (port == 0) {
        port = svr.bind_to_any_port(settings.host);
    } else if (!svr.bind_to_port(settings.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "orvane-platform-sandbox: cannot listen on " << settings.host << ":" << settings.port
                  << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    widen_backlog(app);
    if (app.settings.public_url.empty()) app.settings.public_url = "http://localhost:" + std::to_string(port);

    std::thread signals([&] {
        int sig = 0;
        sigwait(&set, &sig);
        app.hub.stop();
        svr.stop();
    });
    std::cout << "orvane-platform-sandbox listening on http://" << settings.host << ":" << port
              << " (data dir " << settings.data_dir << ")" << std::endl;
    bool ok = svr.listen_after_bind();
    // listen ended without a signal (an error): wake the signal thread so it can be joined
    if (!app.hub.stopping()) {
        app.hub.stop();
        kill(getpid(), SIGTERM);
    }
    signals.join();
    return ok ? 0 : 1;
}

}  // namespace sandbox
