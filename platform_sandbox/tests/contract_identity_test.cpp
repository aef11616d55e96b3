// Identity and avatar, the release train, notifications and their event stream.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "sandbox_process.h"

using namespace sandbox_test;

using Notifications = SeededSandbox;

namespace {

// Collects the data lines of an event stream on a thread of its own.
class StreamReader {
  public:
    // Opens the notification stream with a client of its own, passing the token as the
    // access_token query parameter. The thread starts in the constructor body, after every member
    // has been initialised, because the lambda uses the mutex, condition variable and flags at
    // once.
    StreamReader(const SandboxProcess& sb, const std::string& token) : cli_(sb.client()) {
        thread_ = std::thread([this, token] {
            auto r = cli_.Get((API + "/notifications/stream?access_token=" + token).c_str(),
                              [this](const char* data, size_t len) {
                                  std::lock_guard lock(mutex_);
                                  text_.append(data, len);
                                  cv_.notify_all();
                                  return !stop_;
                              });
            // Get returns when the server ends the stream or the transfer is aborted. ended_ lets
            // waiters give up early, and status_ holds the response status, or -1 when there was
            // no response.
            std::lock_guard lock(mutex_);
            ended_ = true;
            status_ = r ? r->status : -1;
            cv_.notify_all();
        });
    }
    // stop_ is set under the lock first so the receiver ends the transfer at its next chunk.
    // cli_.stop() then shuts the connection, so a thread blocked waiting for data also returns.
    // join must come last because the thread still uses the members.
    ~StreamReader() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cli_.stop();
        thread_.join();
    }
    // Waits (generously) until the stream's text contains `needle`.
    bool wait_for(const std::string& needle) {
        std::unique_lock lock(mutex_);
        // The predicate also fires once the stream has ended, so a dead stream returns at once
        // instead of after 60 seconds. The second find tells a found needle apart from an ended or
        // timed-out wait. For example, a stream cut after its first message returns false for any
        // later needle as soon as ended_ is set.
        return cv_.wait_for(lock, std::chrono::seconds(60), [&] {
            return text_.find(needle) != std::string::npos || ended_;
        }) && text_.find(needle) != std::string::npos;
    }
    // Returns false if the stream is still open after 60 seconds.
    bool wait_end() {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return ended_; });
    }
    // Returns a copy so callers can search it without holding the lock.
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

  private:
    httplib::Client cli_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    // All text received so far, in arrival order. Each search scans the whole text, so a needle
    // that arrived once stays found.
    std::string text_;
    // Both flags are read and written only under mutex_: stop_ by the destructor and the receiver,
    // ended_ by the stream thread and the waiters.
    bool stop_ = false;
    bool ended_ = false;
    int status_ = 0;
};

// 72 bytes: an 8-byte prefix followed by 64 filler bytes. The upload test expects these exact
// bytes back from the served file.
const std::string PNG = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\x01');

}  // namespace

TEST(Identity, AvatarPresetAndUploadAreStoredAndServed) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    std::string token = token_of(cli, "lumen-games", "publisher");
    std::string preset = "https://avatars.example/9.x/notionists/png?seed=Mia";
    // A preset URL is stored as given and read back on the profile. A javascript: URL is refused
    // with 400.
    Reply saved = post(cli, API + "/users/me/avatar/preset", {{"presetUrl", preset}}, token);
    ASSERT_EQ(saved.status, 200) << saved.text;
    EXPECT_EQ(saved.body["avatarUrl"], preset);
    EXPECT_EQ(get(cli, API + "/users/me", token).body["avatarUrl"], preset);
    EXPECT_EQ(
        post(cli, API + "/users/me/avatar/preset", {{"presetUrl", "javascript:alert(1)"}}, token).status,
        400);

    // The upload sends the token as a Bearer header and the file as a multipart field named
    // "file".
    httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    auto upload = cli.Post((API + "/users/me/avatar").c_str(), auth,
                           httplib::MultipartFormDataItems{{"file", PNG, "avatar.png", "image/png"}});
    ASSERT_TRUE(upload);
    ASSERT_EQ(upload->status, 200) << upload->body;
    std::string url = json::parse(upload->body)["avatarUrl"];
    // The returned avatarUrl is absolute, so only its part from "/api/v1/" on is fetched, with no
    // Authorization header. It must return exactly the uploaded bytes with an image/png content
    // type.
    auto path = url.substr(url.find("/api/v1/"));
    auto served = cli.Get(path.c_str());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, PNG);
    EXPECT_EQ(served->get_header_value("Content-Type"), "image/png");

    struct Case {
        std::string content;
        int status;
    };
    // Content starting with GIF89a instead of the PNG prefix gives 415, the PNG prefix padded past
    // 2 MiB gives 413, and an empty file gives 400.
    const Case refused[] = {{std::string("GIF89a") + std::string(40, 'x'), 415},
                            {PNG + std::string(2 * 1024 * 1024, 'x'), 413},
                            {"", 400}};
    for (const auto& c : refused) {
        auto r = cli.Post((API + "/users/me/avatar").c_str(), auth,
                          httplib::MultipartFormDataItems{{"file", c.content, "avatar.png", "image/png"}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        // Parsing without exceptions yields a discarded value for a non-JSON body, which has no
        // "message" key. A plain-text error body therefore fails the check instead of throwing.
        EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("message"));
    }
    // A path under uploads with encoded "../" segments must answer 404.
    EXPECT_EQ(cli.Get((API + "/uploads/avatars/..%2f..%2fsigning.key").c_str())->status, 404);
}

// The avatar service answers with generated SVG even though the path says png. A seed with markup
// characters or no seed gives 400, and an unknown style gives 404.
TEST(Identity, TheGalleryIsServedAndItsPicturesAreAcceptedAsPresets) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    std::string token = token_of(cli, "lumen-games", "publisher");
    struct Served {
        std::string path;
        int status;
    };
    const Served cases[] = {
        {"/avatar-service/9.x/notionists/png?seed=Mia&backgroundColor=ecfccb,d1fae5", 200},
        {"/avatar-service/9.x/shapes/png?seed=Sara", 200},
        {"/avatar-service/9.x/glass/png?seed=Alex", 200},
        {"/avatar-service/9.x/glass/png?seed=%3Cscript%3E", 400},
        {"/avatar-service/9.x/glass/png", 400},
        {"/avatar-service/9.x/other/png?seed=Mia", 404},
    };
    for (const auto& c : cases) {
        auto r = cli.Get((API + c.path).c_str());
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(r->get_header_value("Content-Type"), "image/svg+xml") << c.path;
            // rfind from position 0 can only match at the start, so this checks that the body
            // begins with "<svg".
            EXPECT_EQ(r->body.rfind("<svg", 0), 0u) << c.path;
        }
    }
    // The same seed gives the same picture.
    EXPECT_EQ(cli.Get((API + cases[1].path).c_str())->body, cli.Get((API + cases[1].path).c_str())->body);

    // A preset that points at this sandbox's own avatar service, matched by host and port, is
    // accepted and stored as given.
    std::string own =
        "http://localhost:" + std::to_string(sb.port()) + API + "/avatar-service/9.x/glass/png?seed=Kai";
    Reply saved = post(cli, API + "/users/me/avatar/preset", {{"presetUrl", own}}, token);
    ASSERT_EQ(saved.status, 200) << saved.text;
    EXPECT_EQ(get(cli, API + "/users/me", token).body["avatarUrl"], own);
    // These are refused: the same path on another host, the sandbox's own host on a path outside
    // the avatar service, and a path that leaves the service through "..".
    const std::string refused[] = {
        "http://elsewhere.example/api/v1/avatar-service/9.x/glass/png?seed=Kai",
        "http://localhost:" + std::to_string(sb.port()) + API + "/users/me",
        "http://localhost:" + std::to_string(sb.port()) + API + "/avatar-service/../users/me",
    };
    for (const auto& url : refused)
        EXPECT_EQ(post(cli, API + "/users/me/avatar/preset", {{"presetUrl", url}}, token).status, 400) << url;
}

TEST(Identity, ReleaseTrainOfTheStableChannel) {
    auto cli = shared_sandbox().client();
    std::string token = token_of(cli, "orvane", "ops-admin");
    Reply train = get(cli, API + "/platform/release-train/current?channel=stable", token);
    ASSERT_EQ(train.status, 200);
    EXPECT_TRUE(train.body["train"].is_string());
    bool desktop = false;
    // Each matching non-service monetization entry overwrites the flag, so the last such entry's
    // version decides.
    for (const auto& c : train.body["components"])
        if (c["component"] == "monetization" && c["componentType"] != "service")
            desktop = c["version"].is_string();
    EXPECT_TRUE(desktop);
    // Without a token the stable channel answers 401, and an unknown channel answers 404 even with
    // a token.
    EXPECT_EQ(get(cli, API + "/platform/release-train/current?channel=stable").status, 401);
    EXPECT_EQ(get(cli, API + "/platform/release-train/current?channel=nightly", token).status, 404);
}

TEST_F(Notifications, ListReadDeleteAndClear) {
    std::string token = token_of(cli, "lumen-games", "publisher");
    Reply page = get(cli, API + "/notifications?limit=20", token);
    ASSERT_EQ(page.status, 200);
    // The seeded publisher has 19 notifications, so a limit of 20 returns them all and total
    // agrees.
    ASSERT_EQ(page.body["data"].size(), 19u);  // one or more of every category
    EXPECT_EQ(page.body["total"], 19);
    EXPECT_EQ(get(cli, API + "/notifications?limit=5", token).body["data"].size(), 5u);
    int64_t unread = page.body["unread"];
    EXPECT_EQ(get(cli, API + "/notifications/unread-count", token).body["count"], unread);
    EXPECT_EQ(get(cli, API + "/notifications?category=finance&limit=20", token).body["data"].size(),
              1u);  // by type prefix
    // The total of the unread-only filter equals the unread figure reported with the page.
    EXPECT_EQ(get(cli, API + "/notifications?unread=true&limit=20", token).body["total"], unread);

    std::string id;
    // The loop keeps the last unread item on the page.
    for (const auto& n : page.body["data"])
        if (n["isRead"] == false) id = n["id"];
    EXPECT_EQ(call(cli, "PATCH", API + "/notifications/" + id + "/read", token).status, 204);
    // Marking one item read lowers the count by exactly one. Deleting it twice gives 204 and then
    // 404.
    EXPECT_EQ(get(cli, API + "/notifications/unread-count", token).body["count"], unread - 1);
    EXPECT_EQ(call(cli, "DELETE", API + "/notifications/" + id, token).status, 204);
    EXPECT_EQ(call(cli, "DELETE", API + "/notifications/" + id, token).status, 404);
    // Others' notifications do not exist for this user.
    std::string other =
        get(cli, API + "/notifications?limit=1", token_of(cli, "orvane", "ops-admin")).body["data"][0]["id"];
    // Another user's notification answers 404, the same as an id that does not exist.
    EXPECT_EQ(call(cli, "PATCH", API + "/notifications/" + other + "/read", token).status, 404);

    EXPECT_EQ(call(cli, "POST", API + "/notifications/read-all", token).status, 204);
    EXPECT_EQ(get(cli, API + "/notifications/unread-count", token).body["count"], 0);
    // After read-all every item is read, so clearing with onlyRead=true removes them all and total
    // drops to 0.
    EXPECT_EQ(call(cli, "DELETE", API + "/notifications/clear?onlyRead=true", token).status, 204);
    EXPECT_EQ(get(cli, API + "/notifications?limit=20", token).body["total"], 0);
}

TEST_F(Notifications, TheStreamDeliversUnreadCountsAndNewNotifications) {
    std::string token = token_of(cli, "orvane", "ops-admin");
    StreamReader stream(sb, token);
    // Waiting for the first unread event proves the stream is subscribed before anything is
    // pushed.
    ASSERT_TRUE(stream.wait_for(R"("kind":"unread")")) << stream.text();
    // The push goes to the sandbox's control route, outside the API prefix, and names its
    // recipient by company and username.
    Reply pushed = post(cli, "/sandbox/notifications",
                        {{"company", "orvane"},
                         {"username", "ops-admin"},
                         {"title", "Payout batch done"},
                         {"category", "finance"},
                         {"severity", "warning"},
                         {"data", {{"link", "/withdrawal"}}}});
    ASSERT_EQ(pushed.status, 201) << pushed.text;
    ASSERT_TRUE(stream.wait_for("Payout batch done")) << stream.text();
    std::string text = stream.text();
    EXPECT_NE(text.find(R"("kind":"notification")"), std::string::npos);
    EXPECT_NE(text.find("\"id\":\"" + pushed.body["id"].get<std::string>() + "\""), std::string::npos);
    // Reading everything sends the new count.
    EXPECT_EQ(call(cli, "POST", API + "/notifications/read-all", token).status, 204);
    // The exact text assumes the server writes compact JSON with kind before payload.
    EXPECT_TRUE(stream.wait_for(R"({"kind":"unread","payload":{"count":0}})")) << stream.text();
}

TEST_F(Notifications, AStreamNeedsAValidToken) {
    // A forged token and a missing token both answer 401 as a plain reply, with no stream.
    EXPECT_EQ(get(cli, API + "/notifications/stream?access_token=forged").status, 401);
    EXPECT_EQ(get(cli, API + "/notifications/stream").status, 401);
}

TEST(Faults, ADroppedStreamEndsAfterItsFirstMessage) {
    auto& sb = shared_sandbox();
    auto cli = sb.client();
    // Registers a fault that drops the stream once (times is 1).
    ASSERT_EQ(post(cli, "/sandbox/faults",
                   {{"path", API + "/notifications/stream"}, {"dropStream", true}, {"times", 1}})
                  .status,
              201);
    StreamReader stream(sb, token_of(cli, "orvane", "ops-admin"));
    // The stream ends on its own, yet the initial unread message still got through before the
    // drop.
    EXPECT_TRUE(stream.wait_end());
    EXPECT_NE(stream.text().find(R"("kind":"unread")"), std::string::npos);
    // The faults are cleared because this sandbox is shared with the other tests.
    EXPECT_EQ(call(cli, "DELETE", "/sandbox/faults").status, 204);
}

TEST_F(Notifications, ListsComeNewestFirstByCreationTime) {
    std::string token = token_of(cli, "orvane", "ops-admin");
    Reply pushed = post(cli, "/sandbox/notifications",
                        {{"company", "orvane"}, {"username", "ops-admin"}, {"title", "Just now"}});
    ASSERT_EQ(pushed.status, 201) << pushed.text;
    // The new notification must head the full list, the unread-only list and a three-item page.
    for (const char* query : {"?limit=100", "?limit=100&unread=true", "?limit=3"}) {
        Reply page = get(cli, API + "/notifications" + query, token);
        ASSERT_EQ(page.status, 200) << query;
        ASSERT_FALSE(page.body["data"].empty()) << query;
        EXPECT_EQ(page.body["data"][0]["id"], pushed.body["id"]) << query;
        // createdAt strings are compared as text, which follows time order only for timestamps of
        // fixed width. The starting value "9999" lets the first item pass.
        std::string before = "9999";
        for (const auto& n : page.body["data"]) {
            EXPECT_LE(n["createdAt"].get<std::string>(), before) << query << ": " << n.dump();
            before = n["createdAt"];
        }
    }
    reset(cli);
}

TEST_F(Notifications, ConcurrentPushesAllReachTheStreamOnce) {
    std::string token = token_of(cli, "orvane", "ops-admin");
    StreamReader stream(sb, token);
    ASSERT_TRUE(stream.wait_for(R"("kind":"unread")")) << stream.text();
    constexpr int PUSHES = 60;
    // Each thread writes only its own slot, so the vector needs no lock. A refused push or a
    // thrown exception leaves the slot empty, and the check below reports that as a refusal.
    std::vector<std::string> ids(PUSHES);
    std::vector<std::thread> threads;
    for (int i = 0; i < PUSHES; ++i)
        threads.emplace_back([&, i] {
            // Each thread uses a client of its own rather than sharing cli.
            auto own = sb.client();
            try {
                Reply r = post(own, "/sandbox/notifications",
                               {{"company", "orvane"},
                                {"username", "ops-admin"},
                                {"title", "Burst " + std::to_string(i)}});
                if (r.status == 201)
                    ids[static_cast<size_t>(i)] = r.body["id"];
                else
                    ids[static_cast<size_t>(i)] = "";
            } catch (const std::exception& e) {
                std::fprintf(stderr, "push %d: %s\n", i, e.what());
            }
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < PUSHES; ++i) {
        ASSERT_FALSE(ids[static_cast<size_t>(i)].empty()) << "push " << i << " was refused";
        // Waits for the ids in order. Because the text accumulates, ids that arrived earlier are
        // found at once.
        EXPECT_TRUE(stream.wait_for("\"id\":\"" + ids[static_cast<size_t>(i)] + "\""))
            << "push " << i << " never arrived";
    }
    // Each arrived exactly once.
    std::string text = stream.text();
    for (const auto& id : ids) {
        // The closing quote in the needle stops one id from matching as the prefix of a longer
        // one.
        std::string needle = "\"id\":\"" + id + "\"";
        size_t first = text.find(needle);
        // A second find, started just after the first match, must come up empty.
        EXPECT_EQ(text.find(needle, first + 1), std::string::npos) << id << " arrived twice";
    }
    reset(cli);
}

TEST_F(Notifications, SigningOutEndsTheStreamsOfThatSessionOnly) {
    std::string leaving = token_of(cli, "orvane", "ops-admin");
    // Two logins of the same user give two sessions, each with its own token.
    std::string staying = token_of(cli, "orvane", "ops-admin");  // another session of the same user
    StreamReader ends(sb, leaving);
    StreamReader goes_on(sb, staying);
    ASSERT_TRUE(ends.wait_for(R"("kind":"unread")")) << ends.text();
    ASSERT_TRUE(goes_on.wait_for(R"("kind":"unread")")) << goes_on.text();
    EXPECT_EQ(call(cli, "POST", API + "/auth/logout", leaving).status, 204);
    // Logging out with one token must end that session's stream.
    EXPECT_TRUE(ends.wait_end()) << ends.text();
    // The other session's stream still delivers.
    ASSERT_EQ(post(cli, "/sandbox/notifications",
                   {{"company", "orvane"}, {"username", "ops-admin"}, {"title", "Still here"}})
                  .status,
              201);
    // A later push to the same user still reaches the other session's stream, so that stream
    // stayed open.
    EXPECT_TRUE(goes_on.wait_for("Still here")) << goes_on.text();
    reset(cli);
}

TEST_F(Notifications, EachTenantSeesOnlyItsOwn) {
    std::string lumen = token_of(cli, "lumen-games", "publisher");
    std::string pixel = token_of(cli, "pixel-forge", "owner");
    std::string admin = token_of(cli, "orvane", "ops-admin");
    // Seeded: each sees the withdrawals of its own enterprise only.
    auto withdrawals_in = [&](const std::string& token) {
        std::set<std::string> ids;
        Reply page = get(cli, API + "/notifications?limit=100", token);
        for (const auto& n : page.body["data"])
            if (n["data"].contains("withdrawalId")) ids.insert(n["data"]["withdrawalId"].get<std::string>());
        return ids;
    };
    EXPECT_EQ(withdrawals_in(lumen), (std::set<std::string>{"wd_1001"}));
    EXPECT_EQ(withdrawals_in(pixel), (std::set<std::string>{"wd_1005"}));

    StreamReader lumen_stream(sb, lumen);
    StreamReader pixel_stream(sb, pixel);
    // Both streams are subscribed before the unread counts are read and before anything is
    // approved.
    ASSERT_TRUE(lumen_stream.wait_for(R"("kind":"unread")")) << lumen_stream.text();
    ASSERT_TRUE(pixel_stream.wait_for(R"("kind":"unread")")) << pixel_stream.text();
    int64_t pixel_unread = get(cli, API + "/notifications/unread-count", pixel).body["count"];
    int64_t lumen_unread = get(cli, API + "/notifications/unread-count", lumen).body["count"];

    // The platform approves Lumen's withdrawal: Lumen is told, Pixel Forge is not.
    ASSERT_EQ(
        post(cli, API + "/monetization/withdrawals/wd_1001/decision", {{"status", "approved"}}, admin).status,
        200);
    EXPECT_TRUE(lumen_stream.wait_for("withdrawal_approved")) << lumen_stream.text();
    // The approval reaches the publisher's stream and raises its unread count by exactly one,
    // while its set of withdrawal ids stays the same.
    EXPECT_EQ(get(cli, API + "/notifications/unread-count", lumen).body["count"], lumen_unread + 1);
    EXPECT_EQ(withdrawals_in(lumen), (std::set<std::string>{"wd_1001"}));
    // A later notification of Pixel Forge's arrives on its stream; Lumen's never came before it.
    ASSERT_EQ(post(cli, "/sandbox/notifications",
                   {{"company", "pixel-forge"}, {"username", "owner"}, {"title", "Pixel marker"}})
                  .status,
              201);
    ASSERT_TRUE(pixel_stream.wait_for("Pixel marker")) << pixel_stream.text();
    // The marker was pushed after the approval and the text accumulates in arrival order. Once the
    // marker is in, an approval event sent to this stream would already be in the text, so its
    // absence shows none was sent.
    EXPECT_EQ(pixel_stream.text().find("wd_1001"), std::string::npos) << pixel_stream.text();
    // The other tenant's count rises by one, for the marker alone.
    EXPECT_EQ(get(cli, API + "/notifications/unread-count", pixel).body["count"], pixel_unread + 1);
    EXPECT_EQ(withdrawals_in(pixel), (std::set<std::string>{"wd_1005"}));
    // Nor can one tenant act on the other's items.
    std::string lumen_item = get(cli, API + "/notifications?limit=1", lumen).body["data"][0]["id"];
    EXPECT_EQ(call(cli, "PATCH", API + "/notifications/" + lumen_item + "/read", pixel).status, 404);
    EXPECT_EQ(call(cli, "DELETE", API + "/notifications/" + lumen_item, pixel).status, 404);
    // The other tenant's patch and delete on the publisher's item answer 404. Clearing all of its
    // own notifications still leaves the publisher's list non-empty.
    EXPECT_EQ(call(cli, "DELETE", API + "/notifications/clear", pixel).status, 204);
    EXPECT_FALSE(get(cli, API + "/notifications?limit=100", lumen).body["data"].empty());
    reset(cli);
}
