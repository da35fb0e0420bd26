#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

// Base of the four firmware commands: each sends one carried file unchanged
// as its content and passes the reply text on. The file is read once, when
// the command object is made; a missing file sends a header of length 0 and
// no content.
class FirmwareFileSocketClient : public BaseSocketClient {
public:
    // The box may take minutes over a check or a transfer before it answers.
    static constexpr int kFirmwareSilenceTimeoutMs = 300000;

    int silenceTimeoutMs() const override { return kFirmwareSilenceTimeoutMs; }
    // The file as sent; empty when it is not packaged.
    const QByteArray& fileContent() const { return m_file; }
    // Sends `content` in place of the carried file: the bytes the caller has
    // checked, or a file the user chose.
    void sendContent(const QByteArray& content, Completion<QString> completionBlock);

protected:
    FirmwareFileSocketClient(const QString& code, const QString& name, const QString& type);

    void sendFile(Completion<QString> completionBlock);

private:
    const QString m_code;
    const QByteArray m_file;
};
