// The company field: plain while the device history is empty, else a combo box that lists every history
// company (no filtering), accepts any typed value, and removes an entry with its "×".
import { X } from 'lucide-react';
import { useId, useState } from 'react';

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
  const [open, setOpen] = useState(false);
  const listId = useId();
  const combo = companies.length > 0;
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
          aria-expanded={combo ? open : undefined}
          aria-controls={combo ? listId : undefined}
          onFocus={() => setOpen(combo)}
          onBlur={() => window.setTimeout(() => setOpen(false), 150)}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            onEnter();
          }}
        />
        {open && combo ? (
          <ul
            id={listId}
            role="listbox"
            className="orvane-auth-login-popover absolute left-0 right-0 top-full z-20 mt-1 max-h-60 overflow-auto py-1"
          >
            {companies.map((c) => (
              <li key={c} role="option" aria-selected={c === value.trim()} className="flex items-center">
                <button
                  type="button"
                  className="flex-1 truncate px-3 py-2 text-left text-sm hover:bg-white/10"
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => {
                    onChange(c);
                    setOpen(false);
                  }}
                >
                  {c}
                </button>
                <button
                  type="button"
                  aria-label={`删除 ${c} 的登录历史`}
                  className="mr-1 rounded p-1 text-white/50 hover:bg-white/10 hover:text-white"
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => onRemove(c)}
                >
                  <X size={14} />
                </button>
              </li>
            ))}
          </ul>
        ) : null}
      </div>
    </label>
  );
}
