/*
 * Keeps two texts, one about the catch-up and one about the download queue, and rebuilds the label
 * from both when either changes. A signal from the recovery or its queue replaces just its own
 * text, and showTexts() then joins the ones that are not empty.
 */
#include "screens/capture/CaptureStatusLine.h"

#include "capture/CaptureRecovery.h"
#include "widgets/ZunoTexts.h"

CaptureStatusLine::CaptureStatusLine(CaptureRecovery& recovery, QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("captureStatusLine"));
    setWordWrap(true);
    // Plain text, because a failure reason taken in from elsewhere could hold characters that Qt
    // would otherwise read as markup.
    setTextFormat(Qt::PlainText);
    hide();
    connect(&recovery, &CaptureRecovery::caughtUp, this, [this](int broughtIn, const QString&) {
        // A catch-up that found nothing leaves what the last one said.
        if (broughtIn > 0) {
            m_broughtIn = broughtInText(broughtIn);
            showTexts();
        }
    });
    connect(&recovery.queue(), &DownloadQueue::changed, this,
            [this](int waiting, const QString& lastFailure) {
                m_waiting = waitingText(waiting, lastFailure);
                showTexts();
            });
    // The queue may hold downloads before this label exists, and its signal tells of later
    // changes, so the present state is read once here.
    m_waiting = waitingText(recovery.queue().waiting(), recovery.queue().lastFailure());
    showTexts();
}

QString CaptureStatusLine::broughtInText(int broughtIn) {
    if (broughtIn <= 0)
        return {};
    return broughtIn == 1 ? ZunoTexts::localized("Picture Brought In")
                          : ZunoTexts::localized(QStringLiteral("Pictures Brought In"),
                                                 {QString::number(broughtIn)});
}

QString CaptureStatusLine::waitingText(int waiting, const QString& lastFailure) {
    // With nothing waiting, the last failure is not mentioned either.
    if (waiting <= 0)
        return {};
    QString text = waiting == 1 ? ZunoTexts::localized("Download Waiting")
                                : ZunoTexts::localized(QStringLiteral("Downloads Waiting"),
                                                       {QString::number(waiting)});
    // The reason may be the box's own text: kept to a line's worth.
    if (!lastFailure.isEmpty())
        text += QStringLiteral(", ") + ZunoTexts::localized(QStringLiteral("Download Last Failure"),
                                                            {lastFailure.left(160)});
    return text;
}

void CaptureStatusLine::showTexts() {
    QStringList lines;
    for (const QString& text : {m_broughtIn, m_waiting})
        if (!text.isEmpty())
            lines << text;
    setText(lines.join(u'\n'));
    // With both texts empty the label hides, so it takes no room in a layout.
    setVisible(!lines.isEmpty());
}
