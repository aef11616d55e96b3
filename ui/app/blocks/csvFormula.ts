// A spreadsheet runs a cell that starts with "=", "+", "-", "@" (or a tab or carriage return) as a
// formula. Cells of exports hold names and addresses that other tenants typed, so such a text gets a
// leading apostrophe; numbers (negative ones too) stay as they are.

function readsAsNumber(text: string): boolean {
  const plain = text.replace(/,/g, '').trim();
  return plain !== '' && Number.isFinite(Number(plain));
}

export function neutralizeFormula(text: string): string {
  return /^[=+\-@\t\r]/.test(text) && !readsAsNumber(text) ? `'${text}` : text;
}

interface Field {
  start: number;
  end: number;
  value: string;
}

/** The fields of a CSV text by record (RFC 4180: quoted fields, "" inside them, CRLF or LF line ends). */
function csvFields(text: string): Field[][] {
  const records: Field[][] = [];
  let record: Field[] = [];
  let i = 0;
  for (;;) {
    const start = i;
    let value = '';
    if (text[i] === '"') {
      i++;
      while (i < text.length) {
        if (text[i] === '"' && text[i + 1] === '"') {
          value += '"';
          i += 2;
        } else if (text[i] === '"') {
          i++;
          break;
        } else {
          value += text[i++];
        }
      }
    }
    // Unquoted text (or whatever follows a closing quote) up to the field's end.
    while (
      i < text.length &&
      text[i] !== ',' &&
      text[i] !== '\n' &&
      !(text[i] === '\r' && text[i + 1] === '\n')
    )
      value += text[i++];
    record.push({ start, end: i, value });
    if (text[i] === ',') {
      i++;
      continue;
    }
    records.push(record);
    record = [];
    if (i >= text.length) break;
    i += text[i] === '\r' ? 2 : 1;
    if (i >= text.length) break;
  }
  return records;
}

/** The values of a CSV text by record. */
export function csvRecords(text: string): string[][] {
  return text === '' ? [] : csvFields(text).map((record) => record.map((field) => field.value));
}

function csvQuoted(text: string): string {
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/**
 * A CSV text from elsewhere (a server's export) with every formula cell neutralized; everything else,
 * quoting and line ends included, stays byte for byte.
 */
export function neutralizeCsv(text: string): string {
  if (text === '') return '';
  let out = '';
  let at = 0;
  for (const record of csvFields(text)) {
    for (const field of record) {
      const safe = neutralizeFormula(field.value);
      if (safe === field.value) continue;
      out += text.slice(at, field.start) + csvQuoted(safe);
      at = field.end;
    }
  }
  return out + text.slice(at);
}
