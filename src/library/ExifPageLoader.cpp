#include "library/ExifPageLoader.h"

#include "library/PictureReader.h"
#include "storage/ZUNOFileManager.h"

ExifPageLoader::ExifPageLoader(ZUNOFileManager& files, QSize pictureSize, QObject* parent)
    : AlbumChain(parent)
    , m_files(files)
    , m_pictureSize(pictureSize) {}

void ExifPageLoader::load(const QString& entry) {
    const Post post = poster(beginRun());
    const PictureReader::Request request{m_pictureSize, true};
    // The completion and the worker may run after this loader is gone: they
    // hold the manager (which guards its own completion) and the poster, and
    // touch the loader only in a posted step, which the poster then drops.
    m_files.getOriginalMediaSourceWithRemotePath(
        entry, [this, post, entry, request,
                files = &m_files](StorageResult<ZUNOFileManager::MediaSource> source) {
            if (!source.ok()) {
                post([this, entry] { report(entry, true, {}, std::nullopt); });
                return;
            }
            files->worker().start([this, post, entry, request, source = *source.value] {
                // A file the photo cache could not take is read from its bytes.
                PictureReader::Picture picture =
                    source.path.isEmpty() ? PictureReader::fromData(source.data, request)
                                          : PictureReader::fromFile(source.path, request);
                post([this, entry, image = std::move(picture.image),
                      values = ExifPageValues::fromProperties(picture.properties)] {
                    report(entry, false, image, values);
                });
            });
        });
}

void ExifPageLoader::report(const QString& entry, bool failed, QImage picture,
                            std::optional<ExifPageValues> values) {
    endRun();
    m_entry = entry;
    m_failed = failed;
    m_picture = std::move(picture);
    m_values = std::move(values);
    emit loaded(entry);
}
