export {
  ConfirmDialog,
  ConfirmFacts,
  useConfirmation,
  type ConfirmFact,
  type ConfirmRequest,
} from './ConfirmDialog';
export { FormDialog, type FormDialogProps, type FormField } from './FormDialog';
export { problemsByField, submitGate, submitOnce, type FieldProblem, type SubmitGate } from './formModel';
export { PageWriteStatus, type PageWriteStatusProps } from './PageWriteStatus';
export {
  SAVED_STATUS,
  reportValidation,
  runPageAction,
  usePageWrite,
  type PageWrite,
  type PageWriteSink,
} from './pageAction';
export {
  MAX_LIST_LIMIT,
  growingList,
  growingPage,
  pageBack,
  pageForward,
  pageSpan,
  pagedList,
  requestLimit,
  showMore,
  type GrowingList,
  type PagedList,
  type PageSpan,
} from './paging';
export { LoadMore, PageButtons } from './Paging';
export { enabledLabel, statusLabel, statusTone } from './status';
export { ConditionText, IdCell, MoneyCell, StatusChip, TimeCell, WordText } from './ValueCells';
export {
  conditionText,
  isKnownWord,
  metricLabel,
  windowText,
  wordView,
  type StatusColor,
  type WordEntry,
  type WordLabels,
  type WordView,
} from './vocabulary';
export {
  ActionBar,
  ActionMenu,
  ActionButtons,
  CreateBox,
  ListCard,
  ListRow,
  RecordHead,
  type PageAction,
} from './ListParts';
export { DataTable, type TableColumn } from './DataTable';
export { CountIcon } from './CountIcon';
export { PanelPage, type PanelPageProps } from './PanelPage';
export { useDialogForm, type DialogForm } from './useDialogForm';
export { PaintMark } from './PaintMark';
