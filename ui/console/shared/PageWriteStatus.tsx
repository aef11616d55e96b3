/** The status line and error box under a page's controls; each shows only when non-empty. */
export function PageWriteStatus({ status, error }: { status: string; error: string }) {
  return (
    <>
      {status ? (
        <p role="status" className="text-xs text-default-500">
          {status}
        </p>
      ) : null}
      {error ? (
        <div
          role="alert"
          className="rounded-lg border border-danger-200 bg-danger-50 px-3 py-2 text-sm text-danger-700"
        >
          {error}
        </div>
      ) : null}
    </>
  );
}
