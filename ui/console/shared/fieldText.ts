// Reading loosely typed answer fields and typed word lists, the same way on every page.
import { splitFieldList } from '../../app/blocks/formatters';

/** A text that has something in it, or undefined. */
export function nonBlank(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() !== '' ? value : undefined;
}

/** The non-blank texts of a list; anything that is not a list has none. */
export function nonBlankStrings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => nonBlank(item) !== undefined) : [];
}

/** Words split on white space and commas, each once, in first-seen order. */
export function wordList(text: string): string[] {
  return [...new Set(splitFieldList(text))];
}
