export function EmptyCard({ label }: { label: string }) {
  return (
    <div className="flex min-h-28 items-center justify-center rounded-xl border border-dashed border-divider bg-content2 px-4 text-sm text-default-500">
      {label}
    </div>
  );
}
