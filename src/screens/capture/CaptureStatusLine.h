#pragma once

#include <QLabel>

class CaptureRecovery;

// The line under the thumbnail strip that says what the catch-up brought in
// after the link was back ("7 pictures taken while disconnected were brought
// in") and what still waits for a download ("3 downloads waiting", with why
// the last one failed). Hidden while there is nothing to say.
class CaptureStatusLine : public QLabel {
    Q_OBJECT
public:
    explicit CaptureStatusLine(CaptureRecovery& recovery, QWidget* parent = nullptr);

    // The texts, for the catch-up's count and the queue's state.
    static QString broughtInText(int broughtIn);
    static QString waitingText(int waiting, const QString& lastFailure);

private:
    void showTexts();

    QString m_broughtIn;
    QString m_waiting;
};
