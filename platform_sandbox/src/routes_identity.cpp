// The signed-in user's identity and avatar, and the release train.
#include <fstream>
#include <regex>

#include "http.h"
#include "seed.h"
#include "tokens.h"

namespace sandbox {
namespace {

// Serves the signed-in user's profile and avatar, a small generated picture gallery, and a
// channel's current release train. An avatar comes either from a URL checked against https or this
// server's own gallery prefix, or from an uploaded PNG or JPEG written under a random hex name in
// the uploads directory; both store the URL in users.avatar_url. The public uploads route serves
// those files back, and the gallery route draws SVG pictures from a hash of style and seed.
// Uploads are limited to 2 × 1024 × 1024 = 2097152 bytes.
constexpr size_t MAX_AVATAR_BYTES = 2 * 1024 * 1024;

// Builds the profile from the user row joined to its enterprise; scopes and roles come back as
// lists, and roleView is derived from the scopes. A missing user row gives 401, not 404.
json me(Db& db, const AuthContext& ctx) {
    auto u = db.row(
        "SELECT u.id, u.username, u.display_name AS displayName, u.email, u.avatar_url AS avatarUrl,"
        " u.enterprise_id AS enterpriseId, e.name AS enterpriseName, u.scopes, u.roles"
        " FROM users u JOIN enterprises e ON e.id = u.enterprise_id WHERE u.id = ?",
        {ctx.user_id}, Shape{{}, {"scopes", "roles"}, {}});
    if (!u) throw ApiError(401, "the account no longer exists");
    (*u)["roleView"] = role_view_name(role_view_of((*u)["scopes"].get<std::vector<std::string>>()));
    return *u;
}

// The stored picture's type from its first bytes; the console offers PNG and JPEG.
std::string image_extension(const std::string& data) {
    // An empty result makes the upload route answer 415.
    if (data.size() >= 8 && data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "png";
    if (data.size() >= 3 && data.compare(0, 3, "\xff\xd8\xff") == 0) return "jpg";
    return "";
}

// The demo's stand-in for the external avatar image service: a round picture per style and seed, so
// the avatar dialog works on a machine without internet. Served under the API prefix.
const std::string AVATAR_SERVICE_PATH = "/avatar-service";

// The same style and seed always give the same picture: the hash picks one of seven fill and ink
// pairs, plus a rotation of 0 to 89 degrees for shapes. Other styles draw two translucent circles,
// the second in the ink three places on, so i = 5 uses inks 5 and 1.
std::string gallery_picture(const std::string& style, const std::string& seed) {
    static const char* const fills[] = {"#ecfccb", "#d1fae5", "#e0e7ff", "#fae8ff",
                                        "#fee2e2", "#dbeafe", "#fef3c7"};
    static const char* const inks[] = {"#3f6212", "#065f46", "#3730a3", "#86198f",
                                       "#991b1b", "#1e40af", "#92400e"};
    uint32_t h = 2166136261u;
    for (char c : style + "/" + seed) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    size_t i = h % 7;
    std::string shape = style == "notionists"
                            ? "<circle cx='32' cy='26' r='11' fill='" + std::string(inks[i]) +
                                  "'/><path d='M12 58c3-13 12-19 20-19s17 6 20 19z' fill='" + inks[i] + "'/>"
                        : style == "shapes"
                            ? "<rect x='16' y='16' width='32' height='32' rx='6' transform='rotate(" +
                                  std::to_string(h % 90) + " 32 32)' fill='" + inks[i] + "'/>"
                            : "<circle cx='24' cy='28' r='16' fill='" + std::string(inks[i]) +
                                  "' opacity='0.55'/><circle cx='40' cy='36' r='16' fill='" +
                                  inks[(i + 3) % 7] + "' opacity='0.55'/>";
    // The seed is letters and digits only (checked by the route), so it is safe inside the markup.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
           "<title>" +
           seed + "</title><circle cx='32' cy='32' r='32' fill='" + fills[i] + "'/>" + shape + "</svg>";
}

}  // namespace

void register_identity_routes(Router& r) {
    App& app = r.app();

    r.authed("GET", "/users/me",
             [&app](const Req&, Res& res, const AuthContext& ctx) { send_json(res, me(app.db(), ctx)); });

    r.authed("POST", "/users/me/avatar/preset", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        json body = body_json(req);
        BodyReader b(body, {"presetUrl"});
        std::string url = *b.text("presetUrl", true, 2048);
        // An https picture, or one of this server's own gallery pictures (the demo's avatar service).
        const std::string own_gallery = app.settings.public_url + API + AVATAR_SERVICE_PATH + "/";
        // A gallery picture must start with the public URL, API prefix and gallery path and
        // contain no "..". Because is_http_url is also required, an http public URL still lets its
        // own gallery links through.
        bool own = url.rfind(own_gallery, 0) == 0 && url.find("..") == std::string::npos;
        if (!is_http_url(url) || (url.rfind("https://", 0) != 0 && !own))
            throw bad_request("presetUrl must be an https URL or a picture of the avatar gallery");
        // The URL is stored as given; nothing here fetches it.
        app.db().run("UPDATE users SET avatar_url = ? WHERE id = ?", {url, ctx.user_id});
        send_json(res, {{"avatarUrl", url}});
    });

    r.authed("POST", "/users/me/avatar", [&app](const Req& req, Res& res, const AuthContext& ctx) {
        // Checks run in order: form and field (400), empty (400), over the size limit (413), then
        // type by content (415).
        if (!req.is_multipart_form_data() || !req.has_file("file"))
            throw bad_request("expected a multipart form with a \"file\" field");
        const auto file = req.get_file_value("file");
        if (file.content.empty()) throw bad_request("the picture is empty");
        if (file.content.size() > MAX_AVATAR_BYTES) throw ApiError(413, "the picture is larger than 2 MB");
        std::string ext = image_extension(file.content);
        if (ext.empty()) throw ApiError(415, "the picture must be a PNG or JPEG image");
        // The serving route accepts only 32 lowercase hex characters plus .png or .jpg, so a
        // stored name must have that form to be served back.
        std::string name = random_hex(16) + "." + ext;
        {
            // The inner block closes the stream before the database update; when the write fails,
            // the user's avatar URL stays as it was.
            std::ofstream out(app.uploads_dir + "/" + name, std::ios::binary);
            out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
            if (!out) throw ApiError(500, "could not store the picture");
        }
        std::string url = app.settings.public_url + API + "/uploads/avatars/" + name;
        app.db().run("UPDATE users SET avatar_url = ? WHERE id = ?", {url, ctx.user_id});
        send_json(res, {{"avatarUrl", url}});
    });

    // Stored avatars; the name pattern keeps requests inside the uploads directory.
    r.pub("GET", "/uploads/avatars/([0-9a-f]{32}\\.(?:png|jpg))", [&app](const Req& req, Res& res) {
        std::string name = req.matches[1];
        std::ifstream in(app.uploads_dir + "/" + name, std::ios::binary);
        if (!in) throw not_found("no such picture");
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        res.set_header("Cache-Control", "public, max-age=86400");
        // The content type follows the extension, which the upload route chose from the file's
        // first bytes.
        res.set_content(data, name.ends_with(".png") ? "image/png" : "image/jpeg");
    });

    r.pub("GET", AVATAR_SERVICE_PATH + "/9\\.x/(notionists|shapes|glass)/png", [](const Req& req, Res& res) {
        std::string seed = req.get_param_value("seed");
        // The whole seed must match: 1 to 32 ASCII letters or digits. The style can only be one of
        // the route's three alternatives.
        static const std::regex SEED("[A-Za-z0-9]{1,32}");
        if (!std::regex_match(seed, SEED)) throw bad_request("seed must be 1 to 32 letters or digits");
        // Output depends only on style and seed, so caching it for a day cannot serve a stale
        // picture.
        res.set_header("Cache-Control", "public, max-age=86400");
        res.set_content(gallery_picture(req.matches[1], seed), "image/svg+xml");
    });

    r.authed("GET", "/platform/release-train/current", [&app](const Req& req, Res& res, const AuthContext&) {
        // A missing channel defaults to stable and is limited to 64 characters.
        std::string channel = query_str(req, "channel", 64).value_or("stable");
        auto rows = app.db().rows(
            "SELECT train, component, component_type AS componentType, version,"
            " min_version AS minVersion, enforcement FROM release_components"
            " WHERE channel = ? ORDER BY component",
            {channel});
        if (rows.empty()) throw not_found("no release train for channel " + channel.substr(0, 64));
        json components = json::array();
        for (auto& row : rows) {
            json c = {{"component", row["component"]},
                      {"componentType", row["componentType"]},
                      {"version", row["version"]}};
            // minVersion and enforcement are left out of a component when null, not sent as null.
            if (!row["minVersion"].is_null()) c["minVersion"] = row["minVersion"];
            if (!row["enforcement"].is_null()) c["enforcement"] = row["enforcement"];
            components.push_back(c);
        }
        // The train name is taken from the first row in component order.
        send_json(res, {{"train", rows[0]["train"]}, {"channel", channel}, {"components", components}});
    });
}

}  // namespace sandbox
