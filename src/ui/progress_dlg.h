#pragma once

#include "platform/prompt.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quintor {

// The progress window of long loops: a title line, a bar, the percentage done and a
// Cancel button that only raises a flag the loop polls between items. The loop keeps
// running on the caller's side (no exec()); while the window is shown its owner is
// disabled and every position update lets pending events through, so the program stays
// painted and Cancel can be clicked.
class CProgressDlg : public QDialog, public Progress
{
    Q_OBJECT

public:
    explicit CProgressDlg(const QString &title, QWidget *owner = nullptr);
    ~CProgressDlg() override;

    void setTitle(const QString &title);
    void setRange(int lower, int upper) override;
    void setPosition(int position) override;
    bool cancelled() const override { return m_cancelled; }

    // (position - lower) * 100 / (upper - lower); 100 for an empty range.
    static int percentFor(int lower, int upper, int position);

    QLabel *titleLabel() const { return m_title; }
    QProgressBar *progressBar() const { return m_bar; }
    QLabel *percentLabel() const { return m_percent; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Escape and the window's close button count as Cancel; the window stays up until
    // the loop that owns it ends.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void disableOwner();
    void restoreOwner();
    void pumpEvents();
    void refresh(bool force);

    QLabel *m_title = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_percent = nullptr;
    QPushButton *m_cancel = nullptr;

    QPointer<QWidget> m_owner;
    bool m_ownerDisabledByUs = false;
    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
    int m_shownPercent = -1;
    bool m_cancelled = false;
    bool m_pumping = false;
    QElapsedTimer m_sincePump;
};

} // namespace quintor
