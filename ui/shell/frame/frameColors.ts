// The frame's built-in colours, for the widgets that do not read the product tokens (the notification
// bell and centre).
import type { ResolvedTheme } from '../theme/themePreference';

export interface FrameColors {
  rail: string;
  panel: string;
  main: string;
  topBar: string;
  border: string;
  heading: string;
  body: string;
  muted: string;
  railIcon: string;
  railIconHover: string;
  railHover: string;
  panelItemHover: string;
  panelItemHoverText: string;
  hairline: string;
  popover: string;
}

export const FRAME_COLORS: Readonly<Record<ResolvedTheme, FrameColors>> = {
  light: {
    rail: '#FFFFFF',
    panel: '#FAFBFD',
    main: '#F4F6FA',
    topBar: '#FFFFFF',
    border: '#E5E8EB',
    heading: '#333347',
    body: '#6B6B80',
    muted: '#8E8EA0',
    railIcon: '#8E8EA0',
    railIconHover: '#6B6B80',
    railHover: '#F0F3F8',
    panelItemHover: 'rgba(255,255,255,0.8)',
    panelItemHoverText: '#333347',
    hairline: 'rgba(15,18,30,0.06)',
    popover: 'linear-gradient(180deg, rgba(255,255,255,0.98), rgba(250,250,252,0.97))',
  },
  dark: {
    rail: '#15151D',
    panel: '#17171F',
    main: '#0E0E14',
    topBar: '#15151D',
    border: '#2A2A38',
    heading: '#E8E8F2',
    body: '#B8B8C8',
    muted: '#7A7A8C',
    railIcon: '#7A7A8C',
    railIconHover: '#B8B8C8',
    railHover: '#23232F',
    panelItemHover: 'rgba(255,255,255,0.06)',
    panelItemHoverText: '#E8E8F2',
    hairline: 'rgba(255,255,255,0.07)',
    popover: 'linear-gradient(180deg, rgba(28,28,38,0.98), rgba(22,22,30,0.97))',
  },
};
