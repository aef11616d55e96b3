// Chinese is the default language: its texts must render as glyphs, not as rows of missing-glyph boxes.
// Every character is drawn with the font the sign-in form uses; real glyphs differ from one another and
// from the box drawn for a code point that no font has.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';

import { useStage } from '../lib/harness.js';
import { programs, waitForLoginScreen } from '../lib/auth-helpers.js';

const PLACEHOLDER = '请输入公司名称';
// U+0378 is unassigned: every font draws its missing-glyph box for it.
const MISSING = '\u0378';

describe('Chinese text on the sign-in screen', () => {
  const suite = useStage({ program: { program: programs.real } });
  before(async () => {
    await waitForLoginScreen(suite.driver);
  });

  it('shows the company placeholder in the default language', async () => {
    const placeholder = await suite.driver.executeScript(
      'return document.querySelector("input[name=company]").getAttribute("placeholder")');
    assert.equal(placeholder, PLACEHOLDER);
  });

  it('draws each character of the placeholder as its own glyph, none of them the missing-glyph box', async () => {
    const drawn = await suite.driver.executeScript(`
      const [text, missing] = arguments;
      const family = getComputedStyle(document.querySelector('input[name=company]')).fontFamily;
      const picture = (ch) => {
        const canvas = document.createElement('canvas');
        canvas.width = 48;
        canvas.height = 48;
        const ctx = canvas.getContext('2d');
        ctx.font = '32px ' + family;
        ctx.textBaseline = 'top';
        ctx.fillStyle = '#000';
        ctx.fillText(ch, 4, 4);
        return canvas.toDataURL();
      };
      const ctx = document.createElement('canvas').getContext('2d');
      ctx.font = '32px ' + family;
      return {
        family,
        glyphs: [...text].map(picture),
        box: picture(missing),
        blank: picture(' '),
        width: ctx.measureText(text).width,
        boxesWidth: ctx.measureText(missing.repeat([...text].length)).width,
      };`, PLACEHOLDER, MISSING);
    assert.equal(new Set(drawn.glyphs).size, drawn.glyphs.length,
      `characters of "${PLACEHOLDER}" drawn alike with ${drawn.family}: no font has their glyphs`);
    for (const [i, glyph] of drawn.glyphs.entries()) {
      assert.notEqual(glyph, drawn.box, `"${[...PLACEHOLDER][i]}" is drawn as the missing-glyph box`);
      assert.notEqual(glyph, drawn.blank, `"${[...PLACEHOLDER][i]}" is drawn as nothing`);
    }
    assert.notEqual(drawn.width, drawn.boxesWidth, 'the placeholder is as wide as seven missing-glyph boxes');
  });
});
