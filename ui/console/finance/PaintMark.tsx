// The benchmark mark now lives in the page kit; the finance and advertiser pages import it from here.
export { PaintMark } from '../shared/PaintMark';
