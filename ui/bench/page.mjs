// The page-sized DOM both translator benchmarks use: 2,000 text nodes of a console page (dictionary
// labels, counts, amounts, ids, Chinese literals, scope ids, mixed sentences) with titles and
// aria-labels on controls. Deterministic, so runs and machines compare.
export const TEXT_NODES = 2000;

export function buildPage(document, keys) {
  const root = document.createElement('div');
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  const pick = () => keys[next() % keys.length];
  const kinds = [
    () => pick(),
    () => `${next() % 5000} rows`,
    () => `${(next() % 100000) / 100}`,
    () => '收益排序',
    () => `${pick()} · ${pick()}`,
    () => 'Review warnings from the decision rail before settlement close.',
    () => `cmp_${next() % 900}`,
    () => 'monetization:revenue:read',
  ];
  let made = 0;
  while (made < TEXT_NODES) {
    const row = document.createElement('div');
    for (let i = 0; i < 10 && made < TEXT_NODES; i += 1, made += 1) {
      const cell = document.createElement(i % 5 === 0 ? 'button' : 'span');
      cell.textContent = kinds[next() % kinds.length]();
      if (i % 5 === 0) cell.setAttribute('title', pick());
      if (i % 7 === 0) cell.setAttribute('aria-label', pick());
      row.append(cell);
    }
    root.append(row);
  }
  document.body.append(root);
  return root;
}

export function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
}

/** Runs the full-pass / no-op-pass measurement; `subtree`, `core`, `entries` are the UI modules. */
export function measure(document, { subtree, core, entries }, runs, plainRuns = 3) {
  const keys = entries.map(([k]) => k);
  const buildStart = performance.now();
  new core.Translator(entries);
  const buildMs = performance.now() - buildStart;
  const full = [];
  const noop = [];
  let changed = 0;
  for (let run = 0; run < runs + 3; run += 1) {
    const page = buildPage(document, keys);
    // A fresh translator per run: its result cache starts cold, as on the first page of a session.
    const translator = new core.Translator(entries);
    const translate = (text, language) => translator.translate(text, language);
    const t0 = performance.now();
    changed = subtree.translateSubtree(page, 'zh-CN', { translate });
    const t1 = performance.now();
    const again = subtree.translateSubtree(page, 'zh-CN', { translate });
    const t2 = performance.now();
    if (again !== 0) throw new Error(`second pass changed ${again} texts`);
    if (run >= 3) {
      full.push(t1 - t0);
      noop.push(t2 - t1);
    }
    page.remove();
  }
  const plain = [];
  for (let run = 0; run < plainRuns; run += 1) {
    const page = buildPage(document, keys);
    const t0 = performance.now();
    subtree.translateSubtree(page, 'zh-CN', {
      translate: (text, language) => core.translateTextPlain(text, language, entries),
    });
    plain.push(performance.now() - t0);
    page.remove();
  }
  return {
    runs,
    changed,
    buildMs,
    fullMedian: quantile(full, 0.5),
    fullP90: quantile(full, 0.9),
    noopMedian: quantile(noop, 0.5),
    noopP90: quantile(noop, 0.9),
    plainMedian: quantile(plain, 0.5),
  };
}

export function report(where, r) {
  return [
    `translator bench (${where}): ${TEXT_NODES} text nodes, zh-CN, ${r.runs} runs, ${r.changed} texts rewritten per full pass`,
    `  dictionary sort + index (once per page load): ${r.buildMs.toFixed(2)} ms`,
    `  first full pass: median ${r.fullMedian.toFixed(2)} ms, p90 ${r.fullP90.toFixed(2)} ms`,
    `  no-op pass:      median ${r.noopMedian.toFixed(2)} ms, p90 ${r.noopP90.toFixed(2)} ms`,
    `  plain sequential algorithm, full pass (reference): median ${r.plainMedian.toFixed(2)} ms` +
      ` (${(r.plainMedian / r.fullMedian).toFixed(1)}x the indexed pass)`,
  ].join('\n');
}
