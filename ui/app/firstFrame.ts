// The entry document's first frame: the sign-in screen as static markup, painted while the scripts load.
// React renders the same screen underneath; the frame goes the moment React has put anything but a
// waiting screen into the root, so the user sees one picture from the first paint on.
//
// The frame shows only where it is sure to be the screen that follows: in the desktop host, whose start
// facts say no sign-in is shared, on the window's first document at its start page, with no token record, no
// remembered company (the form would show it) and the language it was rendered in.
import { STORAGE_KEYS } from './storage';

/** Marks a screen shown while the app is still deciding (spinners, the access check): the frame stays over it. */
export const FIRST_FRAME_WAIT = 'data-first-frame-wait';
export const FIRST_FRAME_TEMPLATE_ID = 'orvane-first-frame';
export const FIRST_FRAME_ID = 'orvane-first-frame-shown';

/** The entry document's whole style sheet, loaded without holding up the first paint (see below). */
export const DEFERRED_STYLE_ID = 'orvane-style';

/** Spread on a waiting screen's outer element. */
export const waitingScreen = { [FIRST_FRAME_WAIT]: '' } as const;

/**
 * The classic script that follows the frame's <template> in the entry document (it runs while the body is
 * parsed, before the first paint). `language` is the language the frame was rendered in.
 */
export function firstFrameScript(language: string, bridgeGlobal = '__ORVANE_HOST__'): string {
  const q = (value: string) => JSON.stringify(value);
  return `(function () {
  var shown = false;
  try {
    var first = sessionStorage.getItem(${q(STORAGE_KEYS.documentSeen)}) === null;
    sessionStorage.setItem(${q(STORAGE_KEYS.documentSeen)}, '1');
    var host = window[${q(bridgeGlobal)}];
    var facts = host && host.startFacts;
    var path = location.pathname;
    if (!first || !facts || facts.sharedSession !== false || (path !== '/' && path !== '/index.html')) return;
    if (sessionStorage.getItem(${q(STORAGE_KEYS.tokens)}) !== null) return;
    if (localStorage.getItem(${q(STORAGE_KEYS.loginHistory)}) !== null) return;
    var language = localStorage.getItem(${q(STORAGE_KEYS.language)});
    if (language !== null && language !== ${q(language)}) return;
    var template = document.getElementById(${q(FIRST_FRAME_TEMPLATE_ID)});
    var root = document.getElementById('root');
    if (!template || !root) return;
    var frame = document.createElement('div');
    frame.id = ${q(FIRST_FRAME_ID)};
    frame.setAttribute('inert', '');
    frame.setAttribute('aria-hidden', 'true');
    frame.style.cssText = 'position:fixed;inset:0;z-index:2147483646';
    frame.appendChild(template.content.cloneNode(true));
    // A picture, not a form: nothing in it answers to the live screen's names.
    var named = frame.querySelectorAll('[id],[name],[data-testid],[for]');
    for (var i = 0; i < named.length; i++) {
      named[i].removeAttribute('id');
      named[i].removeAttribute('name');
      named[i].removeAttribute('data-testid');
      named[i].removeAttribute('for');
    }
    document.body.appendChild(frame);
    var settle = function () {
      for (var child = root.firstElementChild; child; child = child.nextElementSibling) {
        if (!child.hasAttribute(${q(FIRST_FRAME_WAIT)})) {
          observer.disconnect();
          frame.remove();
          return;
        }
      }
    };
    var observer = new MutationObserver(settle);
    observer.observe(root, { childList: true });
    settle();
    shown = true;
  } catch (e) {
    var half = document.getElementById(${q(FIRST_FRAME_ID)});
    if (half) half.remove();
  } finally {
    // No frame: the whole sheet is needed for the first paint after all, so it holds it up as usual.
    var sheet = shown ? null : document.getElementById(${q(DEFERRED_STYLE_ID)});
    if (sheet) sheet.media = 'all';
  }
})();`;
}

/**
 * The built entry document carries inline the rules its first frame needs and loads the whole sheet as a
 * print sheet, so that the frame's paint does not wait for it (where no frame is shown, the frame's script
 * turns the sheet on at once, and it holds up the first paint as usual). Resolves once the whole sheet
 * applies: React draws nothing before, so no screen is ever shown half-styled. At once where the sheet is
 * not deferred; a sheet that fails to load is applied all the same (as a blocking one was).
 */
export function applyDeferredStyle(doc: Document = document): Promise<void> {
  const link = doc.getElementById(DEFERRED_STYLE_ID);
  if (!(link instanceof HTMLLinkElement) || link.media === 'all') return Promise.resolve();
  return new Promise((resolve) => {
    const apply = () => {
      link.media = 'all';
      resolve();
    };
    if (link.sheet) apply();
    else {
      link.addEventListener('load', apply, { once: true });
      link.addEventListener('error', apply, { once: true });
    }
  });
}

/**
 * The classic script that starts the entry module. Where the frame shows, the module waits until the frame
 * is on screen: compiling and running it before then would hold up the first paint, and the frame is all
 * the user can see until React draws anyway. Without a frame it starts at once.
 */
export function entryLoaderScript(entrySrc: string): string {
  return `(function () {
  var script = document.createElement('script');
  script.type = 'module';
  script.crossOrigin = '';
  script.src = ${JSON.stringify(entrySrc)};
  var start = function () { document.body.appendChild(script); };
  if (document.getElementById(${JSON.stringify(FIRST_FRAME_ID)})) {
    requestAnimationFrame(function () { setTimeout(start, 0); });
  } else {
    start();
  }
})();`;
}
