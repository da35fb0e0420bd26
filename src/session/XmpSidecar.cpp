/*
 * Moves picture metadata between PictureMetadata and XMP, either in a sidecar file or inside a
 * JPEG. apply() and collect() are the two directions of the mapping, shared by both places.
 * Writing merges: the existing XMP is read first, apply() sets the fields that have a value, and
 * the result is handed to AtomicFile. The exiv2 work runs inside guarded(), which prepares the
 * library and turns exceptions into storage errors.
 */
#include "session/XmpSidecar.h"

#include "library/Exiv2Setup.h"

#include "storage/AtomicFile.h"

#include <QFileInfo>
#include <exiv2/exiv2.hpp>

namespace {

StorageError failed(StorageError::Kind kind, const QString& path, const char* why) {
    return {kind, QStringLiteral("Metadata of \"%1\": %2").arg(path, QString::fromUtf8(why))};
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

QString text(const Exiv2::XmpData& xmp, const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    return found == xmp.end() ? QString() : QString::fromStdString(found->toString());
}

// A language alternative's default text (exiv2 gives `lang="x-default" T`).
QString langText(const Exiv2::XmpData& xmp, const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    if (found == xmp.end())
        return {};
    // A property of another type than a language alternative is still read, as its plain text.
    const auto* alt = dynamic_cast<const Exiv2::LangAltValue*>(&found->value());
    if (!alt)
        return QString::fromStdString(found->toString());
    const auto def = alt->value_.find("x-default");
    return QString::fromStdString(def != alt->value_.end() ? def->second
                                                           : alt->value_.begin()->second);
}

// An absent property gives an empty list; otherwise the items keep their stored order.
QStringList items(const Exiv2::XmpData& xmp, const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    QStringList list;
    if (found == xmp.end())
        return list;
    for (long i = 0; i < found->count(); ++i)
        list << QString::fromStdString(found->toString(i));
    return list;
}

// An empty value leaves the property alone, so a field can be set here but not cleared. A set one
// replaces the whole alternative, with "x-default" as its only language.
void setLang(Exiv2::XmpData& xmp, const char* key, const QString& value) {
    if (value.isEmpty())
        return;
    Exiv2::LangAltValue alt;
    alt.value_["x-default"] = utf8(value);
    xmp[key].setValue(&alt);
}

void setArray(Exiv2::XmpData& xmp, const char* key, Exiv2::TypeId type, const QStringList& list) {
    if (list.isEmpty())
        return;
    // add() would put a second entry under the same key, so the old one goes first. The new list
    // replaces the old items instead of joining them.
    const auto old = xmp.findKey(Exiv2::XmpKey(key));
    if (old != xmp.end())
        xmp.erase(old);
    auto value = Exiv2::Value::create(type);
    // For an XMP array each read() appends one item, so a keyword with a comma in it stays one
    // keyword.
    for (const QString& item : list)
        value->read(utf8(item));
    xmp.add(Exiv2::XmpKey(key), value.get());
}

void apply(Exiv2::XmpData& xmp, const PictureMetadata& metadata) {
    // The test is needed because a list holding one empty text is not an empty list, and
    // setArray() would write it.
    if (!metadata.creator.isEmpty())
        setArray(xmp, "Xmp.dc.creator", Exiv2::xmpSeq, {metadata.creator});
    setLang(xmp, "Xmp.dc.rights", metadata.copyright);
    setLang(xmp, "Xmp.dc.description", metadata.caption);
    setArray(xmp, "Xmp.dc.subject", Exiv2::xmpBag, metadata.keywords);
    if (metadata.rating)
        xmp["Xmp.xmp.Rating"] = std::to_string(*metadata.rating);
    if (!metadata.label.isEmpty())
        xmp["Xmp.xmp.Label"] = utf8(metadata.label);
}

PictureMetadata collect(const Exiv2::XmpData& xmp) {
    PictureMetadata metadata;
    const QStringList creators = items(xmp, "Xmp.dc.creator");
    // An ordered list of creators becomes one text: "A" and "B" read as "A; B".
    metadata.creator = creators.join(QStringLiteral("; "));
    metadata.copyright = langText(xmp, "Xmp.dc.rights");
    metadata.caption = langText(xmp, "Xmp.dc.description");
    metadata.keywords = items(xmp, "Xmp.dc.subject");
    bool number = false;
    const int rating = text(xmp, "Xmp.xmp.Rating").toInt(&number);
    // A missing or non-numeric rating fails the conversion and stays unset, which keeps "no
    // rating" apart from 0.
    if (number)
        metadata.rating = rating;
    metadata.label = text(xmp, "Xmp.xmp.Label");
    return metadata;
}

// `work` returns its own errors directly; only what exiv2 or the standard library throws is
// translated here, with `path` named in the message.
template <class Work> OptionalStorageError guarded(const QString& path, Work work) {
    Exiv2Setup::prepare();
    try {
        return work();
    } catch (const Exiv2::AnyError& error) {
        return failed(StorageError::Kind::WriteFailed, path, error.what());
    } catch (const std::exception& error) {
        return failed(StorageError::Kind::WriteFailed, path, error.what());
    }
}

OptionalStorageError writeBytes(const QString& path, const QByteArray& data) {
    const QFileInfo info(path);
    return AtomicFile::write(info.path(), info.fileName(), data).error;
}

} // namespace

bool XmpSidecar::isJpegName(const QString& name) {
    return name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".jpeg"), Qt::CaseInsensitive);
}

std::optional<PictureMetadata> XmpSidecar::markOfKey(int key) {
    static const QStringList labels{QStringLiteral("Red"), QStringLiteral("Yellow"),
                                    QStringLiteral("Green"), QStringLiteral("Blue")};
    PictureMetadata mark;
    // Just one field is set, so writing the mark into a sidecar leaves the rest there: key 3 gives
    // rating 3, key 7 gives labels.at(1), "Yellow".
    if (key >= 1 && key <= 5)
        mark.rating = key;
    else if (key >= 6 && key <= 9)
        mark.label = labels.at(key - 6);
    else
        return std::nullopt;
    return mark;
}

OptionalStorageError XmpSidecar::write(const QString& picture, const PictureMetadata& metadata) {
    const QString path = pathOf(picture);
    return guarded(path, [&]() -> OptionalStorageError {
        Exiv2::XmpData xmp;
        // The old packet is loaded so that apply() changes only the given fields: a rating of 3
        // survives a write that sets just the creator. occupied() also counts a dangling link,
        // which then fails at the read and is not taken for a missing sidecar.
        if (AtomicFile::occupied(path)) {
            // At most 1 MiB (1048576 bytes) is read. A larger or unreadable sidecar ends the write
            // with an error, before anything is replaced.
            const auto old = AtomicFile::read(path, 1 << 20);
            if (!old.ok())
                return old.error;
            // Going on with an empty set here would replace a file whose contents were not
            // understood.
            if (Exiv2::XmpParser::decode(xmp, old.value->toStdString()) != 0)
                return failed(StorageError::Kind::ReadFailed, path, "not an XMP packet");
        }
        apply(xmp, metadata);
        std::string packet;
        // The packet wrapper serves XMP embedded in other files; a sidecar holds the bare XML.
        if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::omitPacketWrapper) != 0)
            return failed(StorageError::Kind::WriteFailed, path, "the XMP packet cannot be made");
        return writeBytes(path, QByteArray::fromStdString(packet));
    });
}

StorageResult<PictureMetadata> XmpSidecar::read(const QString& picture) {
    const QString path = pathOf(picture);
    // A missing sidecar is an error here, unlike in write(), where it means starting from nothing.
    const auto data = AtomicFile::read(path, 1 << 20);
    if (!data.ok())
        return StorageResult<PictureMetadata>::failure(*data.error);
    PictureMetadata metadata;
    const auto error = guarded(path, [&]() -> OptionalStorageError {
        Exiv2::XmpData xmp;
        if (Exiv2::XmpParser::decode(xmp, data.value->toStdString()) != 0)
            return failed(StorageError::Kind::ReadFailed, path, "not an XMP packet");
        metadata = collect(xmp);
        return std::nullopt;
    });
    return error ? StorageResult<PictureMetadata>::failure(*error)
                 : StorageResult<PictureMetadata>::success(metadata);
}

OptionalStorageError XmpSidecar::writeIntoJpeg(const QString& picture,
                                               const PictureMetadata& metadata) {
    // The name is checked before the file is read, and the image type again below, so a RAW file
    // named ".jpg" is refused too.
    if (!isJpegName(picture))
        return failed(StorageError::Kind::WriteFailed, picture, "only a JPEG takes metadata");
    // Read whole, changed in memory, then written in place of the file at
    // once: a failure leaves the picture as it came from the camera.
    const auto data = AtomicFile::read(picture);
    if (!data.ok())
        return data.error;
    return guarded(picture, [&]() -> OptionalStorageError {
        // The image works on these bytes without copying them, so `data` has to outlive it.
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(data.value->constData()), data.value->size());
        if (!image.get() || image->imageType() != Exiv2::ImageType::jpeg)
            return failed(StorageError::Kind::WriteFailed, picture, "not a JPEG");
        // writeMetadata() writes out the image's whole metadata, so without this read the camera's
        // EXIF and any earlier XMP would be lost.
        image->readMetadata();
        apply(image->xmpData(), metadata);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // The changed JPEG is in the image's memory stream, whose position has to be back at the
        // start before it is read whole.
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
        return writeBytes(picture,
                          QByteArray(reinterpret_cast<const char*>(written.pData_), written.size_));
    });
}

StorageResult<PictureMetadata> XmpSidecar::readFromJpeg(const QString& picture) {
    PictureMetadata metadata;
    const auto error = guarded(picture, [&]() -> OptionalStorageError {
        // The image is opened by path, and its type is not checked against JPEG here as it is when
        // writing.
        auto image = Exiv2::ImageFactory::open(picture.toStdString());
        if (!image.get())
            return failed(StorageError::Kind::ReadFailed, picture, "cannot be opened");
        image->readMetadata();
        metadata = collect(image->xmpData());
        return std::nullopt;
    });
    return error ? StorageResult<PictureMetadata>::failure(*error)
                 : StorageResult<PictureMetadata>::success(metadata);
}
