// The filter row above an inventory table: a name field and one select per choice of the model's table.
import { Input } from '@heroui/react';
import { useUiLanguage } from '../../app/blocks';
import { wordView } from '../shared';
import { ChoiceField } from '../supply/FormControls';
import type { FilterChoice } from './inventoryModel';

const COLUMNS: Readonly<Record<number, string>> = { 2: 'md:grid-cols-3', 3: 'md:grid-cols-4' };

export function FilterRow<K extends string, F extends { name: string } & Record<K, string>>({
  nameLabel,
  choices,
  filter,
  onChange,
  testId,
}: {
  nameLabel: string;
  choices: readonly FilterChoice<K>[];
  filter: F;
  onChange: (change: (previous: F) => F) => void;
  testId: string;
}) {
  const language = useUiLanguage();
  const set = (key: K | 'name') => (value: string) => onChange((previous) => ({ ...previous, [key]: value }));
  return (
    <div className={`grid grid-cols-1 gap-2 ${COLUMNS[choices.length] ?? ''}`} data-testid={testId}>
      <Input
        name="filterName"
        label={nameLabel}
        labelPlacement="outside"
        placeholder=" "
        value={filter.name}
        onValueChange={set('name')}
      />
      {choices.map((choice) => (
        <ChoiceField
          key={choice.key}
          label={choice.label}
          name={choice.name}
          value={filter[choice.key]}
          options={choice.words.map((word) => ({
            value: word,
            label: wordView(word, language, choice.labels).text,
          }))}
          placeholder="全部"
          onChange={set(choice.key)}
        />
      ))}
    </div>
  );
}
