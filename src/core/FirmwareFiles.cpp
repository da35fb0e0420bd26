/*
 * Loads a firmware image together with its MD5 file, from resources or from two paths, and decides
 * whether the two belong together. Loading from disk reports no error itself: an unreadable file
 * becomes an empty optional, which check() turns into a problem naming that file. check() stops at
 * the first problem it meets, and describe() puts it into words.
 */
#include "core/FirmwareFiles.h"

#include "link/commands/FirmwareFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString FirmwareFileProblem::describe() const {
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::Missing:
        return QStringLiteral("firmware file %1 is missing").arg(file);
    case Kind::Empty:
        return QStringLiteral("firmware file %1 is empty").arg(file);
    case Kind::Md5Unreadable:
        return QStringLiteral("%1 is not an MD5 file").arg(file);
    case Kind::Md5Mismatch:
        return QStringLiteral("firmware image %1 does not match its MD5 file").arg(file);
    case Kind::NoBuild:
        return QStringLiteral("the box takes the %1 build, which was not given").arg(file);
    }
    return QString();
}

FirmwarePair FirmwareFiles::bundled(FirmwareBuild build) {
    const QString name = FirmwareDecision::buildName(build);
    return FirmwarePair{name + QStringLiteral(".bin"), name + QStringLiteral(".md5"),
                        FirmwareFile::load(name, QStringLiteral("bin")),
                        FirmwareFile::load(name, QStringLiteral("md5"))};
}

namespace {

// Keeps "cannot be opened" (no value) apart from "opened but has no bytes" (an empty array), so
// that check() can tell Missing from Empty.
std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

FirmwarePair FirmwareFiles::fromFiles(const QString& imagePath, const QString& md5Path) {
    return FirmwarePair{QFileInfo(imagePath).fileName(), QFileInfo(md5Path).fileName(),
                        readWhole(imagePath), readWhole(md5Path)};
}

FirmwareFileProblem FirmwareFiles::check(const FirmwarePair& pair) {
    using Kind = FirmwareFileProblem::Kind;
    // Presence comes first because the later steps dereference both optionals. If both files are
    // missing, the image is the one named.
    if (!pair.image)
        return {Kind::Missing, pair.imageName};
    if (!pair.md5)
        return {Kind::Missing, pair.md5Name};
    if (pair.image->isEmpty())
        return {Kind::Empty, pair.imageName};
    if (pair.md5->isEmpty())
        return {Kind::Empty, pair.md5Name};
    // An md5sum line: the digest first, then optionally blanks and a name.
    static const QRegularExpression digestLine(QStringLiteral("^([0-9A-Fa-f]{32})(\\s|$)"));
    const QRegularExpressionMatch match = digestLine.match(QString::fromLatin1(*pair.md5));
    if (!match.hasMatch())
        return {Kind::Md5Unreadable, pair.md5Name};
    const QByteArray digest =
        QCryptographicHash::hash(*pair.image, QCryptographicHash::Md5).toHex();
    // toHex() writes lower case, so only the digest from the file needs lowering: "AB…" in the
    // file equals "ab…" here.
    if (match.captured(1).toLatin1().toLower() != digest)
        return {Kind::Md5Mismatch, pair.imageName};
    return {};
}
