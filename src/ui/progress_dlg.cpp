#include "ui/progress_dlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace quintor {

namespace {
// Loops call setPosition once per item, a million times and more: events are let through
// at most this often, which keeps the window live without the loop paying for it.
constexpr qint64 kPumpIntervalMs = 50;
} // namespace

CProgressDlg::CProgressDlg(const QString &title, QWidget *owner)
    : QDialog(owner ? owner->window() : nullptr), m_owner(parentWidget())
{
    setObjectName(QStringLiteral("ProgressDlg"));
    // Not exec(): the caller's loop keeps control and drives the window through setPosition.
    // Application-modal while shown, so the only input the rest of the program can receive
    // during the loop is the Cancel click (see pumpEvents).
    setWindowModality(Qt::ApplicationModal);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("ProgressTitle"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setTextVisible(false);
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("ProgressPercent"));
    m_percent->setMinimumWidth(m_percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_bar, 1);
    barRow->addWidget(m_percent);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(barRow);
    layout->addLayout(buttonRow);
    setMinimumWidth(360);

    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    setTitle(title);
    setRange(0, 100);
}

CProgressDlg::~CProgressDlg()
{
    // ~QWidget hides the window only after this class is gone, so hideEvent would not run.
    restoreOwner();
}

void CProgressDlg::setTitle(const QString &title)
{
    m_title->setText(title);
    setWindowTitle(title);
}

int CProgressDlg::percentFor(int lower, int upper, int position)
{
    if (upper == lower)
        return 100; // nothing to do is all done, and no division by zero
    // In 64 bits: a position of a few tens of millions times 100 does not fit an int.
    const qint64 percent = (static_cast<qint64>(position) - lower) * 100 / (static_cast<qint64>(upper) - lower);
    return static_cast<int>(
        std::clamp<qint64>(percent, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void CProgressDlg::setRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    // A bar whose bounds are equal (both 0) would show a busy animation instead of a full bar.
    if (upper == lower)
        m_bar->setRange(0, 1);
    else
        m_bar->setRange(lower, upper);
    refresh(true);
}

void CProgressDlg::setPosition(int position)
{
    m_position = position;
    pumpEvents();
    refresh(false);
}

void CProgressDlg::refresh(bool force)
{
    // Widgets change only when the text does: 100 updates for a loop of any length.
    const int percent = percentFor(m_lower, m_upper, m_position);
    if (!force && percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    if (m_upper == m_lower)
        m_bar->setValue(1);
    else // the bar ignores values outside its range
        m_bar->setValue(std::clamp(m_position, std::min(m_lower, m_upper), std::max(m_lower, m_upper)));
    m_percent->setText(QString::number(percent) + u'%');
}

void CProgressDlg::pumpEvents()
{
    // All events are let through, user input included: ExcludeUserInputEvents would hold
    // the Cancel click back until the loop has finished, and would leave the window
    // unpainted. Re-entrant commands are kept out by the window modality instead: while
    // this window is up, the rest of the program receives no input and ignores close
    // requests, and the owner is disabled too. What still runs inside the loop is timers
    // and queued calls; the lookup tick ignores a tick that arrives inside another, and
    // worker threads that wait on a blocking call into this thread are served rather than
    // left hanging until the loop ends. An event handler that reports progress on this
    // window again does not pump a second time from inside the first.
    if (m_pumping)
        return;
    if (m_sincePump.isValid() && m_sincePump.elapsed() < kPumpIntervalMs)
        return;
    m_pumping = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_sincePump.start();
    m_pumping = false;
}

void CProgressDlg::reject()
{
    m_cancelled = true;
}

void CProgressDlg::closeEvent(QCloseEvent *event)
{
    m_cancelled = true;
    event->ignore();
}

void CProgressDlg::showEvent(QShowEvent *event)
{
    disableOwner();
    QDialog::showEvent(event);
}

void CProgressDlg::hideEvent(QHideEvent *event)
{
    restoreOwner();
    QDialog::hideEvent(event);
}

void CProgressDlg::disableOwner()
{
    if (m_owner && !m_ownerDisabledByUs && m_owner->isEnabled()) {
        m_owner->setEnabled(false);
        m_ownerDisabledByUs = true;
    }
    // Disabling a widget disables its child windows as well, this one included.
    setEnabled(true);
}

void CProgressDlg::restoreOwner()
{
    // An owner that was disabled before (an outer progress window) stays disabled.
    if (m_owner && m_ownerDisabledByUs)
        m_owner->setEnabled(true);
    m_ownerDisabledByUs = false;
}

} // namespace quintor
