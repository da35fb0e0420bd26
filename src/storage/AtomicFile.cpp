#include "storage/AtomicFile.h"

#include "storage/SafeFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

StorageResult<QString> AtomicFile::pathIn(const QString& folder, const QString& name) {
    const auto safe = SafeFileName::make(name);
    if (!safe.ok())
        return safe;
    return StorageResult<QString>::success(QDir(folder).filePath(*safe.value));
}

StorageResult<QString> AtomicFile::write(const QString& folder, const QString& name,
                                         const QByteArray& data, Existing existing) {
    const auto target = pathIn(folder, name);
    if (!target.ok())
        return target;
    const QString& path = *target.value;
    const auto fail = [&](const QString& why) {
        return StorageResult<QString>::failure(
            {StorageError::Kind::WriteFailed,
             QStringLiteral("Cannot write %1: %2").arg(path, why)});
    };

    // QSaveFile follows a symbolic link at the target; one planted there
    // could point anywhere, so it is never written through.
    const QFileInfo info(path);
    if (info.isSymLink())
        return fail(QStringLiteral("a symbolic link is in the way"));
    if (existing == Existing::Keep && info.exists())
        return target;

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return target;
}

StorageResult<QByteArray> AtomicFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return StorageResult<QByteArray>::failure(
            {StorageError::Kind::ReadFailed,
             QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())});
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return StorageResult<QByteArray>::failure(
            {StorageError::Kind::ReadFailed,
             QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())});
    }
    return StorageResult<QByteArray>::success(std::move(data));
}
