// The company field: plain while the device history is empty, else a combo box that lists every history
// company (no filtering), accepts any typed value, and removes an entry with its "×". By keyboard the
// arrows walk the list, Enter takes the highlighted company, Delete removes it and Escape closes.
import { X } from 'lucide-react';
import { useId, useState } from 'react';
import { companyListKey, type CompanyListState } from './companyListModel';

export interface CompanyFieldProps {
  label: string;
  placeholder: string;
  value: string;
  companies: readonly string[];
  onChange: (value: string) => void;
  onRemove: (company: string) => void;
  /** Enter moves on to the next field. */
  onEnter: () => void;
}

export function CompanyField({
  label,
  placeholder,
  value,
  companies,
  onChange,
  onRemove,
  onEnter,
}: CompanyFieldProps) {
  const [list, setList] = useState<CompanyListState>({ open: false, active: -1 });
  const listId = useId();
  const optionId = (index: number) => `${listId}-option-${index}`;
  const combo = companies.length > 0;
  const open = list.open && combo;
  const active = open && list.active < companies.length ? list.active : -1;
  // Updates that change nothing keep the same state object, so they do not re-render the field: a
  // re-render in the middle of a scripted clear of the input would put the old value back.
  const show = (next: CompanyListState) =>
    setList((now) => (now.open === next.open && now.active === next.active ? now : next));
  const close = () => show({ open: false, active: -1 });
  return (
    <label className="flex flex-col gap-1.5 text-sm">
      <span className="text-white/80">{label}</span>
      <div className="relative">
        <input
          className="orvane-auth-input"
          name="company"
          autoComplete="organization"
          placeholder={placeholder}
          value={value}
          role={combo ? 'combobox' : undefined}
          aria-autocomplete={combo ? 'none' : undefined}
          aria-expanded={combo ? open : undefined}
          aria-controls={combo ? listId : undefined}
          aria-activedescendant={active >= 0 ? optionId(active) : undefined}
          onFocus={() => show({ open: combo, active: -1 })}
          onBlur={() => window.setTimeout(close, 150)}
          onChange={(event) => {
            onChange(event.target.value);
            if (combo && !open) show({ open: true, active: -1 });
          }}
          onKeyDown={(event) => {
            const outcome = companyListKey(event.key, { open, active }, companies, value);
            if (!outcome.handled) return;
            event.preventDefault();
            show(outcome.state);
            const { effect } = outcome;
            if (effect.kind === 'pick') onChange(effect.company);
            else if (effect.kind === 'remove') onRemove(effect.company);
            else if (effect.kind === 'next') onEnter();
          }}
        />
        {open ? (
          // The "×" buttons stand in their own column beside the list: an option may not hold a control.
          <div className="orvane-auth-login-popover absolute left-0 right-0 top-full z-20 mt-1 flex max-h-60 overflow-auto py-1">
            <ul id={listId} role="listbox" aria-label={label} className="min-w-0 flex-1">
              {companies.map((c, index) => (
                <li
                  key={c}
                  id={optionId(index)}
                  role="option"
                  aria-selected={active >= 0 ? index === active : c === value.trim()}
                  className={`flex h-9 cursor-pointer items-center truncate px-3 text-left text-sm hover:bg-white/10 ${
                    index === active ? 'bg-white/15 outline outline-2 -outline-offset-2 outline-white/70' : ''
                  }`}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => {
                    onChange(c);
                    close();
                  }}
                >
                  {c}
                </li>
              ))}
            </ul>
            <div className="flex flex-col">
              {companies.map((c) => (
                <span key={c} className="flex h-9 items-center">
                  <button
                    type="button"
                    tabIndex={-1}
                    aria-label={`删除 ${c} 的登录历史`}
                    className="mr-1 rounded p-1 text-white/60 hover:bg-white/10 hover:text-white"
                    onMouseDown={(event) => event.preventDefault()}
                    onClick={() => onRemove(c)}
                  >
                    <X size={14} aria-hidden />
                  </button>
                </span>
              ))}
            </div>
          </div>
        ) : null}
      </div>
    </label>
  );
}
