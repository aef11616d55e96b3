import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../assets/styles.css';
import { applyProductTheme } from '../../shell/theme/productTheme';
import { createI18n } from '../i18n/i18n';
import { AppRoot } from './AppRoot';
import { AppRoutes } from './AppRoutes';

applyProductTheme('monetization');

const { instance, ready } = createI18n();
const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <AppRoot i18n={instance} ready={ready}>
        <AppRoutes />
      </AppRoot>
    </StrictMode>,
  );
}
