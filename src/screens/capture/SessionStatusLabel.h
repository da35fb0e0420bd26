#pragma once

#include <QLabel>
#include <QPointer>

class ActiveSession;

// The strip's line for the window's session: a command that failed for a
// file (with its exit status), something the session could not do for a
// picture, a review mark written. Empty and hidden until there is news.
class SessionStatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit SessionStatusLabel(QWidget* parent = nullptr);

    // Follows `session`'s news (none: shows nothing more).
    void attach(ActiveSession* session);
    void showNews(const QString& text, bool failure);

private:
    QPointer<ActiveSession> m_session;
    QMetaObject::Connection m_connections[3];
};
