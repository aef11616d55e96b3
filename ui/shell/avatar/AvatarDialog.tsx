// "更换头像": pick a preset from the galleries or upload a picture (checked here before sending).
import { Button, Modal, ModalBody, ModalContent, ModalFooter, ModalHeader } from '@heroui/react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  avatarGalleries,
  checkUpload,
  UPLOAD_REFUSAL,
  UPLOAD_TYPES,
  type AvatarGallery,
} from './avatarModel';
import type { IdentityApi } from './identityApi';
import { UserAvatar } from './UserAvatar';

type Source = 'preset' | 'upload';

export interface AvatarDialogProps {
  isOpen: boolean;
  onClose: () => void;
  api: IdentityApi;
  /** The avatar service's address (a build setting). */
  service: string;
  name: string;
  current: string | null;
  /** The new picture, once the server took it. */
  onSaved: (url: string) => void;
}

export function AvatarDialog({ isOpen, onClose, api, service, name, current, onSaved }: AvatarDialogProps) {
  const { t } = useTranslation('common');
  const galleries = useMemo(() => avatarGalleries(service), [service]);
  // Kept while the frame lives: the choices persist between openings.
  const [source, setSource] = useState<Source>('preset');
  const [gallery, setGallery] = useState<AvatarGallery['key']>('people');
  const [preset, setPreset] = useState<string | null>(null);
  const [upload, setUpload] = useState<{ file: File; preview: string } | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(
    () => () => {
      if (upload) URL.revokeObjectURL(upload.preview);
    },
    [upload],
  );

  const choose = (file: File | undefined) => {
    if (!file) return;
    const check = checkUpload(file);
    if (!check.ok) {
      setRefusal(UPLOAD_REFUSAL[check.reason]);
      return;
    }
    setRefusal(null);
    setUpload({ file, preview: URL.createObjectURL(file) });
  };

  const canSave = source === 'preset' ? preset !== null : upload !== null;
  const save = async () => {
    if (!canSave || busy) return;
    setBusy(true);
    try {
      const url =
        source === 'preset'
          ? await api.savePreset(preset!)
          : checkUpload(upload!.file).ok
            ? await api.upload(upload!.file)
            : null;
      if (url) {
        onSaved(url);
        onClose();
      }
    } catch {
      // The dialog stays open with its choices; the avatar is unchanged.
    } finally {
      setBusy(false);
    }
  };

  const previewPicture = source === 'upload' ? (upload?.preview ?? current) : (preset ?? current);
  const shown = galleries.find((g) => g.key === gallery)!;

  return (
    <Modal isOpen={isOpen} onClose={onClose} size="md">
      <ModalContent>
        <ModalHeader>{t('avatar.change', { defaultValue: '更换头像' })}</ModalHeader>
        <ModalBody>
          <div className="flex flex-col items-center gap-1" data-testid="avatar-preview">
            <UserAvatar name={name} picture={previewPicture} size={80} />
            <span className="text-xs text-default-500">{t('avatar.preview', { defaultValue: '预览' })}</span>
          </div>
          <div role="tablist" aria-label="avatar source" className="flex gap-1 border-b border-divider">
            {(
              [
                ['preset', t('avatar.gallery', { defaultValue: '预设画廊' })],
                ['upload', t('avatar.upload', { defaultValue: '上传图片' })],
              ] as const
            ).map(([key, label]) => (
              <button
                key={key}
                type="button"
                role="tab"
                aria-selected={source === key}
                onClick={() => setSource(key)}
                className={`px-3 py-1.5 text-sm ${source === key ? 'border-b-2 border-primary text-primary' : 'text-default-500'}`}
              >
                {label}
              </button>
            ))}
          </div>
          {source === 'preset' ? (
            <div>
              <div className="mb-2 flex gap-2">
                {galleries.map((g) => (
                  <Button
                    key={g.key}
                    size="sm"
                    variant={g.key === gallery ? 'solid' : 'flat'}
                    color={g.key === gallery ? 'primary' : 'default'}
                    onPress={() => setGallery(g.key)}
                  >
                    {t(g.labelKey, { defaultValue: g.label })}
                  </Button>
                ))}
              </div>
              <div
                className="grid max-h-[13lh] grid-cols-6 gap-2 overflow-y-auto p-1"
                data-testid="avatar-gallery"
              >
                {shown.urls.map((url, index) => (
                  <button
                    key={url}
                    type="button"
                    // The picture has no words of its own; the button is named by its place in the gallery.
                    aria-label={`预设头像 ${index + 1}`}
                    aria-pressed={preset === url}
                    onClick={() => setPreset(url)}
                    className={`overflow-hidden rounded-full border-2 ${preset === url ? 'border-primary' : 'border-transparent'}`}
                  >
                    <img
                      src={url}
                      alt=""
                      loading="lazy"
                      className="aspect-square w-full rounded-full"
                      referrerPolicy="no-referrer"
                    />
                  </button>
                ))}
              </div>
            </div>
          ) : (
            <div>
              <button
                type="button"
                data-testid="avatar-upload-box"
                onClick={() => input.current?.click()}
                className="flex h-28 w-full items-center justify-center rounded-xl border-2 border-dashed border-default-300 text-sm text-default-500"
              >
                {t('avatar.uploadHint', { defaultValue: '点击选择图片 · JPG/PNG ≤2MB' })}
              </button>
              <input
                ref={input}
                type="file"
                hidden
                data-testid="avatar-file"
                accept={UPLOAD_TYPES.join(',')}
                onChange={(event) => {
                  choose(event.currentTarget.files?.[0]);
                  event.currentTarget.value = '';
                }}
              />
              {refusal ? (
                <p role="alert" className="mt-2 text-xs text-danger" data-testid="avatar-refusal">
                  {refusal}
                </p>
              ) : null}
            </div>
          )}
        </ModalBody>
        <ModalFooter>
          <Button variant="flat" onPress={onClose}>
            {t('cancel', { defaultValue: '取消' })}
          </Button>
          <Button color="primary" isDisabled={!canSave} isLoading={busy} onPress={() => void save()}>
            {t('save', { defaultValue: '保存' })}
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
