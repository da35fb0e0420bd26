/*
 * Shows the latest news of one session as a single line of text. attach() drops the connections to
 * the session followed before and makes three new ones. Each of these turns a signal into one call
 * of showNews(), which sets text, colour and visibility together.
 */
#include "screens/capture/SessionStatusLabel.h"

#include "session/ActiveSession.h"

#include <QFileInfo>

SessionStatusLabel::SessionStatusLabel(QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("sessionStatus"));
    setAccessibleName(QStringLiteral("Session status"));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    hide();
}

void SessionStatusLabel::attach(ActiveSession* session) {
    // Before the first attach() these are empty connections, for which disconnect() does nothing.
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_session = session;
    if (!session)
        return;
    m_connections[0] = connect(session, &ActiveSession::hookFailed, this,
                               [this](const QString& file, const QString& failure) {
                                   // Both places are filled in one pass, so a %2 inside a file
                                   // name stays plain text.
                                   showNews(QStringLiteral("The command for %1 failed: %2")
                                                .arg(QFileInfo(file).fileName(), failure),
                                            true);
                               });
    m_connections[1] = connect(session, &ActiveSession::problem, this,
                               [this](const QString& text) { showNews(text, true); });
    m_connections[2] = connect(
        session, &ActiveSession::pictureMarked, this,
        [this](const QString& path, const QString& mark, const QString& error) {
            const QString name = QFileInfo(path).fileName();
            // An error takes the place of the mark's text and is shown in the failure colour.
            showNews(error.isEmpty() ? QStringLiteral("%1: %2 in its sidecar").arg(name, mark)
                                     : error,
                     !error.isEmpty());
        });
}

void SessionStatusLabel::showNews(const QString& text, bool failure) {
    setText(text);
    setStyleSheet(failure ? QStringLiteral("color: #ff6b6b;") : QStringLiteral("color: #b0b8c0;"));
    setVisible(!text.isEmpty());
}
