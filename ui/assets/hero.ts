import { heroui } from '@heroui/theme';

// The kit's own colours are only a fallback; the product palette overrides them at boot.
export default heroui();
