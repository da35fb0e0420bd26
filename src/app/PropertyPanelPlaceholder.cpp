/*
 * Stacks a bold, wrapping camera name above a greyed caption on a plain coloured panel. The label
 * itself holds the name, so reading it back gives the last text set. The enabled flag is stored
 * without changing anything on screen.
 */
#include "app/PropertyPanelPlaceholder.h"

#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QLabel>
#include <QVBoxLayout>

PropertyPanelPlaceholder::PropertyPanelPlaceholder(QWidget* parent)
    : LayerView(ZunoStyle::backgroundColor(), parent)
    , m_cameraName(new QLabel(this))
    , m_title(new QLabel(this)) {
    setObjectName(QStringLiteral("masterVC"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 16, 12, 16);
    layout->setSpacing(8);

    m_cameraName->setObjectName(QStringLiteral("cameraName"));
    m_cameraName->setWordWrap(true);
    m_cameraName->setAlignment(Qt::AlignHCenter);
    QFont nameFont = m_cameraName->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.15);
    m_cameraName->setFont(nameFont);

    m_title->setText(ZunoTexts::localized("Camera Properties"));
    m_title->setAlignment(Qt::AlignHCenter);
    // A disabled label is drawn in the palette's disabled colours, which greys the caption.
    m_title->setEnabled(false);

    layout->addWidget(m_cameraName);
    layout->addWidget(m_title);
    // Takes up the spare height so that both labels stay at the top.
    layout->addStretch(1);
}

QString PropertyPanelPlaceholder::cameraName() const {
    return m_cameraName->text();
}

void PropertyPanelPlaceholder::setCameraName(const QString& text) {
    m_cameraName->setText(text);
}

void PropertyPanelPlaceholder::setButtonsEnabled(bool enabled) {
    m_buttonsEnabled = enabled;
}

void PropertyPanelPlaceholder::reload() {
    // Counted before the signal, so a directly connected slot already reads the new count.
    ++m_reloadCount;
    Q_EMIT reloaded();
}
