import { lazy, Suspense } from 'react';
import { BrowserRouter, Navigate, Route, Routes } from 'react-router';

const FoundationHome = lazy(() => import('./FoundationHome'));
// Development only: the condition is constant in a production build, so the preview and its
// imports are left out of the shipped bundle.
const BlocksPreview = import.meta.env.DEV ? lazy(() => import('../dev/BlocksPreview')) : null;

export function AppRoutes() {
  return (
    <BrowserRouter>
      <Suspense fallback={null}>
        <Routes>
          <Route path="/" element={<FoundationHome />} />
          {BlocksPreview ? <Route path="/dev/blocks" element={<BlocksPreview />} /> : null}
          <Route path="*" element={<Navigate to="/" replace />} />
        </Routes>
      </Suspense>
    </BrowserRouter>
  );
}
