// Stands in for a console page that is not built yet; it shows no data.
import { useTranslation } from 'react-i18next';

export default function NotBuiltPage({ label }: { label: string }) {
  const { i18n } = useTranslation();
  const zh = i18n.language !== 'en-US';
  return (
    <div
      className="flex min-h-[240px] flex-col items-center justify-center gap-2 p-8 text-center"
      data-testid="page-not-built"
    >
      <p className="text-base font-medium text-foreground">{label}</p>
      <p className="text-sm text-default-500">
        {zh ? '此页面尚未建成，暂无内容。' : 'This page is not built yet.'}
      </p>
    </div>
  );
}
