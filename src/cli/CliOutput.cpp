#include "cli/CliOutput.h"

#include <QJsonDocument>

#include <cstdio>

static void writeTo(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void CliOutput::printResult(const QJsonObject& object, const QString& text) const {
    if (m_json)
        writeTo(stdout, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) +
                            QLatin1Char('\n'));
    else
        writeTo(stdout, text.endsWith(QLatin1Char('\n')) || text.isEmpty()
                            ? text
                            : text + QLatin1Char('\n'));
}

int CliOutput::exitCodeFor(const ZunoError& error) {
    // A number the brand table lacks is neither a box answer nor a lost box.
    if (error.isTableMiss())
        return Failure;
    return error.isBoxReply() ? BoxAnswered : NoBox;
}

int CliOutput::printError(const ZunoError& error, int exitCode) const {
    writeTo(stderr, QStringLiteral("error %1: %2\n").arg(error.code).arg(error.description));
    if (m_json) {
        const QJsonObject inner{{QStringLiteral("code"), qint64(error.code)},
                                {QStringLiteral("description"), error.description}};
        writeTo(stdout,
                QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("error"), inner}})
                                      .toJson(QJsonDocument::Compact)) +
                    QLatin1Char('\n'));
    }
    return exitCode;
}

int CliOutput::printLinkError(const ZunoError& error) const {
    return printError(error, exitCodeFor(error));
}

void CliOutput::printUsageError(const QString& message, const QString& usage) {
    writeTo(stderr, QStringLiteral("zuno-cli: %1\n\n%2").arg(message, usage));
}
