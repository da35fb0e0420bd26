#pragma once

#include "core/NetworkRows.h"
#include "link/records/RouterModel.h"

#include <QWidget>

class QLabel;
class QPushButton;

// One row of the network list (420 by 30): check mark, name, lock, signal,
// forget button and connect button; or the "Others" row with its join button.
class CustomView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 30;

    CustomView(const RouterModel& router, const NetworkRows::RowState& state,
               QWidget* parent = nullptr);

    const RouterModel& router() const { return m_router; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    // CustomMenuItemDelegate.
    void connectRouter(const RouterModel& router, CustomView* cell);
    void deleteRouter(const RouterModel& router);
    void othersNewRouter();

private:
    RouterModel m_router;
    QPushButton* m_connect = nullptr;
    QPushButton* m_delete = nullptr;
};
