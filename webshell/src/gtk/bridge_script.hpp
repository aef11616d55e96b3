#pragma once
// The script injected at document start into the top frame of every web view. It defines the global
// marker object only on a page of the app's origin; the host checks the origin again on every call.
// Every message carries the bridge token, which lives only in this closure: frames of other origins
// can reach the message channel, but what they send without the token is refused.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace webshell::gtk {

// `facts_json` (a JSON object) becomes the frozen `startFacts` of the marker object.
inline std::string bridge_script(std::string_view global, std::string_view origin, std::string_view handler,
                                 std::string_view token, std::string_view facts_json = "{}") {
    std::string js = R"JS((() => {
  'use strict';
  const GLOBAL = '@GLOBAL@';
  if (window.location.origin !== '@ORIGIN@' || Object.prototype.hasOwnProperty.call(window, GLOBAL)) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers['@HANDLER@'];
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const toText = (e) => (e instanceof Error ? e.message : String(e));
  const TOKEN = '@TOKEN@';
  const call = (command, args) => {
    let message;
    try {
      message = TOKEN + '\n' + JSON.stringify(String(command)) + '\n' + JSON.stringify(args === undefined ? {} : args);
    } catch (e) {
      return Promise.reject(toText(e));
    }
    return post(message).then(
      (reply) => (reply === undefined ? undefined : JSON.parse(reply)),
      (e) => { throw toText(e); });
  };
  const listeners = new Map();
  let nextId = 1;
  const dispatch = (event, payload) => {
    for (const [id, entry] of Array.from(listeners)) {
      if (entry.event !== event) continue;
      try { entry.handler({ event, id, payload }); } catch (e) { console.error(e); }
    }
  };
  const host = {
    invoke: (command, args) => call(command, args),
    listen: (event, handler) => {
      if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
      return call('event.listen', { event: String(event) }).then(() => {
        const id = nextId++;
        listeners.set(id, { event: String(event), handler });
        return () => {
          if (listeners.delete(id)) call('event.unlisten', { event: String(event), id }).catch(() => {});
        };
      });
    },
    appVersion: () => call('app.version', {}),
    startFacts: Object.freeze(@FACTS@),
  };
  Object.defineProperty(host, '__dispatch', { value: dispatch });
  Object.defineProperty(window, GLOBAL, { value: Object.freeze(host), enumerable: true });
})();)JS";
    auto replace = [&js](std::string_view key, std::string_view value) {
        for (auto pos = js.find(key); pos != std::string::npos; pos = js.find(key, pos + value.size())) {
            js.replace(pos, key.size(), value);
        }
    };
    replace("@GLOBAL@", global);
    replace("@ORIGIN@", origin);
    replace("@HANDLER@", handler);
    replace("@TOKEN@", token);
    replace("@FACTS@", facts_json);  // last: nothing is looked for inside it
    return js;
}

// The script that hands one host event to the listeners of a page. The view's address is checked before
// it runs, but the document in the view can still be another one (a page of another origin while a load
// of the app is on its way): it delivers only inside a document of the app's origin, and only to the
// marker object the bridge defined there (a page cannot define it first, nor replace it).
inline std::string event_script(std::string_view global, std::string_view origin, std::string_view event_json,
                                std::string_view payload_json) {
    const std::string quoted_global = nlohmann::json(std::string(global)).dump();
    const std::string quoted_origin = nlohmann::json(std::string(origin)).dump();
    return "(() => { if (window.location.origin !== " + quoted_origin +
           ") return; const d = Object.getOwnPropertyDescriptor(window, " + quoted_global +
           "); const h = d && !d.configurable && !d.writable ? d.value : undefined; "
           "if (h && typeof h.__dispatch === 'function') h.__dispatch(" +
           std::string(event_json) + ", " + std::string(payload_json) + "); })();";
}

// The addresses the bridge script is injected into: the app's origin only, so that its token never sits in
// another origin's document. WebKit's patterns name no port; a development origin with one is narrowed to
// its host, and the script's own origin check covers the rest.
inline std::string bridge_script_pattern(std::string_view origin) {
    std::string pattern(origin);
    if (auto scheme_end = pattern.find("://"); scheme_end != std::string::npos) {
        if (auto port = pattern.find(':', scheme_end + 3); port != std::string::npos) pattern.resize(port);
    }
    return pattern + "/*";
}

}  // namespace webshell::gtk
