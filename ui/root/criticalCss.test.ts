import { describe, expect, it } from 'vitest';
import { criticalCss } from './criticalCss';

const MARKUP =
  '<div class="login-bg p-6"><form><input class="orvane-auth-input" placeholder="x"/>' +
  '<button class="btn hover:text-white">登录</button></form></div>';
const THEMES = [{ class: 'light' }, { class: 'dark' }];

const SHEET = `@layer properties;
@layer theme, base, utilities;
@property --tw-shadow { syntax: "*"; inherits: false }
@keyframes spin { to { transform: rotate(360deg) } }
@layer theme { :root, :host { --color-a: red } }
@layer base { *, ::before { box-sizing: border-box } body { margin: 0 } table { border-collapse: collapse } }
@layer utilities {
  .p-6 { padding: 1.5rem }
  .p-8 { padding: 2rem }
  .hover\\:text-white:hover { color: white }
  .orvane-auth-input::placeholder { color: gray }
  .dark .btn { color: black }
  .sepia .btn { color: brown }
  .login-bg > form, .page-table > tr { display: flex }
  @media (width >= 40rem) { .md\\:p-8 { padding: 2rem } .p-6 { padding: 2rem } }
  @supports (color: lab(0 0 0)) { .table-row { color: lab(0 0 0) } }
}
.orvane-auth-input:focus-visible:not(:disabled) { outline: 1px solid }`;

describe('criticalCss', () => {
  const kept = criticalCss(SHEET, MARKUP, THEMES);

  it.each([
    ['layer order and custom properties', '@layer theme, base, utilities;'],
    ['@property', '@property --tw-shadow'],
    ['@keyframes', '@keyframes spin'],
    ['root variables', '--color-a: red'],
    ['universal and element rules that match', 'box-sizing: border-box'],
    ['a class of the markup', 'padding: 1.5rem'],
    ['a state of a class of the markup', '.hover\\:text-white:hover'],
    ['a part of a class of the markup', '.orvane-auth-input::placeholder'],
    ['a rule of the dark theme only', '.dark .btn'],
    ['the matching half of a selector list', '.login-bg > form {'],
    ['a media block with a matching rule', '.p-6 { padding: 2rem }'],
    ['a state inside :not()', ':focus-visible:not(:disabled)'],
  ])('keeps %s', (_what, text) => {
    expect(kept).toContain(text);
  });

  it.each([
    ['a class not in the markup', '.p-8'],
    ['an element not in the markup', 'table'],
    ['a theme it is never shown under', '.sepia'],
    ['the other half of a selector list', '.page-table'],
    ['a rule in a media block that keeps another', '.md\\:p-8'],
    ['a block left empty', '@supports'],
  ])('drops %s', (_what, text) => {
    expect(kept).not.toContain(text);
  });

  it('drops the theme-only rule when the markup is not shown in that theme', () => {
    expect(criticalCss(SHEET, MARKUP, [{ class: 'light' }])).not.toContain('.dark .btn');
  });
});
