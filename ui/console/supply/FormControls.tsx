// Small form controls the supply and inventory pages share.

export interface ChoiceOption {
  value: string;
  label: string;
}

/** A labelled native select: keyboard and automation friendly, styled like the kit's fields. */
export function ChoiceField({
  label,
  name,
  value,
  options,
  onChange,
  isDisabled,
  placeholder,
  dataOptions,
}: {
  label: string;
  name: string;
  value: string;
  options: readonly ChoiceOption[];
  onChange: (value: string) => void;
  isDisabled?: boolean;
  /** Shown as the first, empty choice (a filter's "all"). */
  placeholder?: string;
  /** Option labels are server data (ids, account names) and stay untranslated. */
  dataOptions?: boolean;
}) {
  return (
    <label className="flex min-w-0 flex-col gap-1 text-xs text-default-600">
      <span>{label}</span>
      <select
        name={name}
        value={value}
        disabled={isDisabled}
        onChange={(event) => onChange(event.target.value)}
        className="h-10 rounded-medium border-2 border-default-200 bg-default-100 px-2 text-sm text-foreground outline-none focus:border-primary disabled:opacity-50"
      >
        {placeholder !== undefined ? <option value="">{placeholder}</option> : null}
        {options.map((option) => (
          // Only the data options are kept as sent: the placeholder ("all") is interface text.
          <option key={option.value} value={option.value} translate={dataOptions ? 'no' : undefined}>
            {option.label}
          </option>
        ))}
      </select>
    </label>
  );
}
