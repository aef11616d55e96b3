// A page's downloads (the CSV exports) are saved in the user's download directory under the suggested
// name, never over an earlier file.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';

import { useStage, waitFor } from '../lib/harness.js';

describe('downloads', () => {
  let downloads;
  const suite = useStage({
    beforeProgram: () => {
      // The XDG download directory of this session, with a space in its name as users have it.
      downloads = path.join(suite.stage.dirs.home, 'Saved exports');
      fs.writeFileSync(path.join(suite.stage.dirs.config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Saved exports"\n');
    },
  });

  // Makes the page download `content` as `name` the way the console's exports do (downloadText): a blob or
  // a data URL on a link with the download attribute, clicked from script, the blob revoked at once.
  const download = (name, content, kind = 'blob') => suite.driver.executeScript(`
    const [name, content, kind] = arguments;
    const link = document.createElement('a');
    link.download = name;
    link.href = kind === 'blob'
      ? URL.createObjectURL(new Blob([content], { type: 'text/csv;charset=utf-8' }))
      : 'data:text/plain;charset=utf-8,' + encodeURIComponent(content);
    document.body.appendChild(link);
    try {
      link.click();
    } finally {
      link.remove();
      if (kind === 'blob') URL.revokeObjectURL(link.href);
    }`, name, content, kind);

  const saved = (name) => path.join(downloads, name);
  const hasContent = (name, content) => () => fs.existsSync(saved(name)) && fs.readFileSync(saved(name), 'utf8') === content;

  it('saves a blob download under its suggested name, then " (1)" beside it, and stays on the app', async () => {
    const first = 'date,revenue\n2026-01-01,12.500000\n';
    await download('收入报表.csv', first);
    await waitFor(hasContent('收入报表.csv', first), { what: 'the first export on disk' });

    const second = 'date,revenue\n2026-01-02,13.000000\n';
    await download('收入报表.csv', second);
    await waitFor(hasContent('收入报表 (1).csv', second), { what: 'the second export beside the first' });
    assert.equal(fs.readFileSync(saved('收入报表.csv'), 'utf8'), first, 'the first file is untouched');
    assert.equal(await suite.driver.executeScript('return location.origin + location.pathname'), 'orvane://localhost/index.html');
    assert.equal(await suite.driver.executeScript('return !!window.__ORVANE_HOST__'), true);
  });

  it('saves a data URL download and keeps a hostile name inside the download directory', async () => {
    const text = 'audit line\n';
    await download('../../escape.txt', text, 'data');
    await waitFor(hasContent('escape.txt', text), { what: 'the data download on disk' });
    assert.equal(fs.existsSync(path.join(suite.stage.dirs.home, '..', 'escape.txt')), false);
    assert.deepEqual(fs.readdirSync(downloads).sort(), ['escape.txt', '收入报表 (1).csv', '收入报表.csv'].sort());
  });

  it('saves hostile names as what they are: no hidden files, no reversed text, a long name keeps its extension', async () => {
    // WebKit already puts "_" in place of bidirectional and invisible characters and drops leading dots
    // before the shell sees a name (the shell's own rules are its unit tests); those names are checked for
    // what must not be left in them, the rest by the exact name.
    const cases = [
      // Shown with the override as "invoice_2026csv.exe", a program passing for a spreadsheet.
      ['invoice_2026\u202Eexe.csv', null],
      ['\u2066report\u200B\u2069.csv', null],
      ['.profile', null],
      ['..bash_logout', null],
      ['x'.repeat(300) + '.csv', 'x'.repeat(196) + '.csv'],
    ];
    for (const [suggested, expected] of cases) {
      const before = new Set(fs.readdirSync(downloads));
      const text = `content of ${JSON.stringify(suggested)}\n`;
      await download(suggested, text, 'data');
      const added = () => fs.readdirSync(downloads).filter((n) => !before.has(n) && fs.readFileSync(saved(n), 'utf8') === text);
      await waitFor(() => added().length > 0, { what: `the download of ${JSON.stringify(suggested)}` });
      if (expected) assert.deepEqual(added(), [expected], `${JSON.stringify(suggested)} was saved as ${JSON.stringify(added())}`);
    }
    const names = fs.readdirSync(downloads);
    assert.equal(names.filter((n) => /[\u200B-\u200F\u202A-\u202E\u2066-\u2069]/.test(n)).length, 0, names.join(', '));
    assert.equal(names.filter((n) => n.startsWith('.')).length, 0, names.join(', '));
    assert.equal(fs.existsSync(path.join(suite.stage.dirs.home, '.profile')), false);
  });
});
