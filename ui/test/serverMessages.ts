// The refusal messages the stand-in platform server can send, read from its sources: every argument of
// `bad_request(…)`, `not_found(…)`, `conflict(…)` and `ApiError(status, …)`, and every message a helper
// returns for such a call. A message built from parts is a list of its literal texts and the expressions
// between them (`key + " is required"` → [{ expr: 'key' }, ' is required']).
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

export type MessagePart = string | { readonly expr: string };

export interface ServerMessage {
  readonly file: string;
  readonly line: number;
  readonly parts: readonly MessagePart[];
}

const CALL =
  /\b(?:bad_request|not_found|conflict)\(|\bApiError\(\s*\d{3}\s*,|\bsend_error\(\s*res\s*,\s*\d{3}\s*,/g;

/** The text of a call's argument, from just after its opening parenthesis to its closing one. */
function argumentAt(source: string, start: number): string {
  let depth = 1;
  for (let i = start; i < source.length; i++) {
    const c = source[i];
    if (c === '"') {
      for (i++; i < source.length && source[i] !== '"'; i++) if (source[i] === '\\') i++;
    } else if (c === "'") {
      for (i++; i < source.length && source[i] !== "'"; i++) if (source[i] === '\\') i++;
    } else if (c === '(') depth++;
    else if (c === ')' && --depth === 0) return source.slice(start, i);
  }
  throw new Error(`unbalanced call at ${start}`);
}

const ESCAPES: Readonly<Record<string, string>> = { n: '\n', t: '\t', '"': '"', '\\': '\\', "'": "'" };

/** Splits `a + "b" + f(c, d)` at its top-level `+` into literal texts and expressions. */
export function messageParts(argument: string): MessagePart[] {
  const parts: MessagePart[] = [];
  let expr = '';
  let depth = 0;
  const flush = () => {
    const e = expr.trim();
    if (e) parts.push({ expr: e });
    expr = '';
  };
  for (let i = 0; i < argument.length; i++) {
    const c = argument[i]!;
    if (c === '"' && depth === 0 && !expr.trim()) {
      let text = '';
      for (i++; i < argument.length && argument[i] !== '"'; i++) {
        if (argument[i] === '\\') text += ESCAPES[argument[++i]!] ?? argument[i];
        else text += argument[i];
      }
      // Adjacent literals and `std::string("…")` read as one text.
      const last = parts.at(-1);
      if (typeof last === 'string') parts[parts.length - 1] = last + text;
      else parts.push(text);
    } else if (c === '"') {
      expr += c;
      for (i++; i < argument.length && argument[i] !== '"'; i++) expr += argument[i];
      expr += '"';
    } else if (c === '+' && depth === 0) flush();
    else {
      if (c === '(') depth++;
      if (c === ')') depth--;
      expr += c;
    }
  }
  flush();
  return parts.map((p) => {
    if (typeof p === 'string') return p;
    const literal = /^std::string\("((?:[^"\\]|\\.)*)"\)$/.exec(p.expr);
    return literal ? literal[1]!.replace(/\\(.)/g, (_, e: string) => ESCAPES[e] ?? e) : p;
  });
}

// The declaration of ApiError, and the test hooks (they answer loopback callers only, never the console).
const SKIPPED = new Set(['errors.h', 'routes_sandbox.cpp', 'faults.cpp']);

/** The server's source files that answer the console, by name. */
export function serverSources(dir: string): ReadonlyMap<string, string> {
  const sources = new Map<string, string>();
  for (const file of readdirSync(dir).sort())
    if (/\.(cpp|h)$/.test(file) && !SKIPPED.has(file))
      sources.set(file, readFileSync(join(dir, file), 'utf8'));
  return sources;
}

/** Every refusal message of the server's sources, with where it is written. */
export function serverMessages(sources: ReadonlyMap<string, string>): ServerMessage[] {
  const found: ServerMessage[] = [];
  for (const [file, source] of sources) {
    const lineOf = (index: number) => source.slice(0, index).split('\n').length;
    for (const match of source.matchAll(CALL)) {
      const start = match.index + match[0].length;
      found.push({ file, line: lineOf(match.index), parts: messageParts(argumentAt(source, start)) });
    }
    // A helper that returns the refusal for its caller to throw (`webhook_url_refusal`).
    for (const helper of source.matchAll(/\n[^\n]*\b\w+_refusal\([^)]*\)\s*\{/g)) {
      const body = argumentAt(
        source.replace(/\{/g, '(').replace(/\}/g, ')'),
        helper.index + helper[0].length,
      );
      for (const ret of body.matchAll(/\breturn\s+([^;]+);/g))
        for (const text of ret[1]!.matchAll(/"((?:[^"\\]|\\.)*)"/g))
          found.push({ file, line: lineOf(helper.index + 1), parts: [text[1]!.replace(/\\(.)/g, '$1')] });
    }
  }
  return found;
}

/** All string literals of the sources caught by the first group of `pattern` (or by every group). */
export function literalsOf(sources: ReadonlyMap<string, string>, pattern: RegExp): string[] {
  const out = new Set<string>();
  for (const source of sources.values())
    for (const match of source.matchAll(pattern))
      for (const group of match.slice(1)) if (group !== undefined) out.add(group);
  return [...out].sort();
}
