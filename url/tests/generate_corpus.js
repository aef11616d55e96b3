// Writes corpus/generated.jsonl: URL-ish inputs built from tricky pieces with a fixed seed, so the
// file only changes when this script does. usage: node generate_corpus.js > corpus/generated.jsonl
'use strict';

let seed = 20261212;
function random() {
  // xorshift32: small, deterministic, good enough to spread the pieces
  seed ^= seed << 13;
  seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5;
  seed >>>= 0;
  return seed / 0x100000000;
}
const pick = (list) => list[Math.floor(random() * list.length)];

const schemes = ['orvane-monetization', 'ORVANE-Monetization', 'http', 'https', 'file', 'ws', 'ftp',
  'foo', 'x', 'sc', 'a.b+c-d', 'mailto', ''];
const separators = ['://', ':', ':/', ':///', ':\\\\', ':/\\', '://\t', ':////'];
const userinfos = ['', '', '', 'u@', 'u:p@', ':@', '@', 'a@b@', 'u%40:p%3A@', 'ü:ß@', 'a b:c d@'];
const hosts = ['sso', 'SSO', 's%73o', 'x', 'example.com', 'EXAMPLE.com.', 'a..b', '1.2.3.4', '0x7f.1',
  '1.2.3', '4294967296', '256.1', '[::1]', '[1::2:3]', '[::ffff:1.2.3.4]', '[1::2::3]', 'ü.com',
  'xn--tda.com', 'xn--zz', '☃', 'a b', 'a%20b', 'a^b', 'a|b', '%', '', 'faß.de', 'ab--c', '09.a',
  'a.0x', 'localhost', 'LocalHost', 'C|', 'c:', '-a-'];
const ports = ['', '', '', ':', ':80', ':443', ':0', ':65535', ':65536', ':08080', ':x', ':1:2'];
const segments = ['result', 'Result', 'result/', '.', '..', '%2e', '%2E%2e', 'a b', 'ü', '^', '`',
  '{}', '|', '\\', '%', '%zz', 'C:', 'c|', '', 'a\tb', '"<>'];
const queries = ['', '?', '?code=abc&state=xyz', '?ticket=0123456789abcdef0123456789abcdef01234567',
  '?ticket=short&ticket=0123456789ABCDEF0123456789abcdef01234567', '?ticket=0123456789abcdef0123456789abcdef0123456',
  '?ticket=%30123456789abcdef0123456789abcdef01234567', '?ticket=0123456789abcdef0123456789abcdef0123456g',
  "?a'b", '?a b"<>', '?a=%zz&b=%E4%BD%A0', '?a=%C3%28', '?+=+&&=', '?x=ü&y=%FF', '??', '?#', '?a=1#b'];
const fragments = ['', '', '#', '#f', '#a b`<>', '#ü', '#?x'];
const noise = [' ', '\t', '\n', '\r', '\u0000', '\u001F', '\u007F', '\u00A0', 'ü', '你', '\uD83D\uDE00',
  '%', '#', '?', '/', '\\', ':', '@', '[', ']', '.', '+', '=', '&', "'", '"', '<', '>', '^', '|', '`'];

function assembled() {
  const path = Array.from({ length: Math.floor(random() * 4) }, () => pick(segments)).join('/');
  return pick(schemes) + pick(separators) + pick(userinfos) + pick(hosts) + pick(ports) +
    (path === '' && random() < 0.5 ? '' : '/' + path) + pick(queries) + pick(fragments);
}

function mutated(input) {
  const chars = [...input];
  const edits = 1 + Math.floor(random() * 3);
  for (let i = 0; i < edits; i += 1) {
    const at = Math.floor(random() * (chars.length + 1));
    const kind = random();
    if (kind < 0.5) chars.splice(at, 0, pick(noise));
    else if (kind < 0.8) chars.splice(at, 1);
    else chars.splice(at, 1, pick(noise));
  }
  return chars.join('');
}

// Code-point ranges for internationalised host names: Latin, Greek, Cyrillic, Devanagari, kana,
// CJK, Hangul, zero-width and joiner characters, full-width forms, emoji, combining marks, Roman
// numerals and variation selectors. Right-to-left scripts are left out: Node does not apply the
// bidi rule of UTS 46 (CheckBidi), so they are covered by hand-written cases instead.
const idnRanges = [[0x61, 0x7a], [0xc0, 0x24f], [0x370, 0x3ff], [0x400, 0x4ff], [0x900, 0x97f],
  [0x3040, 0x30ff], [0x4e00, 0x4fff], [0xac00, 0xad00], [0x200b, 0x200d], [0xff01, 0xff5e],
  [0x1f600, 0x1f64f], [0x300, 0x36f], [0x2160, 0x217f], [0xfe00, 0xfe0f], [0x2d, 0x2e]];

function idnHost() {
  let label = '';
  const length = 1 + Math.floor(random() * 6);
  for (let i = 0; i < length; i += 1) {
    const [lo, hi] = pick(idnRanges);
    label += String.fromCodePoint(lo + Math.floor(random() * (hi - lo + 1)));
  }
  return random() < 0.3 ? `${label}.${label}` : label;
}

const seen = new Set();
const out = [];
function add(input) {
  if (seen.has(input)) return;
  seen.add(input);
  out.push(JSON.stringify(input));
}
while (out.length < 4000) {
  let input = assembled();
  if (random() < 0.4) input = mutated(input);
  add(input);
}
while (out.length < 5000) add(`${pick(['http', 'https', 'ws', 'file'])}://${idnHost()}${pick(['.com', '', '.', '.xn--'])}/`);
process.stdout.write(out.join('\n') + '\n');
