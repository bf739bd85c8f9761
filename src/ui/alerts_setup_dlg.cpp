/*
 * Shows the alert settings as a two-column tree: bold categories, then each setting's caption in
 * the name column and its value in the value column. Values are edited in place through a delegate
 * that picks a spin box, combo box, multi-line box or line edit by the item's kind. Each edit
 * reaches the profile at once: itemChanged leads to OnItemChanged and StoreValue, which validates
 * the value and writes the profile entry, or the keyring for the password. FillGrid then rereads
 * every value, so a refused edit shows the stored one again, while m_filling keeps FillGrid's own
 * writes from being stored back. ApplyDependencies greys out options whose switch is off and hides
 * the matching test buttons; a test mail runs on its own thread, and the script test goes through
 * CHttpGetArray.
 */
#include "ui/alerts_setup_dlg.h"

#include "lookup/alert_delivery.h"
#include "lookup/relookup.h"
#include "lookup/smtp.h"
#include "lookup/whois_alerts.h"
#include "net/http_engine.h"
#include "platform/prompt.h"
#include "platform/secrets.h"
#include "platform/settings_keys.h"
#include "ui/dialog_placement.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <variant>

namespace quintor {

namespace {

// All four roles live on the name column: the item's kind, the spin box range and the description
// text.
constexpr int kKindRole = Qt::UserRole;
constexpr int kLowestRole = Qt::UserRole + 1;
constexpr int kHighestRole = Qt::UserRole + 2;
constexpr int kDescriptionRole = Qt::UserRole + 3;
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
// Caps both the line editors and any text StoreValue accepts.
constexpr int kMaxTextLength = 4096;
constexpr int kMultiLineEditorLines = 5;
constexpr int kTestMailWaitSecs = 5;

using Kind = CAlertsSetupDlg::ItemKind;

// Each grid item and the profile entry behind it. The password is not among them: it lives in
// the keyring.
using Entry = std::variant<IntSetting, TextSetting>;

// Built once on first use; keys are the settings' key names, which are also the grid captions. A
// caption missing here is skipped by FillGrid and refused by StoreValue.
const QHash<QString, Entry> &entries()
{
    static const QHash<QString, Entry> table = [] {
        QHash<QString, Entry> t;
        for (const IntSetting &s :
             {Setting::AlertsByEmail, Setting::AlertsByWebScript, Setting::AlertTrayPopup,
              Setting::DisableOnFailedWhois, Setting::ExpiryHighlightDays, Setting::AlertOnDomainModifications,
              Setting::AlertOnPingFailure, Setting::OnHttpFailure, Setting::AlertOnDnsChange, Setting::PostAsUtf8,
              Setting::AutoWhois, Setting::WhoisIntervalMinutes, Setting::AutoDns, Setting::DnsIntervalMinutes,
              Setting::AutoHomePage, Setting::HttpIntervalMinutes, Setting::AutoPing, Setting::PingIntervalMinutes})
            t.insert(s.keyName(), s);
        for (const TextSetting &s :
             {Setting::ExpiryAlertDays, Setting::MailFromName, Setting::MailFromEmail, Setting::MailToName,
              Setting::MailToEmail, Setting::MailSubject, Setting::SmtpServer, Setting::SmtpPort, Setting::MailHeader,
              Setting::MailFooter, Setting::SmtpLogin, Setting::SmtpSecurity, Setting::SmtpCaFile, Setting::ScriptUrl,
              Setting::ScriptPostVariable})
            t.insert(s.keyName(), s);
        return t;
    }();
    return table;
}

// The kind is stored only on the name column, so an index in the value column is read through its
// sibling.
Kind kindOf(const QModelIndex &index)
{
    return static_cast<Kind>(index.siblingAtColumn(kNameColumn).data(kKindRole).toInt());
}

// Example: "a\r\nb\rc" becomes "a\nb\nc"; pairs are replaced first so that "\r\n" yields one line
// feed, not two.
QString withLineFeeds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The value column's editors. A switch has none: its check box is the editor.
class AlertGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Returning nullptr opens no editor, so the name column is never edited.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        if (index.column() != kValueColumn)
            return nullptr;
        switch (kindOf(index)) {
        case Kind::SwitchItem:
            // A switch is toggled through its check box, which raises itemChanged directly.
            return nullptr;
        case Kind::NumberItem: {
            auto *spin = new QSpinBox(parent);
            const QModelIndex name = index.siblingAtColumn(kNameColumn);
            // The range comes from the roles AddItem stored, for example 7 to 180 for the expiry
            // highlight days.
            spin->setRange(name.data(kLowestRole).toInt(), name.data(kHighestRole).toInt());
            spin->setFrame(false);
            return spin;
        }
        case Kind::ChoiceItem: {
            auto *combo = new QComboBox(parent);
            // setEditorData then selects the entry that matches the stored value.
            combo->addItems(SmtpSecurityChoices());
            return combo;
        }
        case Kind::MultiLineItem: {
            auto *edit = new QPlainTextEdit(parent);
            edit->setTabChangesFocus(true);
            return edit;
        }
        case Kind::PasswordItem:
        case Kind::TextItem:
            break;
        }
        auto *line = new QLineEdit(parent);
        line->setMaxLength(kMaxTextLength);
        line->setFrame(false);
        if (kindOf(index) == Kind::PasswordItem) {
            line->setEchoMode(QLineEdit::Password);
            line->setPlaceholderText(QStringLiteral("new password"));
        }
        return line;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            spin->setValue(text.toInt());
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // MatchFixedString compares without case; a stored value that is not among the choices
            // gives -1, and max selects the first entry instead.
            combo->setCurrentIndex(std::max(0, combo->findText(text, Qt::MatchFixedString)));
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(editor)) {
            edit->setPlainText(withLineFeeds(text));
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // The password is never put back into an editor: typing replaces it.
            if (kindOf(index) != Kind::PasswordItem)
                line->setText(text);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString text;
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            // Commits digits that were typed but not yet taken over by the spin box.
            spin->interpretText();
            text = QString::number(spin->value());
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            text = combo->currentText();
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(editor)) {
            text = edit->toPlainText();
            // Both sides are compared with plain line feeds because the stored text holds CR LF;
            // unchanged text returns early, so nothing is stored.
            if (text == withLineFeeds(index.data(Qt::EditRole).toString()))
                return;
            // The profile keeps the line ends the mail goes out with.
            text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            text = line->text();
            // Leaving the password editor without typing keeps the password.
            if (kindOf(index) == Kind::PasswordItem && text.isEmpty())
                return;
        }
        // setData raises itemChanged, which leads to OnItemChanged and StoreValue.
        model->setData(index, text, Qt::EditRole);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        QRect rect = option.rect;
        if (kindOf(index) == Kind::MultiLineItem)
            rect.setHeight(std::max(rect.height(), editor->fontMetrics().lineSpacing() * kMultiLineEditorLines + 8));
        editor->setGeometry(rect);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A multi-line value is shown on one row, with each line end drawn as " ↵ ".
        if (index.column() == kValueColumn && kindOf(index) == Kind::MultiLineItem)
            option->text =
                withLineFeeds(option->text).replace(QLatin1Char('\n'), QStringLiteral(" %1 ").arg(QChar(0x21B5)));
    }
};

class AlertGrid : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTreeWidget::resizeEvent(event);
        // The name column follows 45% of the viewport on every resize; for example, 500 px gives
        // 225 px.
        setColumnWidth(kNameColumn, viewport()->width() * 45 / 100);
    }
};

// The test mail goes out on a thread of its own, which may outlive the dialog: the job belongs
// to the window that opened it and ends itself once the dialogue is over.
class TestMailJob : public QObject
{
    Q_OBJECT

public:
    // The request is moved into the thread's lambda, so the job keeps no copy of it.
    TestMailJob(SmtpRequest request, QObject *owner) : QObject(owner)
    {
        m_thread = QThread::create([this, request = std::move(request)] { m_result = SmtpSend(request); });
        // QThread::finished is delivered in the job's thread after SmtpSend has returned, so
        // m_result is complete when it is read here.
        connect(m_thread, &QThread::finished, this, [this] {
            emit finished(m_result);
            deleteLater();
        });
        m_thread->start();
    }
    // Waiting before deleting keeps a QThread from being destroyed while it runs, even when the
    // owner goes away mid-send.
    ~TestMailJob() override
    {
        m_thread->wait();
        delete m_thread;
    }

signals:
    void finished(const SmtpResult &result);

private:
    QThread *m_thread = nullptr;
    SmtpResult m_result; // written by the thread before it finishes
};

// The text form of a switch that StoreValue parses back: only "1" and "0" are accepted.
QString switchText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Where the password is kept, said for the user.
QString passwordWhereText(Secrets::Store where)
{
    switch (where) {
    case Secrets::Store::Keyring:
        return QStringLiteral("The password is kept in the desktop keyring.");
    case Secrets::Store::Session:
        return QStringLiteral("No desktop keyring: the password is kept until the program ends.");
    case Secrets::Store::Profile:
        return QStringLiteral("The password is stored in the profile, readable by anyone who can read your files.");
    case Secrets::Store::None:
        break;
    }
    return QStringLiteral("No password is kept.");
}

} // namespace

CAlertsSetupDlg::CAlertsSetupDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Alerts Setup"));
    setObjectName(QStringLiteral("AlertsSetupDlg"));
    setSizeGripEnabled(true);

    m_grid = new AlertGrid(this);
    m_grid->setObjectName(QStringLiteral("Alert Settings"));
    m_grid->setColumnCount(2);
    m_grid->setHeaderHidden(true);
    m_grid->setUniformRowHeights(true);
    m_grid->setItemDelegate(new AlertGridDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->header()->setStretchLastSection(true);
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description->setMinimumHeight(m_description->fontMetrics().lineSpacing() * 3);
    m_description->setFrameShape(QFrame::StyledPanel);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_testEmail = new QPushButton(QStringLiteral("&Test Email"), this);
    m_testScript = new QPushButton(QStringLiteral("Test Web Script"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    // A keyring that answers late (after asking the user to create one) takes the password over.
    connect(Secrets::notifier(), &Secrets::Notifier::keyringAnswered, this,
            [this](const QString &name, Secrets::Store where) {
                // Other secrets are ignored, and so are answers that arrive while StorePassword's
                // question is open; StorePassword reads the keyring itself once the question is
                // answered.
                if (name != Secrets::SmtpPassword || m_askingWhereToKeep)
                    return;
                FillGrid();
                m_status->setText(passwordWhereText(where));
            });
    // Return belongs to the grid's editors, never to a button.
    for (QPushButton *b : {m_testEmail, m_testScript, m_close})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_testEmail);
    buttons->addWidget(m_testScript);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_description);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    // Results of the test post arrive in OnScriptResult.
    m_http = std::make_unique<CHttpGetArray>(this, [this](const HttpResult &r) { OnScriptResult(r); });

    // The grid must be built before it is filled, since FillGrid walks m_items; itemChanged is
    // connected only afterwards.
    BuildGrid();
    FillGrid();

    connect(m_grid, &QTreeWidget::itemChanged, this, &CAlertsSetupDlg::OnItemChanged);
    connect(m_grid, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { ShowDescription(current); });
    connect(m_testEmail, &QPushButton::clicked, this, &CAlertsSetupDlg::OnTestEmail);
    connect(m_testScript, &QPushButton::clicked, this, &CAlertsSetupDlg::OnTestWebScript);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    resize(560, 640);
    // Called after the default size, so a saved placement wins.
    RestoreDialogPlacement(this, kAlertsSetupPlacement);
}

CAlertsSetupDlg::~CAlertsSetupDlg()
{
    // A test post still running is abandoned with the dialog.
    if (m_http)
        m_http->CancelAll();
}

// Adds categories and items in display order. Every caption is also its key in m_items, so
// captions must be unique, including category titles, which ApplyDependencies looks up by name.
void CAlertsSetupDlg::BuildGrid()
{
    QTreeWidgetItem *alerts = AddCategory(QStringLiteral("Alerts"));
    AddItem(alerts, Setting::AlertsByEmail.keyName(), Kind::SwitchItem,
            QStringLiteral("Please use the web-script option if you have problems with SMTP email."));
    AddItem(alerts, Setting::AlertsByWebScript.keyName(), Kind::SwitchItem,
            QStringLiteral("Post the alerts to a script on a web server."));
    AddItem(alerts, Setting::AlertTrayPopup.keyName(), Kind::SwitchItem,
            QStringLiteral("Show a notice on the desktop when there are new alerts (at most one in five minutes)."));
    AddItem(alerts, Setting::DisableOnFailedWhois.keyName(), Kind::SwitchItem,
            QStringLiteral("Check this option to disable alert monitoring when a whois lookup fails."));
    AddItem(alerts, Setting::ExpiryHighlightDays.keyName(), Kind::NumberItem,
            QStringLiteral("Domain Manager rows whose registration expires within this many days are highlighted."), 7,
            180);
    AddItem(alerts, Setting::ExpiryAlertDays.keyName(), Kind::TextItem,
            QStringLiteral("Raise an alert when a registration comes within these numbers of days of its expiry "
                           "(comma-separated, for example 30,7,1); empty: no expiry alerts."));

    QTreeWidgetItem *generate = AddCategory(QStringLiteral("Generate Alerts"));
    AddItem(generate, Setting::AlertOnDomainModifications.keyName(), Kind::SwitchItem,
            QStringLiteral("Generate alerts when a domain whois record is modified."));
    AddItem(generate, Setting::AlertOnPingFailure.keyName(), Kind::SwitchItem,
            QStringLiteral("Generate alerts when the server that hosts a domain fails a ping test."));
    AddItem(generate, Setting::OnHttpFailure.keyName(), Kind::SwitchItem,
            QStringLiteral("Generate alerts when the server that hosts a domain fails a home page http check."));
    AddItem(generate, Setting::AlertOnDnsChange.keyName(), Kind::SwitchItem,
            QStringLiteral("Generate alerts when the IP corresponding to the domain is changed."));

    QTreeWidgetItem *mail = AddCategory(QStringLiteral("Email Options"));
    for (const TextSetting &s : {Setting::MailFromName, Setting::MailFromEmail, Setting::MailToName,
                                 Setting::MailToEmail, Setting::MailSubject, Setting::SmtpServer, Setting::SmtpPort})
        AddItem(mail, s.keyName(), Kind::TextItem);
    // These two descriptions are set afterwards because the loop above adds items without one.
    m_items.value(Setting::MailToEmail.keyName())
        ->setData(kNameColumn, kDescriptionRole, QStringLiteral("One address, or several separated by \";\"."));
    m_items.value(Setting::SmtpPort.keyName())
        ->setData(kNameColumn, kDescriptionRole,
                  QStringLiteral("25 or 587 with STARTTLS, 465 with TLS from the start."));
    AddItem(mail, Setting::MailHeader.keyName(), Kind::MultiLineItem,
            QStringLiteral("Text placed before the alerts in each mail."));
    AddItem(mail, Setting::MailFooter.keyName(), Kind::MultiLineItem,
            QStringLiteral("Text placed after the alerts in each mail."));
    AddItem(mail, Setting::SmtpLogin.keyName(), Kind::TextItem,
            QStringLiteral("The user name of the mail server; empty: no login."));
    // The password row's caption is the secret's name, which StoreValue routes to StorePassword.
    AddItem(mail, Secrets::SmtpPassword, Kind::PasswordItem);
    AddItem(mail, Setting::SmtpSecurity.keyName(), Kind::ChoiceItem,
            QStringLiteral("starttls (or starttls-required): STARTTLS, and no mail when the server does not offer "
                           "it; tls: TLS from the first byte (port 465); plain: never TLS, so the login and the "
                           "password travel unencrypted."));
    AddItem(mail, Setting::SmtpCaFile.keyName(), Kind::TextItem,
            QStringLiteral("A file of certificates to trust besides the system's (a server with its own "
                           "certificate); empty: the system's only."));

    QTreeWidgetItem *script = AddCategory(QStringLiteral("Web Script Options"));
    AddItem(script, Setting::ScriptUrl.keyName(), Kind::TextItem,
            QStringLiteral("The address the alerts are posted to (http or https)."));
    AddItem(script, Setting::ScriptPostVariable.keyName(), Kind::TextItem,
            QStringLiteral("The name of the form field that carries the alert text."));
    AddItem(script, Setting::PostAsUtf8.keyName(), Kind::SwitchItem,
            QStringLiteral("Convert the POST data to UTF-8. Use UTF-8 to ensure that International Domain Names are "
                           "posted properly."));

    QTreeWidgetItem *auto_ = AddCategory(QStringLiteral("Auto Lookups"));
    // Each automatic lookup switch gets its interval as a child row, from 5 to 43200 minutes.
    const struct
    {
        IntSetting on, minutes;
        const char *what;
    } kinds[] = {{Setting::AutoWhois, Setting::WhoisIntervalMinutes, "whois lookups"},
                 {Setting::AutoDns, Setting::DnsIntervalMinutes, "DNS checks"},
                 {Setting::AutoHomePage, Setting::HttpIntervalMinutes, "home page checks"},
                 {Setting::AutoPing, Setting::PingIntervalMinutes, "ping checks"}};
    for (const auto &k : kinds) {
        QTreeWidgetItem *on =
            AddItem(auto_, k.on.keyName(), Kind::SwitchItem,
                    QStringLiteral("Check the Domain Manager's domains automatically: %1.").arg(QLatin1String(k.what)));
        AddItem(on, k.minutes.keyName(), Kind::NumberItem,
                QStringLiteral("A domain is checked again when its last check is this many minutes old."), 5, 43200);
    }
    m_grid->expandAll();
}

// A category is only enabled: neither selectable nor editable, and spanned; FillGrid recognizes
// categories by exactly these flags.
QTreeWidgetItem *CAlertsSetupDlg::AddCategory(const QString &caption)
{
    auto *item = new QTreeWidgetItem(m_grid, {caption});
    item->setFlags(Qt::ItemIsEnabled);
    item->setFirstColumnSpanned(true);
    QFont font = item->font(kNameColumn);
    font.setBold(true);
    item->setFont(kNameColumn, font);
    m_items.insert(caption, item);
    return item;
}

QTreeWidgetItem *CAlertsSetupDlg::AddItem(QTreeWidgetItem *parent, const QString &caption, ItemKind kind,
                                          const QString &description, int lowest, int highest)
{
    auto *item = new QTreeWidgetItem(parent, {caption, QString()});
    item->setData(kNameColumn, kKindRole, static_cast<int>(kind));
    item->setData(kNameColumn, kLowestRole, lowest);
    item->setData(kNameColumn, kHighestRole, highest);
    item->setData(kNameColumn, kDescriptionRole, description);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Switches are checkable, not editable, so their value changes only through the check state.
    flags |= kind == Kind::SwitchItem ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    item->setFlags(flags);
    if (!description.isEmpty())
        item->setToolTip(kNameColumn, description);
    m_items.insert(caption, item);
    return item;
}

void CAlertsSetupDlg::FillGrid()
{
    // Every setText and setCheckState below raises itemChanged; OnItemChanged ignores them while
    // this is set.
    m_filling = true;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        QTreeWidgetItem *item = it.value();
        const auto kind = static_cast<Kind>(item->data(kNameColumn, kKindRole).toInt());
        if (item->flags() == Qt::ItemIsEnabled && item->isFirstColumnSpanned())
            continue; // a category
        if (kind == Kind::PasswordItem) {
            // Only its length shows; the keyring is asked once per fill.
            QString password;
            // Secrets::Get fills the password and reports where it is kept; the grid shows one
            // star per character.
            const QString where = passwordWhereText(Secrets::Get(Secrets::SmtpPassword, password));
            item->setText(kValueColumn, QString(password.size(), QLatin1Char('*')));
            item->setData(kNameColumn, kDescriptionRole, where);
            item->setToolTip(kNameColumn, where);
            continue;
        }
        // The iterator key is the caption, which is also the key into the settings table.
        const auto entry = entries().find(it.key());
        if (entry == entries().cend())
            continue;
        if (const auto *i = std::get_if<IntSetting>(&entry.value())) {
            if (kind == Kind::SwitchItem)
                item->setCheckState(kValueColumn, i->isOn() ? Qt::Checked : Qt::Unchecked);
            else
                item->setText(kValueColumn, QString::number(i->get()));
        } else {
            item->setText(kValueColumn, std::get<TextSetting>(entry.value()).get());
        }
    }
    m_filling = false;
    // Switch states may have changed, so the dependent rows and buttons are worked out again from
    // the fresh values.
    ApplyDependencies();
}

void CAlertsSetupDlg::ApplyDependencies()
{
    // True only when the switch's row exists and is ticked.
    auto on = [this](const IntSetting &s) {
        const QTreeWidgetItem *item = m_items.value(s.keyName());
        return item && item->checkState(kValueColumn) == Qt::Checked;
    };
    const bool byEmail = on(Setting::AlertsByEmail);
    const bool byScript = on(Setting::AlertsByWebScript);
    // setDisabled on an item raises itemChanged; the blocker keeps these changes away from
    // OnItemChanged.
    const QSignalBlocker blocker(m_grid);
    m_items.value(QStringLiteral("Email Options"))->setDisabled(!byEmail);
    m_items.value(QStringLiteral("Web Script Options"))->setDisabled(!byScript);
    const std::pair<IntSetting, IntSetting> pairs[] = {{Setting::AutoWhois, Setting::WhoisIntervalMinutes},
                                                       {Setting::AutoDns, Setting::DnsIntervalMinutes},
                                                       {Setting::AutoHomePage, Setting::HttpIntervalMinutes},
                                                       {Setting::AutoPing, Setting::PingIntervalMinutes}};
    // An interval row is greyed out while its automatic lookup is off.
    for (const auto &[sw, minutes] : pairs)
        m_items.value(minutes.keyName())->setDisabled(!on(sw));
    m_testEmail->setVisible(byEmail);
    m_testScript->setVisible(byScript);
}

void CAlertsSetupDlg::OnItemChanged(QTreeWidgetItem *item, int column)
{
    // Changes in the name column and the writes made during a fill are not stored.
    if (m_filling || column != kValueColumn)
        return;
    const QString caption = item->text(kNameColumn);
    const auto kind = static_cast<Kind>(item->data(kNameColumn, kKindRole).toInt());
    const QString value =
        kind == Kind::SwitchItem ? switchText(item->checkState(kValueColumn) == Qt::Checked) : item->text(kValueColumn);
    // A successful edit of a switch refills the grid so dependencies follow; for the password, a
    // refill updates the stars and the storage text.
    if (!StoreValue(caption, value))
        FillGrid(); // the stored value stays and shows again
    else if (kind == Kind::SwitchItem || kind == Kind::PasswordItem)
        FillGrid();
}

bool CAlertsSetupDlg::StoreValue(const QString &caption, const QString &value)
{
    // The password never goes through the profile table.
    if (caption == Secrets::SmtpPassword)
        return StorePassword(value);
    const auto entry = entries().find(caption);
    if (entry == entries().cend())
        return false;
    if (const auto *i = std::get_if<IntSetting>(&entry.value())) {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        const QTreeWidgetItem *item = m_items.value(caption);
        const auto kind = static_cast<Kind>(item->data(kNameColumn, kKindRole).toInt());
        // A non-number is refused, and a switch accepts only 0 or 1.
        if (!ok || (kind == Kind::SwitchItem && n != 0 && n != 1))
            return false;
        // Example: "200" for the expiry highlight days exceeds 180, so it is refused, and the
        // refill shows the old value again.
        if (kind == Kind::NumberItem &&
            (n < item->data(kNameColumn, kLowestRole).toInt() || n > item->data(kNameColumn, kHighestRole).toInt()))
            return false;
        if (!i->set(n)) {
            m_status->setText(QStringLiteral("The setting could not be written to the profile."));
            return false;
        }
        return true;
    }
    const TextSetting &t = std::get<TextSetting>(entry.value());
    QString text = value;
    // Text longer than 4096 characters is refused without a status message.
    if (text.size() > kMaxTextLength)
        return false;
    if (t.key == Setting::SmtpSecurity.key) {
        SmtpSecurity security;
        if (!ParseSmtpSecurity(text.trimmed(), security))
            return false;
        // The security mode is stored in the spelling SmtpSecurityName gives the parsed value,
        // whatever case was typed.
        text = SmtpSecurityName(security);
    } else if (t.key == Setting::ExpiryAlertDays.key) {
        // Only whole numbers of days; anything else would silently switch the alerts off.
        const QStringList pieces = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &p : pieces) {
            bool ok = false;
            // A failed toInt returns 0, so the <= 0 test also catches text that is not a number;
            // "0" and "-5" are refused as well.
            if (p.trimmed().toInt(&ok) <= 0 || !ok) {
                m_status->setText(QStringLiteral("\"%1\": please list whole numbers of days above 0, separated by "
                                                 "commas.")
                                      .arg(t.keyName()));
                return false;
            }
        }
    } else if (t.key == Setting::SmtpPort.key && !text.trimmed().isEmpty()) {
        // An empty port is allowed through unchecked.
        bool ok = false;
        const int port = text.trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            m_status->setText(QStringLiteral("\"SMTP Port\" is a number from 1 to 65535."));
            return false;
        }
    }
    if (!t.set(text)) {
        m_status->setText(QStringLiteral("The setting could not be written to the profile."));
        return false;
    }
    return true;
}

bool CAlertsSetupDlg::StorePassword(const QString &value)
{
    // The false argument asks for no profile copy; r.where reports where the password ended up.
    Secrets::StoreResult r = Secrets::Set(Secrets::SmtpPassword, value, false);
    // Remembers the latest value, so that the check after the question compares the keyring with
    // the newest password.
    m_newestPassword = value;
    if (m_askingWhereToKeep) {
        // The question about the first password is still open; its answer covers this one too.
        m_status->setText(passwordWhereText(r.where));
        return true;
    }
    // Clearing the password asks nothing.
    if (!value.isEmpty() && r.where == Secrets::Store::Session) {
        // Without a keyring the user chooses between typing it again each session and a
        // password readable in the profile.
        m_askingWhereToKeep = true;
        const Prompt::Answer answer = askQuestion(
            r.note + QStringLiteral("\n\nStore it in the profile instead, where anyone who can read your files "
                                    "can read it?"),
            Prompt::YesNo);
        m_askingWhereToKeep = false;
        // A keyring that answered while the question was open holds the password already.
        QString kept;
        // The keyring wins if it now holds the newest password. Otherwise a Yes stores the
        // password in the profile, and a No reports wherever it is now kept.
        const Secrets::Store now = Secrets::Get(Secrets::SmtpPassword, kept);
        if (now == Secrets::Store::Keyring && kept == m_newestPassword)
            r.where = Secrets::Store::Keyring;
        else if (answer == Prompt::Yes)
            r = Secrets::Set(Secrets::SmtpPassword, m_newestPassword, true);
        else
            r.where = now;
        // The refill shows the stars and the storage text for the outcome.
        FillGrid();
    }
    m_status->setText(passwordWhereText(r.where));
    return true;
}

void CAlertsSetupDlg::ShowDescription(QTreeWidgetItem *item)
{
    m_description->setText(item ? item->data(kNameColumn, kDescriptionRole).toString() : QString());
}

QString CAlertsSetupDlg::gridValue(const QString &caption) const
{
    const QTreeWidgetItem *item = m_items.value(caption);
    if (!item)
        return {};
    // A switch reports "1" or "0" from its check state; any other row reports its shown text,
    // which for the password is stars.
    if (static_cast<Kind>(item->data(kNameColumn, kKindRole).toInt()) == Kind::SwitchItem &&
        (item->flags() & Qt::ItemIsUserCheckable))
        return switchText(item->checkState(kValueColumn) == Qt::Checked);
    return item->text(kValueColumn);
}

// Follows the same path as an edit in the grid and refuses disabled rows, categories and unknown
// captions; the grid is refilled either way.
bool CAlertsSetupDlg::SetGridValue(const QString &caption, const QString &value)
{
    QTreeWidgetItem *item = m_items.value(caption);
    if (!item || item->isDisabled() || !(item->flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (!StoreValue(caption, value)) {
        FillGrid();
        return false;
    }
    FillGrid();
    return true;
}

void CAlertsSetupDlg::OnTestEmail()
{
    // The settings are read from the profile, which already holds every edit, since each one is
    // stored at once.
    const AlertMailSettings settings = AlertMailSettings::Read();
    SmtpRequest request;
    QString problem;
    if (!TestMailRequest(settings, request, problem)) {
        showMessage(problem, Prompt::Warning);
        emit testMailAnswered(problem);
        return;
    }
    m_testEmail->setEnabled(false);
    m_status->setText(QStringLiteral("Sending the test email to %1...").arg(settings.server));
    // The job belongs to the parent window or the application, not the dialog, so closing the
    // dialog leaves the sending thread's job alive.
    QObject *owner = parentWidget() ? static_cast<QObject *>(parentWidget()) : static_cast<QObject *>(qApp);
    auto *job = new TestMailJob(std::move(request), owner);
    // Shared by the result handler and the timer, so the user gets one message: the result if it
    // comes within five seconds, otherwise the not-yet notice; a later result still updates the
    // status and the button.
    auto answered = std::make_shared<bool>(false);
    connect(job, &TestMailJob::finished, this, [this, answered](const SmtpResult &result) {
        m_testEmail->setEnabled(true);
        const QString text =
            result.sent ? MailText::TestSent : QStringLiteral("The test email was not sent: %1").arg(result.error);
        // The server's last reply, when there is one, is added on its own line.
        m_status->setText(result.lastReply.isEmpty() ? text : text + QStringLiteral("\nServer: ") + result.lastReply);
        if (*answered)
            return;
        *answered = true;
        showMessage(text, result.sent ? Prompt::Information : Prompt::Error);
        emit testMailAnswered(text);
    });
    // The timer is tied to this dialog, so it does not fire once the dialog is gone.
    QTimer::singleShot(kTestMailWaitSecs * 1000, this, [this, answered] {
        if (*answered)
            return;
        *answered = true;
        showMessage(MailText::TestNotYet);
        emit testMailAnswered(MailText::TestNotYet);
    });
}

void CAlertsSetupDlg::OnTestWebScript()
{
    const QString url = Setting::ScriptUrl.get().trimmed();
    const QString variable = Setting::ScriptPostVariable.get().trimmed();
    if (url.isEmpty() || variable.isEmpty()) {
        m_status->setText(QStringLiteral("Please fill in \"Script URL\" and \"Script Post Variable\"."));
        emit testPostFinished(false);
        return;
    }
    // A null job means the address cannot be used for the post.
    std::unique_ptr<CHttpGet> job = PrepareHttpGet(url, QStringLiteral("ALERT"), QStringLiteral("WEBSCRIPT"),
                                                   kHttpNoByteLimit, QStringLiteral("*"), false);
    if (!job) {
        m_status->setText(QStringLiteral("\"%1\" is not an address the web script can be reached at.").arg(url));
        emit testPostFinished(false);
        return;
    }
    // The body carries the test text under the configured field name, in UTF-8 when that switch is
    // on.
    job->postData = WebScriptBody(variable, CleanAlertText(DeliveryText::TestScriptText), Setting::PostAsUtf8.isOn());
    job->progressEnabled = false;
    // The button is disabled only once the job has started; OnScriptResult enables it again.
    if (!m_http->StartJob(std::move(job))) {
        m_status->setText(QStringLiteral("The test post could not be started."));
        emit testPostFinished(false);
        return;
    }
    m_testScript->setEnabled(false);
    m_status->setText(QStringLiteral("Posting the test text to %1...").arg(url));
}

void CAlertsSetupDlg::OnScriptResult(const HttpResult &result)
{
    m_testScript->setEnabled(true);
    if (result.success) {
        m_status->setText(QStringLiteral("The web script took the test text."));
    } else {
        // The response text is shown, or the headers when the text is empty.
        m_status->setText(QStringLiteral("The web script could not be reached: %1")
                              .arg(result.text.isEmpty() ? result.headers : result.text));
    }
    emit testPostFinished(result.success);
}

void CAlertsSetupDlg::done(int result)
{
    // Saving in done covers Close, which accepts, and Escape, which rejects, alike.
    SaveDialogPlacement(this, kAlertsSetupPlacement);
    QDialog::done(result);
}

void OpenAlertsSetup(QWidget *parent)
{
    CAlertsSetupDlg dlg(parent);
    dlg.exec();
}

// Asks for a whole number of minutes from 0 to kMaxAutoscanMinutes; returns true only when the
// answer was accepted and written.
bool OpenSetupAutoscan(QWidget *parent)
{
    QInputDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("AutoscanDlg"));
    dlg.setWindowTitle(AutoscanText::Title);
    dlg.setLabelText(AutoscanText::Question);
    dlg.setInputMode(QInputDialog::IntInput);
    dlg.setIntRange(0, kMaxAutoscanMinutes);
    dlg.setIntValue(AutoscanInitialValue());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (!ApplyAutoscanInterval(dlg.intValue())) {
        showMessage(QStringLiteral("The setting could not be written to the profile."), Prompt::Error);
        return false;
    }
    return true;
}

} // namespace quintor

#include "alerts_setup_dlg.moc"
