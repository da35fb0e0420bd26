/*
 * Reads a picture's metadata with Exiv2 into two dictionaries, EXIF and TIFF, from a path or from
 * bytes in memory. Both entry points hand readWith() a function that opens the image; collect()
 * then sorts the entries by group, and valueOf() turns each into text, a number or a list. An
 * exception while opening or reading ends in readWith(), so callers see empty properties instead.
 */
#include "library/ExifReader.h"

#include "library/Exiv2Setup.h"

#include <QFile>
#include <QSet>
#include <exception>
#include <exiv2/exiv2.hpp>

namespace {

// The TIFF dictionary holds the image's own description, not pointers to
// other directories or strip layout.
const QSet<QString>& tiffKeys() {
    static const QSet<QString> keys{
        QStringLiteral("Compression"),  QStringLiteral("PhotometricInterpretation"),
        QStringLiteral("DocumentName"), QStringLiteral("ImageDescription"),
        QStringLiteral("Make"),         QStringLiteral("Model"),
        QStringLiteral("Orientation"),  QStringLiteral("XResolution"),
        QStringLiteral("YResolution"),  QStringLiteral("ResolutionUnit"),
        QStringLiteral("Software"),     QStringLiteral("TransferFunction"),
        QStringLiteral("DateTime"),     QStringLiteral("Artist"),
        QStringLiteral("HostComputer"), QStringLiteral("Copyright"),
        QStringLiteral("WhitePoint"),   QStringLiteral("PrimaryChromaticities"),
        QStringLiteral("TileWidth"),    QStringLiteral("TileLength"),
    };
    return keys;
}

// Entries of the EXIF directory that are containers, not values.
bool isSkippedExifKey(const QString& key) {
    return key == QLatin1String("MakerNote") || key == QLatin1String("InteroperabilityTag");
}

// Lists longer than this (a hostile count) are not taken apart.
constexpr long kMaxListItems = 64;

QVariant number(const Exiv2::Exifdatum& datum, long index) {
    switch (datum.typeId()) {
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: {
        const Exiv2::Rational r = datum.toRational(index);
        // A zero denominator gives 0.0 rather than infinity or NaN. The cast keeps the division
        // from being an integer one: 1/200 gives 0.005, not 0.
        return r.second == 0 ? 0.0 : static_cast<double>(r.first) / r.second;
    }
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return static_cast<double>(datum.toFloat(index));
    default:
        return static_cast<qint64>(datum.toLong(index));
    }
}

std::optional<QVariant> valueOf(const Exiv2::Exifdatum& datum, bool alwaysList) {
    const long count = datum.count();
    if (count <= 0)
        return std::nullopt;
    switch (datum.typeId()) {
    case Exiv2::asciiString:
    case Exiv2::undefined:
    case Exiv2::comment:
    case Exiv2::string: {
        // Text is settled before the test for a single value, because its count is one of
        // characters or bytes. Passed as a C string, it ends at the first NUL.
        QString text = QString::fromUtf8(datum.toString().c_str());
        while (text.endsWith(QChar(u'\0')))
            text.chop(1);
        return text;
    }
    case Exiv2::unsignedByte:
    case Exiv2::signedByte:
    case Exiv2::unsignedShort:
    case Exiv2::signedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedLong:
    case Exiv2::tiffIfd:
    case Exiv2::unsignedRational:
    case Exiv2::signedRational:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        break;
    default:
        // Other types drop the entry; number() would otherwise read them as integers.
        return std::nullopt;
    }
    if (count == 1 && !alwaysList)
        return number(datum, 0);
    QVariantList items;
    // Only the first 64 items are kept: a count of 1000 gives a list of 64, with no sign of the
    // rest.
    for (long i = 0; i < std::min(count, kMaxListItems); ++i)
        items << number(datum, i);
    return items;
}

ImageProperties collect(Exiv2::Image& image) {
    image.readMetadata();
    PropertyList exif;
    PropertyList tiff;
    for (const Exiv2::Exifdatum& datum : image.exifData()) {
        const std::string group = datum.groupName();
        const QString key = QString::fromStdString(datum.tagName());
        // In Exiv2 "Image" is the main image's directory and "Photo" the EXIF one. Other groups
        // are left out, so the resolution of an embedded thumbnail does not mix with the picture's
        // own.
        if (group == "Image" && tiffKeys().contains(key)) {
            if (auto value = valueOf(datum, false))
                tiff.append(key, *value);
        } else if (group == "Photo" && !isSkippedExifKey(key)) {
            if (auto value = valueOf(datum, key == QLatin1String("ISOSpeedRatings")))
                exif.append(key, *value);
        }
    }
    ImageProperties properties;
    // An empty dictionary stays unset, which is what ExifPageValues tests for.
    if (!exif.isEmpty())
        properties.exif = exif;
    if (!tiff.isEmpty())
        properties.tiff = tiff;
    return properties;
}

// The image is opened through a callback so that an exception from opening is caught here, like
// one from reading.
template <class Open> ImageProperties readWith(Open open) {
    Exiv2Setup::prepare();
    try {
        auto image = open();
        if (!image.get())
            return {};
        return collect(*image);
    } catch (const Exiv2::AnyError&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return {};
}

} // namespace

ImageProperties ExifReader::readFile(const QString& path) {
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    const std::string name = QFile::encodeName(path).toStdString();
    return readWith([&] { return Exiv2::ImageFactory::open(name); });
}

ImageProperties ExifReader::readData(const QByteArray& data) {
    if (data.isEmpty())
        return {};
    // The image is opened, read and released inside readWith(), so the caller's bytes need to last
    // only for this call.
    return readWith([&] {
        return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(data.constData()),
                                         static_cast<long>(data.size()));
    });
}
