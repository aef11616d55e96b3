// The embed wizard for one media app: three ways to show ads on a site, the snippet to paste for two
// of them and the app-market install for the third.
import { Button, Chip, Input, Snippet } from '@heroui/react';
import type { MediaApp } from '../api/types';
import {
  EMBED_MODES,
  adEmbedSnippet,
  headlessSnippet,
  previewStyle,
  wizardTheme,
  type EmbedMode,
  type WizardFields,
  type WizardState,
} from './embedModel';
import { textOf } from './inventoryModel';

function SnippetLines({ lines }: { lines: readonly string[] }) {
  return (
    <Snippet
      symbol=""
      size="sm"
      variant="bordered"
      codeString={lines.join('\n')}
      translate="no"
      data-testid="embed-snippet"
      classNames={{ base: 'w-full items-start', pre: 'whitespace-pre-wrap break-all font-mono text-xs' }}
    >
      {lines.map((line, index) => (
        <span key={index}>{line}</span>
      ))}
    </Snippet>
  );
}

export function EmbedWizard({
  app,
  source,
  state,
  onChange,
  onInstall,
}: {
  app: MediaApp | undefined;
  /** The API server and organisation the snippet is for (see snippetSource). */
  source: { hostRoot: string; enterpriseId: string | undefined };
  state: WizardState;
  onChange: (change: (previous: WizardState) => WizardState) => void;
  onInstall: () => void;
}) {
  const { mode, placementId, background, radius } = state;
  const set = (key: keyof WizardFields) => (value: string) =>
    onChange((previous) => ({ ...previous, [key]: value }));
  const setMode = (next: EmbedMode) => onChange((previous) => ({ ...previous, mode: next }));
  const setPlacementId = set('placementId');
  const setBackground = set('background');
  const setRadius = set('radius');
  const chosen = EMBED_MODES.find((row) => row.mode === mode) ?? EMBED_MODES[0];
  const theme = wizardTheme({ placementId, background, radius });
  const appKey = textOf(app?.appKey).trim();
  const input = { ...source, placementId, appKey, theme };
  return (
    <div className="grid grid-cols-1 gap-3 md:grid-cols-[200px_1fr]">
      <div className="flex flex-col gap-2" role="group" aria-label="接入向导">
        {EMBED_MODES.map((row) => (
          <button
            key={row.mode}
            type="button"
            data-mode={row.mode}
            aria-pressed={row.mode === mode}
            onClick={() => setMode(row.mode)}
            className={`rounded-lg border px-3 py-2 text-left ${
              row.mode === mode ? 'border-primary bg-primary-50' : 'border-divider bg-content1'
            }`}
          >
            <div className="text-sm font-medium">{row.label}</div>
            <div className="text-xs text-default-500">{row.fits}</div>
          </button>
        ))}
      </div>
      <div className="flex min-w-0 flex-col gap-3">
        <div className="text-xs text-default-600">{chosen?.note}</div>
        {mode === 'ad-embed' ? (
          <>
            <div className="grid grid-cols-1 gap-2 md:grid-cols-3">
              <Input
                name="placementId"
                label="广告位 ID"
                labelPlacement="outside"
                placeholder="留空则占位符"
                value={placementId}
                onValueChange={setPlacementId}
              />
              <Input
                name="themeBg"
                label="容器底色"
                labelPlacement="outside"
                placeholder="#0b1220"
                value={background}
                onValueChange={setBackground}
              />
              <Input
                name="themeRadius"
                label="圆角"
                labelPlacement="outside"
                placeholder="12px"
                value={radius}
                onValueChange={setRadius}
              />
            </div>
            <div className="flex flex-col gap-1 rounded-lg border border-divider p-2">
              <span className="text-xs text-default-500">容器预览(创意本体仍 iframe 隔离)</span>
              <div
                data-testid="embed-preview"
                className="flex h-16 items-center justify-center text-xs text-default-500"
                style={previewStyle(theme)}
              >
                广告创意区
              </div>
            </div>
            <SnippetLines lines={adEmbedSnippet(input)} />
          </>
        ) : null}
        {mode === 'headless' ? (
          <>
            {appKey === '' ? (
              <Chip color="warning" variant="flat" size="sm">
                headless 需该媒体应用的接入密钥;先在下方创建/选择应用
              </Chip>
            ) : null}
            <SnippetLines lines={headlessSnippet(input)} />
          </>
        ) : null}
        {mode === 'platform-app' ? (
          <div>
            <Button color="primary" size="sm" onPress={onInstall}>
              去安装平台 App
            </Button>
          </div>
        ) : null}
      </div>
    </div>
  );
}
