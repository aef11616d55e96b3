export { PageWriteStatus } from './PageWriteStatus';
export {
  SAVED_STATUS,
  reportValidation,
  runPageAction,
  usePageWrite,
  type PageWrite,
  type PageWriteSink,
} from './pageAction';
export { enabledLabel, statusLabel, statusTone, type StatusColor } from './status';
export { StatusChip } from './StatusChip';
