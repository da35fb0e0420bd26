#pragma once

#include <QFrame>
#include <QMap>

class QToolButton;

// The transient picker of the application's shooting programs, shown below
// the feature button. It closes when the user clicks outside it; choosing a
// program reports the mode and leaves closing to the caller.
class FeaturePopover : public QFrame {
    Q_OBJECT
public:
    explicit FeaturePopover(QWidget* parent = nullptr);

    // Enables only the programs the camera and its shooting mode allow, and
    // has the bracketable properties recomputed for the current mode.
    void featureEnableCheck();
    // Shows the picker with its top centred below `anchor`, moved sideways as
    // far as needed to stay inside the anchor's window (or at least its screen).
    void popUpBelow(const QWidget* anchor);
    // Marks the program now chosen.
    void setChosenMode(long mode);
    // Where the picker goes for an anchor point below the button, within
    // `bounds` where it fits.
    static QPoint placement(const QPoint& belowAnchor, const QSize& size, const QRect& bounds);

    QToolButton* buttonFor(long mode) const { return m_buttons.value(mode); }

Q_SIGNALS:
    void featureModeDidChanged(long mode);
    void popoverDidClose();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QMap<long, QToolButton*> m_buttons;
};
