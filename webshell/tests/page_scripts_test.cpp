// The scripts the shell puts into pages, run in a bare JavaScriptCore context that stands in for a
// document: `window` is the global object and `location.origin` is whatever the case says.
#include <jsc/jsc.h>

#include <string>

#include <gtest/gtest.h>

#include "gtk/bridge_script.hpp"

namespace {

// The name of the global marker object; the setup snippets and the scripts under test must use the
// same name.
constexpr const char* kGlobal = "__ORVANE_HOST__";
// The one origin in which the scripts must act; every other origin in the cases is compared
// against it.
constexpr const char* kAppOrigin = "orvane://localhost";

// Owns one JavaScriptCore context that plays the document. Copying is deleted because two copies
// would each unref the same context in their destructors.
class Page {
  public:
    // The origin goes in through JSON encoding, so quotes or backslashes in it cannot break the
    // setup script. `delivered` collects every pair a marker's __dispatch receives.
    explicit Page(const std::string& origin) : context_(jsc_context_new()) {
        run("var window = globalThis; window.location = { origin: " + nlohmann::json(origin).dump() +
            " }; var delivered = [];");
    }
    ~Page() { g_object_unref(context_); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Returns the result as text, or "threw " plus the message when evaluation raised, so a case
    // can compare either outcome as a string. The exception is cleared so the next run does not
    // see it.
    std::string run(const std::string& script) {
        JSCValue* value = jsc_context_evaluate(context_, script.c_str(), static_cast<gssize>(script.size()));
        if (JSCException* e = jsc_context_get_exception(context_)) {
            std::string message = jsc_exception_get_message(e);
            jsc_context_clear_exception(context_);
            g_object_unref(value);
            return "threw " + message;
        }
        // g_autofree releases the converted text at the end of the scope; a null conversion gives
        // an empty string.
        g_autofree char* text = jsc_value_to_string(value);
        g_object_unref(value);
        return text ? text : "";
    }

  private:
    JSCContext* context_;
};

// As the bridge defines the marker object: frozen, not writable, not configurable.
const std::string kBridgeLikeGlobal =
    std::string("Object.defineProperty(window, '") + kGlobal +
    "', { value: Object.freeze({ __dispatch: (e, p) => delivered.push([e, p]) }), enumerable: true });";
// As a page of another origin could define it to catch what the host sends.
const std::string kPageMadeGlobal =
    std::string("window['") + kGlobal + "'] = { __dispatch: (e, p) => delivered.push([e, p]) };";

TEST(EventScript, DeliversOnlyToTheBridgeInADocumentOfTheAppOrigin) {
    struct Case {
        const char* what;
        const char* origin;
        std::string global;
        const char* delivered;
    };
    const Case cases[] = {
        {"the app's document", kAppOrigin, kBridgeLikeGlobal, R"([["session-changed",{"token":"t"}]])"},
        {"a page of the API origin with a look-alike marker", "http://localhost:4200", kBridgeLikeGlobal,
         "[]"},
        {"a page of the API origin with its own marker", "http://localhost:4200", kPageMadeGlobal, "[]"},
        {"an opaque origin", "null", kBridgeLikeGlobal, "[]"},
        {"an origin that only starts like the app's", "orvane://localhost.evil", kBridgeLikeGlobal, "[]"},
        {"a marker the page made in the app's origin (no bridge there)", kAppOrigin, kPageMadeGlobal, "[]"},
        {"no marker at all", kAppOrigin, "", "[]"},
    };
    for (const auto& c : cases) {
        Page page(c.origin);
        page.run(c.global);
        // The event script evaluates to undefined in every case, so it never hands the page a
        // value back.
        EXPECT_EQ(page.run(webshell::gtk::event_script(kGlobal, kAppOrigin, R"("session-changed")",
                                                       R"({"token":"t"})")),
                  "undefined")
            << c.what;
        EXPECT_EQ(page.run("JSON.stringify(delivered)"), c.delivered) << c.what;
    }
}

TEST(BridgeScript, DefinesTheMarkerOnlyInTheAppOrigin) {
    // The arguments are the marker name, the app origin, the message handler name that must match
    // window.webkit.messageHandlers, and a token.
    const std::string script = webshell::gtk::bridge_script(kGlobal, kAppOrigin, "webshell", "token-123");
    // Gives the bridge script a message handler to post through; every post resolves to undefined.
    const std::string channel =
        "window.webkit = { messageHandlers: { webshell: { postMessage: () => Promise.resolve(undefined) } } "
        "};";
    // In the app origin the marker becomes an object; in any other origin it stays undefined.
    for (const auto& [origin, defined] :
         {std::pair{kAppOrigin, "object"}, std::pair{"http://localhost:4200", "undefined"}}) {
        Page page(origin);
        page.run(channel);
        page.run(script);
        EXPECT_EQ(page.run(std::string("typeof window['") + kGlobal + "']"), defined) << origin;
    }
}

TEST(BridgeScript, HandsThePageItsStartFactsReadOnly) {
    const std::string channel =
        "window.webkit = { messageHandlers: { webshell: { postMessage: () => Promise.resolve(undefined) } } "
        "};";
    Page page(kAppOrigin);
    page.run(channel);
    // The fifth argument is JSON text of start facts; "@TOKEN@" comes back unchanged, so the facts
    // are not run through any token substitution.
    page.run(webshell::gtk::bridge_script(kGlobal, kAppOrigin, "webshell", "token-123",
                                          R"({"sharedSession":true,"note":"@TOKEN@"})"));
    const std::string facts = std::string("window['") + kGlobal + "'].startFacts";
    EXPECT_EQ(page.run("JSON.stringify(" + facts + ")"), R"({"sharedSession":true,"note":"@TOKEN@"})");
    // In strict mode a write to a frozen object throws a TypeError, so "refused" proves the facts
    // are read-only rather than the write being silently dropped.
    EXPECT_EQ(page.run("'use strict'; try { " + facts +
                       ".sharedSession = false; 'changed' } catch (e) { 'refused' }"),
              "refused");
    // Without facts the page finds an empty object, not a missing one.
    Page bare(kAppOrigin);
    bare.run(channel);
    // The same call without the facts argument.
    bare.run(webshell::gtk::bridge_script(kGlobal, kAppOrigin, "webshell", "token-123"));
    EXPECT_EQ(bare.run("JSON.stringify(window['" + std::string(kGlobal) + "'].startFacts)"), "{}");
}

TEST(BridgeScript, IsInjectedOnlyIntoAddressesOfTheAppOrigin) {
    // Each pair is an origin and the URL pattern the script is limited to; with the port dropped,
    // any port on that host matches.
    const std::pair<const char*, const char*> cases[] = {
        {"orvane://localhost", "orvane://localhost/*"},
        {"http://localhost:5114", "http://localhost/*"},  // WebKit's patterns carry no port
    };
    for (const auto& [origin, pattern] : cases)
        EXPECT_EQ(webshell::gtk::bridge_script_pattern(origin), pattern);
}

}  // namespace
