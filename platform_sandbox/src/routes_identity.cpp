// The signed-in user's identity and avatar, and the release train.
#include <fstream>
#include <regex>

#include "http.h"
#include "seed.h"
#include "tokens.h"

namespace sandbox {
namespace {

constexpr size_t MAX_AVATAR_BYTES = 2 * 1024 * 1024;

json me(Db &db, const AuthContext &ctx) {
    auto u = db.row("SELECT u.id, u.username, u.display_name AS displayName, u.email, u.avatar_url AS avatarUrl,"
                    " u.enterprise_id AS enterpriseId, e.name AS enterpriseName, u.scopes, u.roles"
                    " FROM users u JOIN enterprises e ON e.id = u.enterprise_id WHERE u.id = ?",
                    {ctx.user_id}, Shape{{}, {"scopes", "roles"}, {}});
    if (!u) throw ApiError(401, "the account no longer exists");
    (*u)["roleView"] = role_view_name(role_view_of((*u)["scopes"].get<std::vector<std::string>>()));
    return *u;
}

// The stored picture's type from its first bytes; the console offers PNG and JPEG.
std::string image_extension(const std::string &data) {
    if (data.size() >= 8 && data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "png";
    if (data.size() >= 3 && data.compare(0, 3, "\xff\xd8\xff") == 0) return "jpg";
    return "";
}

}  // namespace

void register_identity_routes(Router &r) {
    App &app = r.app();

    r.authed("GET", "/users/me", [&app](const Req &, Res &res, const AuthContext &ctx) { send_json(res, me(app.db(), ctx)); });

    r.authed("POST", "/users/me/avatar/preset", [&app](const Req &req, Res &res, const AuthContext &ctx) {
        json body = body_json(req);
        BodyReader b(body, {"presetUrl"});
        std::string url = *b.text("presetUrl", true, 2048);
        if (url.rfind("https://", 0) != 0 || !is_http_url(url)) throw bad_request("presetUrl must be an https URL");
        app.db().run("UPDATE users SET avatar_url = ? WHERE id = ?", {url, ctx.user_id});
        send_json(res, {{"avatarUrl", url}});
    });

    r.authed("POST", "/users/me/avatar", [&app](const Req &req, Res &res, const AuthContext &ctx) {
        if (!req.is_multipart_form_data() || !req.has_file("file"))
            throw bad_request("expected a multipart form with a \"file\" field");
        const auto file = req.get_file_value("file");
        if (file.content.empty()) throw bad_request("the picture is empty");
        if (file.content.size() > MAX_AVATAR_BYTES) throw ApiError(413, "the picture is larger than 2 MB");
        std::string ext = image_extension(file.content);
        if (ext.empty()) throw ApiError(415, "the picture must be a PNG or JPEG image");
        std::string name = random_hex(16) + "." + ext;
        {
            std::ofstream out(app.uploads_dir + "/" + name, std::ios::binary);
            out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
            if (!out) throw ApiError(500, "could not store the picture");
        }
        std::string url = app.settings.public_url + API + "/uploads/avatars/" + name;
        app.db().run("UPDATE users SET avatar_url = ? WHERE id = ?", {url, ctx.user_id});
        send_json(res, {{"avatarUrl", url}});
    });

    // Stored avatars; the name pattern keeps requests inside the uploads directory.
    r.pub("GET", "/uploads/avatars/([0-9a-f]{32}\\.(?:png|jpg))", [&app](const Req &req, Res &res) {
        std::string name = req.matches[1];
        std::ifstream in(app.uploads_dir + "/" + name, std::ios::binary);
        if (!in) throw not_found("no such picture");
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        res.set_header("Cache-Control", "public, max-age=86400");
        res.set_content(data, name.ends_with(".png") ? "image/png" : "image/jpeg");
    });

    r.authed("GET", "/platform/release-train/current", [&app](const Req &req, Res &res, const AuthContext &) {
        std::string channel = query_str(req, "channel", 64).value_or("stable");
        auto rows = app.db().rows("SELECT train, component, component_type AS componentType, version,"
                                  " min_version AS minVersion, enforcement FROM release_components"
                                  " WHERE channel = ? ORDER BY component",
                                  {channel});
        if (rows.empty()) throw not_found("no release train for channel " + channel.substr(0, 64));
        json components = json::array();
        for (auto &row : rows) {
            json c = {{"component", row["component"]}, {"componentType", row["componentType"]}, {"version", row["version"]}};
            if (!row["minVersion"].is_null()) c["minVersion"] = row["minVersion"];
            if (!row["enforcement"].is_null()) c["enforcement"] = row["enforcement"];
            components.push_back(c);
        }
        send_json(res, {{"train", rows[0]["train"]}, {"channel", channel}, {"components", components}});
    });
}

}  // namespace sandbox
