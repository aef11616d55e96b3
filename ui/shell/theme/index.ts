export { PRODUCT_PALETTES, hslTriplet, mixColor, productColorTokens, type ProductKey } from './palette';
export { PRODUCT_THEME_STYLE_ID, applyProductTheme, productStyleSheet } from './productTheme';
export { ThemeProvider, useTheme, type ThemeState } from './ThemeProvider';
export { ThemeSwitch } from './ThemeSwitch';
export { THEME_STORAGE_KEY, type ResolvedTheme, type ThemePreference } from './themePreference';
