// What the kit's dialogs decide: which field a problem belongs to, and one submission at a time.

/** A problem with a form: under its field when it names one, in the dialog's error box otherwise. */
export interface FieldProblem<K extends string = string> {
  field?: K;
  message: string;
}

/** The first problem of each field; problems naming no field are left out. */
export function problemsByField<K extends string>(
  problems: readonly FieldProblem<K>[],
): Partial<Record<K, string>> {
  const byField: Partial<Record<K, string>> = {};
  for (const problem of problems) {
    if (problem.field !== undefined && byField[problem.field] === undefined)
      byField[problem.field] = problem.message;
  }
  return byField;
}

/** Problems that name no field, for the error box. */
export function generalProblems(problems: readonly FieldProblem[]): string[] {
  return problems.filter((problem) => problem.field === undefined).map((problem) => problem.message);
}

/** The form field a server refusal is about, by the field's own key or the name the server uses for it. */
export function fieldOfRefusal<K extends string>(
  refusalField: string | undefined,
  fields: readonly { key: K; serverName?: string }[],
): K | undefined {
  if (refusalField === undefined) return undefined;
  return fields.find((field) => (field.serverName ?? field.key) === refusalField)?.key;
}

/**
 * One submission at a time: `enter` answers false while one is under way (a double click or an
 * Enter key pressed twice sends nothing more), `leave` frees it when the submission settles.
 */
export interface SubmitGate {
  enter(): boolean;
  leave(): void;
  readonly busy: boolean;
}

export function submitGate(): SubmitGate {
  let running = false;
  return {
    enter() {
      if (running) return false;
      running = true;
      return true;
    },
    leave() {
      running = false;
    },
    get busy() {
      return running;
    },
  };
}

/** Runs `submit` through the gate; resolves false without running it while another one runs. */
export async function submitOnce(gate: SubmitGate, submit: () => unknown): Promise<boolean> {
  if (!gate.enter()) return false;
  try {
    await submit();
    return true;
  } finally {
    gate.leave();
  }
}
