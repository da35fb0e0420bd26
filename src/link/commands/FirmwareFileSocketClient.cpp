/*
 * Loads one packaged file at construction and sends it, or bytes supplied by the caller, under the
 * code fixed for the object. Both ways meet in sendContent, so they share the empty check and the
 * reply handling.
 */
#include "link/commands/FirmwareFileSocketClient.h"

#include "link/commands/FirmwareFile.h"

FirmwareFileSocketClient::FirmwareFileSocketClient(const QString& code, const QString& name,
                                                   const QString& type)
    : m_code(code)
    , m_file(FirmwareFile::load(name, type).value_or(QByteArray())) {}

void FirmwareFileSocketClient::sendFile(Completion<QString> completionBlock) {
    sendContent(m_file, std::move(completionBlock));
}

void FirmwareFileSocketClient::sendContent(const QByteArray& bytes,
                                           Completion<QString> completionBlock) {
    // Covers a missing file and an empty one alike, since the constructor turns both into an empty
    // array.
    const SocketContent content =
        bytes.isEmpty() ? SocketContent(std::monostate{}) : SocketContent(bytes);
    startWith(m_code, content, replyTextCompletion(std::move(completionBlock)));
}
