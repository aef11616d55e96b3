// Media apps: the publisher's apps and sites, their access keys, the app-market install, the embed
// wizard and each app's origin allow-list for the headless SDK.
import { Button, Chip, Input } from '@heroui/react';
import { X } from 'lucide-react';
import { useCallback, useState } from 'react';
import { listOf } from '../api/normalize';
import type { MonetizationApi } from '../api/monetizationApi';
import type { InstallPlatform, MediaApp } from '../api/types';
import type { ConsolePageProps } from '../pageContract';
import {
  DataTable,
  IdCell,
  PageWriteStatus,
  PanelPage,
  StatusChip,
  type TableColumn,
  reportValidation,
  usePageWrite,
  type PageWrite,
} from '../shared';
import { AccessBox } from './AccessBox';
import { CreateRow } from './CreateRow';
import { NamedId } from './NamedId';
import { selectedOrgId } from '../../app/api/consoleApiFetch';
import { getValidTokens } from '../../auth/tokenStore';
import { EmbedWizard } from './EmbedWizard';
import {
  addOrigin,
  EMPTY_WIZARD,
  sameOrigins,
  SAMPLE_SHOP_ORIGIN,
  snippetSource,
  type WizardState,
} from './embedModel';
import { FilterRow } from './FilterRow';
import { INVENTORY_STATUS_LABELS, canCreateInventory, textOf } from './inventoryModel';
import { inventoryWrite } from './inventoryWrite';
import {
  APP_CHOICES,
  INSTALL_FAILED,
  NO_APP_FILTER,
  appBody,
  appErrors,
  appStatusColor,
  filterApps,
  installPlatformLabel,
  installTarget,
  keyPreview,
  type AppFilter,
} from './mediaAppsModel';
import { rememberOpened } from '../../shell/palette/recentObjects';

const SHOP_PLACEHOLDER = 'xxx.myshopify.com';

function KeyCopy({ appKey, length, missing }: { appKey: unknown; length: number; missing: string }) {
  const preview = keyPreview(appKey, length);
  if (preview === null) return <span className="text-xs text-default-500">{missing}</span>;
  return <IdCell id={textOf(appKey).trim()} shown={preview} label="接入密钥" />;
}

const APP_COLUMNS: readonly TableColumn<MediaApp>[] = [
  { title: '应用', cell: (app) => <NamedId name={app.name} id={app.id} label="应用 ID" /> },
  { title: '类型', cell: (app) => <StatusChip status={app.platform} /> },
  { title: '接入密钥', cell: (app) => <KeyCopy appKey={app.appKey} length={10} missing="—" /> },
  { title: '广告位', data: true, className: 'tabular-nums', cell: (app) => String(app.adSpaceCount ?? 0) },
  {
    title: '状态',
    cell: (app) => (
      <StatusChip status={app.status} labels={INVENTORY_STATUS_LABELS} tone={appStatusColor(app.status)} />
    ),
  },
];

/** What the user typed into one allow-list card and has not saved yet. */
interface AllowListDraft {
  /** The edited list; absent while it is the saved one. */
  list?: string[];
  typed: string;
  invalid: string;
}

const NO_DRAFT: AllowListDraft = { typed: '', invalid: '' };

function AllowListCard({
  app,
  draft,
  onDraft,
  api,
  write,
  reload,
}: {
  app: MediaApp;
  draft: AllowListDraft;
  onDraft: (change: (previous: AllowListDraft) => AllowListDraft) => void;
  api: MonetizationApi;
  write: PageWrite;
  reload: () => void;
}) {
  const saved = Array.isArray(app.allowedOrigins)
    ? app.allowedOrigins.filter((o) => typeof o === 'string')
    : [];
  const list = draft.list ?? saved;
  const [saving, setSaving] = useState(false);

  const add = () =>
    onDraft((previous) => {
      const next = addOrigin(previous.list ?? saved, previous.typed);
      return next.error === ''
        ? { ...previous, list: next.list, typed: '', invalid: '' }
        : { ...previous, invalid: next.error };
    });
  const save = () => {
    setSaving(true);
    const sent = list;
    const id = textOf(app.id);
    if (id) rememberOpened({ kind: 'app', id, label: textOf(app.name) || id, path: '/media-apps' });
    void inventoryWrite(
      write,
      { statusText: '正在保存白名单', doneText: '白名单已保存', fallback: '保存失败', keepStatus: true },
      () => api.updateMediaApp(textOf(app.id), { allowedOrigins: sent }),
      () => {
        // The server now holds this list; what was typed since stays.
        onDraft((previous) => (previous.list === sent ? { ...previous, list: undefined } : previous));
        reload();
      },
    ).finally(() => setSaving(false));
  };

  return (
    <div className="flex flex-col gap-2 rounded-xl border border-divider p-3" data-allow-list={app.id}>
      <div className="flex items-center justify-between gap-2">
        <span className="truncate font-medium" translate="no">
          {textOf(app.name) || '--'}
        </span>
        <StatusChip status={app.platform} />
      </div>
      <div className="flex items-center gap-2 text-xs text-default-600">
        <span>接入密钥</span>
        <KeyCopy appKey={app.appKey} length={12} missing="安装/创建后生成" />
      </div>
      <Input
        name="origin"
        label="来源白名单"
        labelPlacement="outside"
        description="仅 headless SDK 浏览器直调需要;回车添加"
        placeholder={SAMPLE_SHOP_ORIGIN}
        value={draft.typed}
        onValueChange={(value) => onDraft((previous) => ({ ...previous, typed: value, invalid: '' }))}
        onKeyDown={(event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            add();
          }
        }}
        onBlur={add}
        isInvalid={draft.invalid !== ''}
        errorMessage={draft.invalid}
      />
      <div className="flex flex-wrap gap-1">
        {list.map((origin) => (
          <Chip
            key={origin}
            size="sm"
            variant="flat"
            className="font-mono"
            translate="no"
            data-origin={origin}
            endContent={
              <button
                type="button"
                aria-label={`移除 ${origin}`}
                onClick={() =>
                  onDraft((previous) => ({
                    ...previous,
                    list: (previous.list ?? saved).filter((item) => item !== origin),
                  }))
                }
              >
                <X size={12} aria-hidden />
              </button>
            }
          >
            {origin}
          </Chip>
        ))}
      </div>
      {!sameOrigins(list, saved) ? (
        <div>
          <Button size="sm" color="primary" onPress={save} isLoading={saving} isDisabled={write.busy}>
            保存白名单
          </Button>
        </div>
      ) : null}
    </div>
  );
}

/**
 * What the page keeps across reloads of its panel: the write state and everything the user typed
 * (the create row, the filters, the shop, the wizard and every allow-list card), so that a save and
 * the reload after it never throw away unsaved input elsewhere on the page.
 */
function usePageState() {
  const write = usePageWrite();
  const [name, setName] = useState('');
  const [packageName, setPackageName] = useState('');
  const [filter, setFilter] = useState<AppFilter>(NO_APP_FILTER);
  const [shop, setShop] = useState('');
  const [wizard, setWizard] = useState<WizardState>(EMPTY_WIZARD);
  const [drafts, setDrafts] = useState<Readonly<Record<string, AllowListDraft>>>({});
  const draftOf = (appId: string) => drafts[appId] ?? NO_DRAFT;
  const changeDraft = (appId: string) => (change: (previous: AllowListDraft) => AllowListDraft) =>
    setDrafts((previous) => ({ ...previous, [appId]: change(previous[appId] ?? NO_DRAFT) }));
  return {
    write,
    name,
    setName,
    packageName,
    setPackageName,
    filter,
    setFilter,
    shop,
    setShop,
    wizard,
    setWizard,
    draftOf,
    changeDraft,
  };
}

function MediaAppsView({
  apps,
  api,
  apiBase,
  canCreate,
  reload,
  state,
}: {
  apps: MediaApp[];
  api: MonetizationApi;
  apiBase: string;
  canCreate: boolean;
  reload: () => void;
  state: ReturnType<typeof usePageState>;
}) {
  const { write, name, setName, packageName, setPackageName, filter, setFilter, shop, setShop } = state;
  const shown = filterApps(apps, filter);

  const saveApp = () => {
    const form = { name, packageName };
    if (!reportValidation(appErrors(form), write.setError, '应用信息不完整')) return;
    void inventoryWrite(
      write,
      { statusText: '正在保存应用', doneText: '应用已保存', fallback: '保存应用失败' },
      () => api.createMediaApp(appBody(form)),
      () => {
        setName('');
        setPackageName('');
        reload();
      },
    );
  };

  const install = (platform: InstallPlatform) => {
    write.setError('');
    api.getPlatformInstallUrl(platform, shop.trim()).then(
      (answer) => {
        const target = installTarget(answer);
        if (!target.ok) {
          write.setError(target.error);
          return;
        }
        // The store's page belongs in the user's browser: a new window without an opener, which the
        // desktop shell hands to the system.
        window.open(target.url, '_blank', 'noopener,noreferrer');
      },
      (error: unknown) =>
        write.setError(error instanceof Error && error.message ? error.message : INSTALL_FAILED),
    );
  };

  return (
    <div className="flex flex-col gap-3">
      <CreateRow
        canCreate={canCreate}
        fields={[
          { name: 'appName', label: '新应用名称', value: name, onChange: setName },
          {
            name: 'packageName',
            label: 'Android 包名',
            placeholder: 'com.company.app',
            value: packageName,
            onChange: setPackageName,
          },
        ]}
        saveLabel="保存应用"
        onSave={saveApp}
        busy={write.busy}
        hiddenNote="当前账号没有应用创建权限，创建入口已隐藏。"
        testId="create-app"
      />
      <FilterRow
        nameLabel="应用名称"
        choices={APP_CHOICES}
        filter={filter}
        onChange={setFilter}
        testId="app-filters"
      />
      <DataTable
        label="应用管理"
        columns={APP_COLUMNS}
        rows={shown}
        rowKey={(app, index) => textOf(app.id) || String(index)}
        rowData={(app) => ({ 'data-app': textOf(app.id) })}
        empty="暂无应用"
        minWidth="min-w-[720px]"
      />
      <div className="flex flex-col gap-2 rounded-xl border border-divider p-3">
        <div className="text-sm font-semibold">进驻应用市场</div>
        <div className="text-xs text-default-500">
          在 Shopify/Shoplazza 一键安装广告 App;安装后主题编辑器可拖入广告位块。
        </div>
        <div className="flex flex-wrap items-end gap-2">
          <Input
            name="shop"
            label="店铺域名"
            labelPlacement="outside"
            placeholder={SHOP_PLACEHOLDER}
            className="max-w-xs"
            value={shop}
            onValueChange={setShop}
          />
          {(['shopify', 'shoplazza'] as const).map((platform) => (
            <Button
              key={platform}
              data-install={platform}
              color={platform === 'shopify' ? 'primary' : 'default'}
              variant={platform === 'shopify' ? 'solid' : 'flat'}
              isDisabled={shop.trim() === ''}
              onPress={() => install(platform)}
            >
              {installPlatformLabel(platform)}
            </Button>
          ))}
        </div>
      </div>
      <div className="flex flex-col gap-2 rounded-xl border border-divider p-3">
        <div className="text-sm font-semibold">接入向导</div>
        <EmbedWizard
          app={apps[0]}
          source={snippetSource(apiBase, apps[0]?.enterpriseId, selectedOrgId(getValidTokens()))}
          state={state.wizard}
          onChange={state.setWizard}
          onInstall={() => setShop((previous) => previous || SHOP_PLACEHOLDER)}
        />
      </div>
      {apps.length > 0 ? (
        <section className="flex flex-col gap-2">
          <h3 className="text-sm font-semibold">来源白名单(headless SDK)</h3>
          <div className="grid grid-cols-1 gap-2 md:grid-cols-2">
            {apps.slice(0, 4).map((app, index) => (
              <AllowListCard
                key={textOf(app.id) || index}
                app={app}
                draft={state.draftOf(textOf(app.id) || String(index))}
                onDraft={state.changeDraft(textOf(app.id) || String(index))}
                api={api}
                write={write}
                reload={reload}
              />
            ))}
          </div>
        </section>
      ) : null}
    </div>
  );
}

export default function MediaAppsPage({ view, api, apiBase, scopes }: ConsolePageProps) {
  const canCreate = canCreateInventory(scopes);
  const state = usePageState();
  const load = useCallback(async () => listOf<MediaApp>(await api.listMediaApps({ limit: 50 })), [api]);
  return (
    <PanelPage
      page="应用管理"
      view={view}
      focus="adUnits"
      title="媒体应用"
      summary="管理移动端、网页与小程序媒体资产，跟踪接入版本与广告位状态。"
      mark="media-apps"
      prelude={
        <AccessBox
          title="应用接入"
          line="新增应用后再配置广告位与 SDK 事件。"
          canCreate={canCreate}
          createLabel="新增应用"
          readOnlyNote="当前账号仅可查看媒体应用。"
        />
      }
      load={load}
      render={(apps, reload) => (
        <MediaAppsView
          apps={apps}
          api={api}
          apiBase={apiBase}
          canCreate={canCreate}
          reload={reload}
          state={state}
        />
      )}
    >
      <PageWriteStatus write={state.write} />
    </PanelPage>
  );
}
