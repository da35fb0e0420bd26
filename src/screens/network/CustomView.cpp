/*
 * Builds one row of the network list from a router and a precomputed row state. All the work is
 * done in the constructor: it lays out the parts, sets what is visible and wires the buttons to
 * the row's signals. The row keeps its own RouterModel, which the connect and forget signals
 * carry. Nothing updates the parts afterwards, so a changed state needs a new row.
 */
#include "screens/network/CustomView.h"

#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// An empty name still gives a label of the full size, so the columns hold when there is no
// picture. The parent must not be null, as its pixel ratio is read.
QLabel* picture(const QString& name, int extent, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(extent, extent);
    if (!name.isEmpty())
        label->setPixmap(ZunoIcons::pixmap(name, extent, parent->devicePixelRatioF()));
    return label;
}

} // namespace

CustomView::CustomView(const RouterModel& router, const NetworkRows::RowState& state,
                       QWidget* parent)
    : QWidget(parent)
    , m_router(router) {
    setFixedHeight(kHeight);
    setMinimumWidth(kWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(6);
    auto* name = new QLabel(router.routerSSID(), this);
    name->setObjectName(QStringLiteral("routerName"));
    // Shows the network name literally; by default QLabel would interpret a name that looks like
    // markup.
    name->setTextFormat(Qt::PlainText);

    // This row returns early with a join button in m_connect. m_delete stays null, so callers of
    // deleteButton() have to allow for that.
    if (router.isOthers()) {
        row->addSpacing(18);
        row->addWidget(name, 1);
        m_connect = new QPushButton(ZunoTexts::localized("Join Others"), this);
        m_connect->setObjectName(QStringLiteral("joinOthersButton"));
        connect(m_connect, &QPushButton::clicked, this, &CustomView::othersNewRouter);
        row->addWidget(m_connect);
        return;
    }

    auto* check = picture(QStringLiteral("ico_checkmark"), 14, this);
    check->setObjectName(QStringLiteral("checkMark"));
    check->setVisible(state.checkMark);
    // Keeps names aligned whether or not the row is marked.
    check->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The slot has a fixed width of 18 and stays visible itself, so hiding the 14-wide mark inside
    // it does not move the name.
    auto* checkSlot = new QWidget(this);
    checkSlot->setFixedSize(18, 14);
    check->setParent(checkSlot);
    row->addWidget(checkSlot);
    row->addWidget(name, 1);
    auto* lock = picture(QStringLiteral("wifi_lock"), 14, this);
    lock->setObjectName(QStringLiteral("lock"));
    // Unlike the two buttons, a hidden lock gives up its room, and the stretching name takes it.
    lock->setVisible(state.lock);
    row->addWidget(lock);
    auto* signal = picture(state.signalImage, 18, this);
    signal->setObjectName(QStringLiteral("signal"));
    signal->setProperty("image", state.signalImage);
    row->addWidget(signal);

    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setIcon(ZunoIcons::icon(QStringLiteral("ico_cancel_pressed")));
    m_delete->setFlat(true);
    m_delete->setFixedSize(22, 22);
    m_delete->setToolTip(ZunoTexts::localized("Forget Password"));
    QSizePolicy keepRoom = m_delete->sizePolicy();
    // By default a hidden widget leaves the layout; keeping its size holds the signal picture at
    // the same place in each row.
    keepRoom.setRetainSizeWhenHidden(true);
    m_delete->setSizePolicy(keepRoom);
    m_delete->setVisible(state.deleteButton);
    connect(m_delete, &QPushButton::clicked, this, [this] { Q_EMIT deleteRouter(m_router); });
    row->addWidget(m_delete);

    m_connect = new QPushButton(ZunoTexts::localized("Connect"), this);
    m_connect->setObjectName(QStringLiteral("connectButton"));
    // Hidden, yet keeping its room, so the columns line up.
    QSizePolicy keep = m_connect->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_connect->setSizePolicy(keep);
    m_connect->setVisible(state.connectButton);
    connect(m_connect, &QPushButton::clicked, this,
            [this] { Q_EMIT connectRouter(m_router, this); });
    row->addWidget(m_connect);
}
