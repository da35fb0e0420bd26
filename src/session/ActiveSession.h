#pragma once

#include "session/SessionSettings.h"
#include "session/SessionStore.h"

#include <QObject>
#include <memory>

class SessionDelivery;
class ZUNOFileManager;

// The window's session: the store's current one, given to the file manager
// as the placement of every download (the capture's automatic download and
// the album's), and taken back when there is none. The session's events are
// passed on for the window to show.
class ActiveSession : public QObject {
    Q_OBJECT
public:
    ActiveSession(ZUNOFileManager& files, SessionStore store = SessionStore(),
                  QObject* parent = nullptr);
    ~ActiveSession() override;

    SessionStore& store() { return m_store; }
    // The current session, if any, with the settings it was started with.
    SessionDelivery* delivery() const { return m_delivery.get(); }
    // Saves `settings`, makes it the current session and puts it to work;
    // an empty name returns to the download folder and the camera's names.
    void use(const SessionSettings& settings);
    // Puts the store's current session to work (at start-up).
    void restore();
    // Writes the review mark of `key` (1-5 a rating, 6-9 a colour label)
    // into the sidecar of the downloaded picture at `path`, on the storage
    // worker; false, and nothing written, for a key that marks nothing.
    bool markPicture(const QString& path, int key);

signals:
    void hookFailed(const QString& file, const QString& failure);
    void problem(const QString& text);
    void pictureFiled(const QString& path);
    // `mark`: "rating 4", "label Green"; `error`: empty when it is in the
    // sidecar.
    void pictureMarked(const QString& path, const QString& mark, const QString& error);

private:
    void start(const std::optional<SessionSettings>& settings);

    ZUNOFileManager& m_files;
    SessionStore m_store;
    std::shared_ptr<SessionDelivery> m_delivery;
};
