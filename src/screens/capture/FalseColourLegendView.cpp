/*
 * Paints the false-colour bands as one row of swatches and names on a translucent rounded strip.
 * The constructor, the width measurement and the painting walk the same band list with the same
 * localized names. Nothing is cached between them, so the row fits its width only while their
 * spacings agree.
 */
#include "screens/capture/FalseColourLegendView.h"

#include "capture/FalseColour.h"
#include "widgets/ZunoTexts.h"

#include <QPainter>

namespace {
constexpr int kSwatch = 12;
constexpr int kGap = 10;
} // namespace

FalseColourLegendView::FalseColourLegendView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("falseColourLegend"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QStringList names;
    for (const FalseColour::Band& band : FalseColour::bands())
        names << ZunoTexts::localized(band.key);
    setAccessibleName(ZunoTexts::localized("False Colour Legend"));
    setAccessibleDescription(names.join(QStringLiteral(", ")));
    setFixedSize(sizeHint());
}

// The sum mirrors the steps of paintEvent(): a band whose name is 30 wide takes 12 + 4 + 30 + 10 =
// 56, and with the base of 8 a lone band asks for 64. A spacing changed here has to change there
// too.
QSize FalseColourLegendView::sizeHint() const {
    int width = 8;
    for (const FalseColour::Band& band : FalseColour::bands())
        width +=
            kSwatch + 4 + fontMetrics().horizontalAdvance(ZunoTexts::localized(band.key)) + kGap;
    return {width, kHeight};
}

void FalseColourLegendView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawRoundedRect(rect(), 4, 4);
    int x = 6;
    const int middle = height() / 2;
    for (const FalseColour::Band& band : FalseColour::bands()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(band.colour));
        painter.drawRect(x, middle - kSwatch / 2, kSwatch, kSwatch);
        x += kSwatch + 4;
        const QString name = ZunoTexts::localized(band.key);
        painter.setPen(Qt::white);
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         name);
        x += fontMetrics().horizontalAdvance(name) + kGap;
    }
}
