// Every refusal the platform server can send the console has a text in both languages: the messages are
// read from the stand-in server's sources, so a message added there without a text here fails this test.
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { literalsOf, serverMessages, serverSources, type ServerMessage } from '../../test/serverMessages';
import { refusalText } from './refusals';

const sources = serverSources(fileURLToPath(new URL('../../../platform_sandbox/src', import.meta.url)));

/** Request fields by the names the server reads them under (body members, query parameters). */
const fieldNames = literalsOf(
  sources,
  /\b[a-z]\.(?:str|text|money|word|boolean|integer|str_list)\(\s*"([\w.]+)"|query_(?:int|str)\(req, "(\w+)"|read_keys\([^;]*?, "(\w+)"|\b(?:date|opt)\("(\w+)"|_key = [^;]*?"(\w+)" : "(\w+)"|r\.list\([^;]*?"[^"]*",\s*"(\w+)"\)/g,
);

/** `KEY must be a, b or c`, as the server writes it for each closed set of words it reads. */
const wordMessages = [...literalsOf(sources, /\.word\(\s*("\w+"[^{]*\{[^}]*\})/g)].map((call) => {
  const key = /^"(\w+)"/.exec(call)![1];
  const words = [...call.matchAll(/"(\w+)"/g)].slice(1).map((m) => m[1]!);
  return `${key} must be ${words.slice(0, -1).join(', ')} or ${words.at(-1)}`;
});

const WITHDRAWAL_STATES = ['requested', 'pending_approval', 'approved', 'rejected', 'cancelled', 'paid'];
const CREATIVE_STATES = ['draft', 'pending', 'approved', 'rejected', 'changes_requested'];

/**
 * Values for the parts of a message the server fills in, by the expression that fills them: field
 * names, the states a record can be in, or a value the refusal shows as it came.
 */
const SAMPLES: Readonly<Record<string, readonly string[]>> = {
  key: fieldNames,
  'std::string(name)': fieldNames,
  'std::to_string(lo)': ['0', '1'],
  'std::to_string(hi)': ['1000'],
  'std::to_string(max_len)': ['256'],
  'std::to_string(max_items)': ['100'],
  list: ['open_api, open_api_admin'],
  status: [...new Set([...WITHDRAWAL_STATES, ...CREATIVE_STATES])],
  current: WITHDRAWAL_STATES,
  next: ['approved', 'rejected', 'cancelled'],
  'w["status"].get<std::string>()': WITHDRAWAL_STATES,
  'std::string(role_view_name(view))': ['platform', 'agent', 'merchant', 'advertiser'],
  what: literalsOf(sources, /require_visible\([^;]*?"([a-z ]+)"\)|, "([a-z ]+ template)"\)/g),
  'item.key().substr(0, 64)': ['colour'],
  'd.substr(0, 64)': ['weekday'],
  'm.substr(0, 64)': ['rate_bogus'],
  'in.metric': ['rate_fill'],
  c: ['pager'],
  channel: ['pager'],
  'unit.substr(0, 64)': ['adu_404'],
  'org->substr(0, 64)': ['org_9'],
  currency: ['EUR'],
  'currency.substr(0, 8)': ['EUR'],
  'format_money(MAX_MONEY_MICROS)': ['9223372036854.775807'],
  'channel.substr(0, 64)': ['beta'],
  'o.substr(0, 128)': ['ftp://example.com'],
  'account.substr(0, 64)': ['acct_404'],
  'n.substr(0, 64)': ['nowhere'],
  'network.substr(0, 64)': ['nowhere'],
  network: ['admob'],
  'vault.substr(0, 64)': ['vault_404'],
  // The sign-in refusals passed in by the callers.
  refusal: literalsOf(sources, /sign_in_with_ticket\([^;]*?"\w+_tickets",\s*"([^"]+)"/g),
  refused: literalsOf(sources, /\brefused = "([^"]+)"/g),
  // A body of the right JSON but the wrong shape, as the JSON library words it.
  'e.what()': ['[json.exception.type_error.302] type must be string, but is number'],
  // Found by the helper that returns it (`webhook_url_refusal`), listed on its own.
  '*refusal': [],
};

/** Each message the server can send from one place in its sources. */
function examples(message: ServerMessage): string[] {
  const named = message.parts.find((p) => typeof p !== 'string' && p.expr === 'listed');
  if (named) return wordMessages;
  let texts = [''];
  for (const part of message.parts) {
    if (typeof part === 'string') {
      texts = texts.map((t) => t + part);
      continue;
    }
    const values = SAMPLES[part.expr];
    if (!values) throw new Error(`${message.file}:${message.line}: give samples for ${part.expr} in SAMPLES`);
    texts = texts.flatMap((t) => values.map((v) => t + v));
  }
  return texts;
}

const messages = serverMessages(sources);
const HAN = /\p{Script=Han}/u;

describe("the server's refusals", () => {
  it('are found in its sources', () => {
    // The reader itself: a few messages of each kind it must find.
    const all = messages.flatMap(examples);
    expect(all).toEqual(
      expect.arrayContaining([
        'no such withdrawal',
        'submitterEmployeeId is required',
        'a withdrawal that is paid cannot become cancelled',
        'status must be draft, active or paused',
        'url must point at a public address',
        'the change conflicts with stored data',
      ]),
    );
    expect(fieldNames).toEqual(expect.arrayContaining(['amount', 'limit', 'startDate', 'campaign_id']));
  });

  it.each(messages.map((m) => [`${m.file}:${m.line}`, m] as const))(
    '%s has a text in both languages',
    (_where, message) => {
      for (const text of examples(message)) {
        const zh = refusalText(text, 'zh-CN');
        const en = refusalText(text, 'en-US');
        expect({ text, zh: zh.known, en: en.known }).toEqual({ text, zh: true, en: true });
        expect(zh.text, text).toMatch(HAN);
        expect(en.text, text).not.toMatch(HAN);
      }
    },
  );
});
