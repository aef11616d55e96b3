// Differential test of our URL parser against Node's URL and URLSearchParams.
// usage: node url_differential.js <url_dump binary> <known_differences.json> <corpus.jsonl>...
// known_differences.json maps an input to the reason Node's answer is not the standard's; those
// inputs must still differ, so that a stale entry is noticed.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');

const [dump, knownFile, ...corpora] = process.argv.slice(2);
if (!dump || !knownFile || corpora.length === 0) {
  console.error('usage: node url_differential.js <url_dump> <known_differences.json> <corpus.jsonl>...');
  process.exit(2);
}
const known = JSON.parse(fs.readFileSync(knownFile, 'utf8'));

// Two later changes to the standard that this Node predates, applied to its answer:
// "^" joined the path percent-encode set, and an opaque path keeps a space just before "?" or "#"
// encoded as "%20". (Node has no setter for an opaque path, so that one is rebuilt from the parts.)
function withLaterRules(u) {
  const opaque = !u.pathname.startsWith('/') && u.href.startsWith(u.protocol + u.pathname);
  if (!opaque && u.pathname.includes('^')) u.pathname = u.pathname.replaceAll('^', '%5E');
  let { href, pathname } = u;
  if (opaque && pathname.endsWith(' ') && href.length > u.protocol.length + pathname.length) {
    const encoded = pathname.slice(0, -1) + '%20';
    href = u.protocol + encoded + href.slice(u.protocol.length + pathname.length);
    pathname = encoded;
  }
  return { href, pathname };
}

function nodeParse(input) {
  let u;
  try {
    u = new URL(input);
  } catch {
    return { input, failure: true };
  }
  const { href, pathname } = withLaterRules(u);
  return {
    input,
    href,
    protocol: u.protocol,
    username: u.username,
    password: u.password,
    hostname: u.hostname,
    port: u.port,
    pathname,
    search: u.search,
    hash: u.hash,
    params: [...u.searchParams],
  };
}

const inputs = [];
for (const file of corpora) {
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line !== '') inputs.push(JSON.parse(line));
  }
}

const run = spawnSync(dump, corpora, { encoding: 'utf8', maxBuffer: 1 << 28 });
if (run.status !== 0) {
  console.error(`url_dump failed with status ${run.status}: ${run.stderr}`);
  process.exit(1);
}
const ours = run.stdout.split('\n').filter((l) => l !== '').map((l) => JSON.parse(l));
if (ours.length !== inputs.length) {
  console.error(`url_dump printed ${ours.length} results for ${inputs.length} inputs`);
  process.exit(1);
}

let mismatches = 0;
let knownSeen = 0;
let parsed = 0;
inputs.forEach((input, i) => {
  const expected = nodeParse(input);
  if (!expected.failure) parsed += 1;
  const a = JSON.stringify(ours[i]);
  const b = JSON.stringify(expected);
  const isKnown = Object.hasOwn(known, input);
  if (isKnown) knownSeen += 1;
  if ((a !== b) !== isKnown) {
    mismatches += 1;
    if (mismatches <= 50) {
      const what = isKnown ? `listed as a known difference (${known[input]}) but agrees` : 'differs';
      console.log(`input ${JSON.stringify(input)} ${what}\n  ours: ${a}\n  node: ${b}`);
    }
  }
});
const unused = Object.keys(known).length - knownSeen;
console.log(`${inputs.length} inputs (${parsed} valid URLs for Node, ${knownSeen} known differences), ` +
  `${mismatches} mismatches, ${unused} known differences not in the corpus`);
process.exit(mismatches === 0 && unused === 0 ? 0 : 1);
