/*
 * Answers numbered camera requests from simulated property state. create() picks the brand class,
 * the constructor draws a serial number from the seed, and addCommonProperties() puts shared
 * properties into the store. handle() turns a request code into a reply: detection, summary and
 * mode bodies are read from the personality, the serial number and the store, while the set
 * requests change the store or the zoom position. The brand class takes part through wireName(),
 * which maps generic keys to its own property names, and propertyChanged(), which runs once the
 * store has accepted a value through set().
 */
#include "sim/VirtualCamera.h"

#include "sim/CanonCamera.h"
#include "sim/NikonCamera.h"

#include <QRandomGenerator>

namespace {

// The generic keys of the detection reply's Property line, in its order.
const QStringList kCapabilityKeys = {
    QStringLiteral("expprogram"),
    QStringLiteral("aperture"),
    QStringLiteral("shutterspeed"),
    QStringLiteral("iso"),
    QStringLiteral("exposurecompensation"),
    QStringLiteral("meteringmode"),
    QStringLiteral("drivemode"),
    QStringLiteral("whitebalance"),
    QStringLiteral("imageformat"),
};

// Answered when a shooting-mode query names no keys of its own.
const QStringList kModeKeys = {QStringLiteral("expprogram"), QStringLiteral("shutterspeed"),
                               QStringLiteral("drivemode")};

using Access = SimProperty::Access;

} // namespace

std::unique_ptr<VirtualCamera> VirtualCamera::create(const Personality& personality, quint32 seed) {
    switch (personality.brand) {
    case Personality::Brand::Canon:
        return std::make_unique<CanonCamera>(personality, seed);
    case Personality::Brand::Nikon:
        return std::make_unique<NikonCamera>(personality, seed);
    case Personality::Brand::None:
        break;
    }
    // Reached for Brand::None, so a caller has to be ready for a null pointer. The switch has no
    // default, which lets a compiler warn when a new brand is not handled.
    return nullptr;
}

VirtualCamera::VirtualCamera(const Personality& personality, quint32 seed)
    : m_personality(personality) {
    // Canon bodies report twelve digits, Nikon bodies seven.
    QRandomGenerator random(seed);
    const int digits = personality.brand == Personality::Brand::Canon ? 12 : 7;
    // bounded(10) gives 0 to 9, so each round appends one decimal digit. The same seed and brand
    // lead to the same serial number, which is drawn here once and then kept for the life of the
    // object.
    for (int i = 0; i < digits; ++i)
        m_serial += QChar(u'0' + random.bounded(10));
}

// The constructor does not call this, so a brand class that wants these properties has to. Until
// then driveFocus() and setFocusPosition() find no focus property and do nothing.
void VirtualCamera::addCommonProperties() {
    const Personality& p = m_personality;
    m_store.insert(SimProperty::choices(QStringLiteral("autofocusdrive"),
                                        QStringLiteral("Autofocus Drive"), QStringLiteral("TOGGLE"),
                                        {QStringLiteral("Off"), QStringLiteral("On")}, 0,
                                        Access::ReadWrite));
    m_store.insert(SimProperty::range(QStringLiteral("focusposition"),
                                      QStringLiteral("Focus Position"), 0, 1000, 1, 500,
                                      Access::ReadWrite));
    // The index 0 selects "photo"; a personality without the selector passes -1 in place of a
    // choice. Clients can read this property but not set it.
    m_store.insert(SimProperty::choices(
        QStringLiteral("liveviewselector"), QStringLiteral("Live View Selector"),
        QStringLiteral("RADIO"), {QStringLiteral("photo"), QStringLiteral("movie")},
        p.liveViewSelector ? 0 : -1, Access::ReadOnly));
    m_store.insert(SimProperty::range(QStringLiteral("burstnumber"), QStringLiteral("Burst Number"),
                                      1, 100, 1, 10, Access::ReadWrite));
    m_store.insert(SimProperty::choices(
        QStringLiteral("capturetarget"), QStringLiteral("Capture Target"), QStringLiteral("RADIO"),
        {QStringLiteral("sdram"), QStringLiteral("card")}, 0, Access::ReadWrite));
    m_store.insert(SimProperty::reading(QStringLiteral("batterylevel"),
                                        QStringLiteral("Battery Level"),
                                        QString::number(p.batteryLevel)));
}

SimReply VirtualCamera::handle(QStringView code, const QByteArray& content) {
    bool isNumber = false;
    // A code that is not a number gets the same unsupported reply as a number that is not served,
    // so the caller sees no difference.
    const int number = code.toInt(&isNumber);
    if (!isNumber)
        return SimReply::unsupported();
    // Latin-1 maps each byte to one character, so this conversion cannot fail whatever bytes the
    // request holds.
    const QString text = QString::fromLatin1(content);
    switch (number) {
    case kDetect:
        return SimReply::ok(detectionBody());
    case kSummary:
        return SimReply::ok(summaryBody());
    case kGetProperty:
        return getProperty(text);
    case kSetProperty:
        return setProperty(text);
    case kZoomPosition:
        return setZoomPosition(text);
    case kShootingMode:
        return SimReply::ok(shootingModeBody(text));
    default:
        return SimReply::unsupported();
    }
}

QByteArray VirtualCamera::detectionBody() const {
    QStringList capabilities;
    for (const QString& key : kCapabilityKeys) {
        const SimProperty* property = m_store.find(wireName(key));
        // The flag tells whether the property can be set now, not whether it exists: a missing one
        // and a read-only one both give 0. A writable ISO property yields "iso=1".
        capabilities << QStringLiteral("%1=%2").arg(key).arg(property && property->isWritable());
    }
    // The model and the capability list go in through one arg() call, so a percent sign in the
    // model text is not taken for the place of the list.
    return QStringLiteral("Model:%1\nProperty:%2\nFunction:bulb_func=%3,movie_func=%4\n")
        .arg(m_personality.detectionModel, capabilities.join(u','))
        .arg(int(m_personality.bulbFunction))
        .arg(int(m_personality.movieFunction))
        .toUtf8();
}

QByteArray VirtualCamera::summaryBody() const {
    const QString maker = m_personality.brand == Personality::Brand::Canon
                              ? QStringLiteral("Canon")
                              : QStringLiteral("Nikon");
    QString text;
    text += QStringLiteral("Manufacturer: %1\n").arg(m_personality.manufacturer);
    text += QStringLiteral("Model: %1\n").arg(m_personality.summaryModel);
    text += QStringLiteral("  Version: %1\n").arg(m_personality.version);
    text += QStringLiteral("  Serial Number: %1\n").arg(m_serial);
    text += QStringLiteral("Vendor Extension ID: %1\n\n").arg(vendorExtension());
    text += QStringLiteral("Capture Formats: JPEG\n");
    text += QStringLiteral("Display Formats: Association/Directory, Script, DPOF, MS AVI, "
                           "MS Wave, JPEG, TIFF, Defined Type\n\n");
    text += QStringLiteral("Device Capabilities:\n");
    text += QStringLiteral("\tFile Download, File Deletion, File Upload\n");
    text += QStringLiteral("\tGeneric Image Capture, No Open Capture, %1 Capture\n").arg(maker);
    text += QStringLiteral("\t%1 Wifi support\n").arg(maker);
    return text.toUtf8();
}

QByteArray VirtualCamera::shootingModeBody(QStringView content) const {
    QStringList keys;
    // Blank entries are dropped and the rest trimmed, so "drivemode, ,iso" asks for two keys. The
    // reply keeps the order asked for, and a key named twice is answered twice.
    for (QStringView key : content.split(u',', Qt::SkipEmptyParts)) {
        if (!key.trimmed().isEmpty())
            keys << key.trimmed().toString();
    }
    if (keys.isEmpty())
        keys = kModeKeys;
    QStringList items;
    for (const QString& key : keys) {
        const QString name = wireName(key);
        // The reply repeats the key as it was asked, not the wire name. A key the brand has no
        // property for still gets an entry, "key=unknown", so the number of items matches the
        // number of keys.
        items << key + u'=' +
                     (name.isEmpty() ? QStringLiteral("unknown") : m_store.currentText(name));
    }
    return items.join(u',').toUtf8();
}

SimReply VirtualCamera::getProperty(const QString& name) const {
    const SimProperty* property = m_store.find(name);
    if (!property)
        return SimReply::unsupported();
    return SimReply::ok(property->describe());
}

SimReply VirtualCamera::setProperty(const QString& content) {
    // The split is at the first equals sign, so "a=b=c" sets a to "b=c". Without a sign the whole
    // content is the name; "a=" differs from that, as it carries an empty value.
    const qsizetype equals = content.indexOf(u'=');
    const QString name = equals < 0 ? content : content.left(equals);
    const QString value = equals < 0 ? QString() : content.mid(equals + 1);
    SimProperty* property = m_store.find(name);
    if (!property)
        return SimReply::unsupported();
    if (name == u"autofocusdrive" && (equals < 0 || value == u"-1")) {
        // Without a value the camera focuses once and keeps its state; -1
        // switches the drive off.
        if (!property->isWritable())
            return SimReply::unsupported();
        // Both forms return before propertyChanged(), so the brand class is not told of them.
        // Index 0 is the "Off" choice in addCommonProperties().
        if (equals >= 0)
            property->force(0);
        return SimReply::ok();
    }
    // A read-only property answers unsupported here as it does when a value is given; the missing
    // value is reported just for a property that could have taken one.
    if (equals < 0)
        return property->isWritable() ? SimReply::error(QStringLiteral("No value for %1").arg(name))
                                      : SimReply::unsupported();
    const SimProperty::SetOutcome outcome = property->set(value);
    switch (outcome.status) {
    case SimProperty::SetOutcome::Status::ReadOnly:
        return SimReply::unsupported();
    case SimProperty::SetOutcome::Status::BadValue:
        return SimReply::error(outcome.message);
    case SimProperty::SetOutcome::Status::Done:
        break;
    }
    // Called after the store holds the new value, so that the brand class can read it when it
    // adjusts other properties. Refused values return earlier and cause no reaction.
    propertyChanged(name);
    return SimReply::ok();
}

SimReply VirtualCamera::setZoomPosition(const QString& content) {
    static const QString prefix = QStringLiteral("zoomposition=");
    // Content without the prefix gives an empty list, which fails the two-part check below and
    // ends in the same error as bad numbers.
    const QList<QStringView> parts =
        content.startsWith(prefix)
            ? QStringView(content).mid(prefix.size()).split(zoomPositionSeparator())
            : QList<QStringView>();
    bool okX = false;
    bool okY = false;
    const int x = parts.size() == 2 ? parts[0].toInt(&okX) : -1;
    const int y = parts.size() == 2 ? parts[1].toInt(&okY) : -1;
    if (!okX || !okY || x < 0 || y < 0)
        return SimReply::error(QStringLiteral("Bad zoom position \"%1\"").arg(content));
    // Stored with a comma whatever the brand's separator is, so readers of zoomPosition() need to
    // know one form. With a separator S, "zoomposition=120S80" becomes "120,80". A refused request
    // leaves the previous position in place.
    m_zoomPosition = QStringLiteral("%1,%2").arg(x).arg(y);
    return SimReply::ok();
}

void VirtualCamera::driveFocus(int delta) {
    SimProperty* focus = m_store.find(QStringLiteral("focusposition"));
    if (focus)
        focus->force(focus->current() + delta);
}

void VirtualCamera::setFocusPosition(int position) {
    SimProperty* focus = m_store.find(QStringLiteral("focusposition"));
    if (focus)
        focus->force(position);
}
