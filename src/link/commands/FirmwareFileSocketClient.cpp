#include "link/commands/FirmwareFileSocketClient.h"

#include "link/commands/FirmwareFile.h"

FirmwareFileSocketClient::FirmwareFileSocketClient(const QString& code, const QString& name,
                                                   const QString& type)
    : m_code(code)
    , m_file(FirmwareFile::load(name, type).value_or(QByteArray())) {}

void FirmwareFileSocketClient::sendFile(Completion<QString> completionBlock) {
    const SocketContent content =
        m_file.isEmpty() ? SocketContent(std::monostate{}) : SocketContent(m_file);
    startWith(m_code, content, replyTextCompletion(std::move(completionBlock)));
}
