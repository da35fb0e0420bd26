#include "widgets/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QtMath>

ElidedLabel::ElidedLabel(QWidget* parent)
    : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    // Painted here as one line; rich text would be laid out by QLabel.
    setTextFormat(Qt::PlainText);
}

QRect ElidedLabel::textRect() const {
    return contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
}

QSize ElidedLabel::extent(int textWidth) const {
    const QMargins frame = contentsMargins();
    return QSize(textWidth + frame.left() + frame.right() + 2 * margin(),
                 fontMetrics().height() + frame.top() + frame.bottom() + 2 * margin());
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect().width());
}

QSize ElidedLabel::sizeHint() const {
    // Rounded up: the rounded advance can fall short of the width elision
    // measures, which would elide the text at its own size hint.
    const int whole = qCeil(QFontMetricsF(font()).horizontalAdvance(text()));
    return extent(whole).boundedTo(maximumSize());
}

QSize ElidedLabel::minimumSizeHint() const {
    // A couple of characters either side of the ellipsis.
    const QFontMetrics metrics = fontMetrics();
    const int few =
        metrics.horizontalAdvance(QStringLiteral("\u2026")) + 4 * metrics.averageCharWidth();
    return extent(few).boundedTo(sizeHint());
}

bool ElidedLabel::event(QEvent* event) {
    // Worked out when asked for, so that it follows every change of text or width.
    if (event->type() == QEvent::ToolTip && isElided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textRect(),
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shownText(), foregroundRole());
}
