#pragma once
// The script injected at document start into the top frame of every web view. It defines the global
// marker object only on a page of the app's origin; the host checks the origin again on every call.
// Every message carries the bridge token, which lives only in this closure: frames of other origins
// can reach the message channel, but what they send without the token is refused.
#include <string>
#include <string_view>

namespace webshell::gtk {

inline std::string bridge_script(std::string_view global, std::string_view origin, std::string_view handler,
                                 std::string_view token) {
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
    return js;
}

}  // namespace webshell::gtk
