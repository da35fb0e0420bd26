#include "library/ExifPageLoader.h"

#include "library/ExifReader.h"
#include "storage/ZUNOFileManager.h"

ExifPageLoader::ExifPageLoader(ZUNOFileManager& files, QObject* parent)
    : AlbumChain(parent)
    , m_files(files) {}

void ExifPageLoader::load(const QString& entry) {
    const Post post = poster(beginRun());
    m_files.getOriginalMediaDataWithRemotePath(
        entry, [this, post, entry](StorageResult<QByteArray> result) {
            // From the cache before the call returns, else on the
            // catalogue's thread; either way the page hears of it later.
            post([this, entry, result = std::move(result)] {
                endRun();
                m_entry = entry;
                m_failed = !result.ok();
                m_data = result.value.value_or(QByteArray());
                // Read from the bytes themselves: a file the photo cache
                // could not take is still shown.
                m_values = m_failed ? std::nullopt
                                    : ExifPageValues::fromProperties(ExifReader::readData(m_data));
                emit loaded(entry);
            });
        });
}
