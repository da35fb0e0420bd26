#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of mutually exclusive segments, as in a toolbar view switch. Clicking
// a segment selects it and reports its index; a disabled segment cannot be
// chosen.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& labels, QWidget* parent = nullptr);

    int segmentCount() const;
    int selectedSegment() const;
    void setSelectedSegment(int index);
    void setSegmentEnabled(int index, bool enabled);
    bool isSegmentEnabled(int index) const;
    QAbstractButton* segment(int index) const;

Q_SIGNALS:
    void segmentClicked(int index);

private:
    QButtonGroup* m_group;
};
