/*
 * Plays the box's firmware update: md5Check() stores the expected digest, upload() tests the image
 * against it and starts a timed restart, and version() reports the old version until that time is
 * over. No timer runs; the clock comes in as nowMs.
 */
#include "sim/FirmwareState.h"

#include "wire/NumberText.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <utility>

void FirmwareState::setSettings(const FirmwareSettings& settings) {
    m_settings = settings;
    m_expected.reset();
    m_restart.reset();
}

// 1.4 itself counts: as a float it widens to about 1.39999998.
bool FirmwareState::takesUncheckedImages() const {
    // Read as the application reads it: single precision, widened.
    return double(float(NumberText::doubleValue(m_settings.version))) <= 1.4;
}

bool FirmwareState::wantsAdBuild() const {
    return m_settings.deviceVersion.startsWith(u'3');
}

SimReply FirmwareState::version(qint64 nowMs) {
    // With kRestartMs, an image taken at 5000 leaves the old version showing up to 124999 and the
    // new one from 125000.
    if (m_restart && nowMs < m_restart->untilMs)
        return SimReply::ok(m_restart->oldVersion.toLatin1());
    m_restart.reset();
    return SimReply::ok(m_settings.version.toLatin1());
}

SimReply FirmwareState::deviceVersion() const {
    return SimReply::ok(m_settings.deviceVersion.toLatin1());
}

SimReply FirmwareState::md5Check(const QByteArray& content) {
    if (takesUncheckedImages())
        return SimReply::unsupported();
    static const QRegularExpression line(
        QStringLiteral("^([0-9A-Fa-f]{32})(?:[ \\t]+\\*?(\\S+))?\\s*$"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(content));
    if (!match.hasMatch())
        return SimReply::error(QStringLiteral("Bad MD5 file"));
    const QString fileName = match.captured(2);
    const bool adBuild = fileName.startsWith(QLatin1String("Firmware_AD"));
    // Without a file name the MD5 file is taken for this box's own build.
    if (!fileName.isEmpty() && adBuild != wantsAdBuild())
        return SimReply::error(QStringLiteral("Wrong firmware build for this box"));
    // Lower case, because upload() compares it with toHex(), which yields lower-case digits.
    m_expected = Expected{match.captured(1).toLatin1().toLower(), wantsAdBuild()};
    return SimReply::ok();
}

SimReply FirmwareState::upload(const QByteArray& content, qint64 nowMs) {
    // An upload uses up the MD5 check whatever the outcome, so after a mismatch the MD5 file must
    // be sent again.
    const std::optional<Expected> expected = std::exchange(m_expected, std::nullopt);
    if (content.isEmpty())
        return SimReply::error(QStringLiteral("No firmware image"));
    if (!expected && !takesUncheckedImages())
        return SimReply::error(QStringLiteral("No MD5 check before the image"));
    if (expected &&
        QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex() != expected->digest)
        return SimReply::error(QStringLiteral("MD5 mismatch"));
    const qint64 restartMs = wantsAdBuild() && expected ? kAdRestartMs : kRestartMs;
    m_restart = Restart{m_restart ? m_restart->oldVersion : m_settings.version, nowMs + restartMs};
    // This version lies above 1.4, so the next image needs an MD5 check even if this one was taken
    // without.
    m_settings.version = QString::fromLatin1(kInstalledVersion);
    return SimReply::ok();
}
