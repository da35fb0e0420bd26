#include "library/PictureReader.h"

#include "library/ExifReader.h"

#include <QBuffer>
#include <QImageReader>

namespace {

QImage decode(QImageReader& reader, const PictureReader::Request& request) {
    reader.setAutoTransform(!request.asStored);
    QSize size = reader.size();
    if (size.isValid() && !request.fitIn.isEmpty()) {
        // The scaled size is the stored picture's; a quarter turn applied
        // after the decode swaps the sides of the box it must fit.
        QSize box = request.fitIn;
        if (reader.autoTransform() &&
            reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
            box.transpose();
        if (size.width() > box.width() || size.height() > box.height())
            reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
    }
    return reader.read();
}

} // namespace

PictureReader::Picture PictureReader::fromFile(const QString& path, const Request& request) {
    Picture picture;
    if (path.isEmpty())
        return picture;
    QImageReader reader(path);
    // The content decides, not the name: a cached file's suffix may mislead.
    reader.setDecideFormatFromContent(true);
    picture.image = decode(reader, request);
    if (request.withProperties)
        picture.properties = ExifReader::readFile(path);
    return picture;
}

PictureReader::Picture PictureReader::fromData(const QByteArray& data, const Request& request) {
    Picture picture;
    if (data.isEmpty())
        return picture;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    picture.image = decode(reader, request);
    if (request.withProperties)
        picture.properties = ExifReader::readData(data);
    return picture;
}
