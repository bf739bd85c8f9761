/*
 * Tests the table of general settings that maps captions to profile entries. Captions lose their
 * markup to become keys, and each table row must name the same section and key that its typed
 * Setting reads. WriteGeneralSetting must either store a value that the typed reader then returns,
 * or refuse it without storing anything. A new test::TempRoots is made before each test function
 * and destroyed after it. The checks that nothing was stored assume that writes from earlier tests
 * are gone.
 */
#include "test_main.h"

#include "temp_roots.h"

#include "platform/general_settings.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"

#include <QTest>

#include <memory>

using namespace quintor;
using namespace Qt::StringLiterals;

class TestGeneralSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls init before every test function and cleanup after it, so each test runs against its
    // own TempRoots instance.
    void init() { m_roots = std::make_unique<test::TempRoots>(); }
    void cleanup() { m_roots.reset(); }

    // The rows expect blanks at both ends to be trimmed and tags to be removed wherever they are.
    // A caption made only of tags becomes an empty key. A lone "<" with no closing ">" is kept as
    // text.
    void markupIsStrippedFromCaptions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << u"Lookup Interval"_s << u"Lookup Interval"_s;
        QTest::newRow("blanks around") << u"  Lookup Interval \t"_s << u"Lookup Interval"_s;
        QTest::newRow("bold red lead") << u"<b><font color=\"#c00000\">Global Whois</font></b> Interval (secs)"_s
                                       << u"Global Whois Interval (secs)"_s;
        QTest::newRow("markup at the end") << u"Max <i>Connections</i>"_s << u"Max Connections"_s;
        QTest::newRow("markup only") << u"<b></b>"_s << QString();
        QTest::newRow("unclosed bracket stays") << u"a < b"_s << u"a < b"_s;
    }

    void markupIsStrippedFromCaptions()
    {
        QFETCH(QString, caption);
        QFETCH(QString, key);
        QCOMPARE(StripCaptionMarkup(caption), key);
    }

    // Each value of the table reaches the same profile entry that its reader uses; a caption
    // spelt differently would write where nobody reads.
    void everyItemIsTheEntryItsReaderReads_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shownByDefault");

        // The lambda builds a row named after the key. The expected display text is the integer
        // default rendered in decimal, because ReadGeneralSetting returns text.
        const auto row = [](const IntSetting &s, GeneralSettingItem::Kind kind) {
            QTest::newRow(qPrintable(s.keyName()))
                << s.keyName() << s.sectionName() << int(kind) << QString::number(s.def);
        };
        row(Setting::AppendWww, GeneralSettingItem::Bool);
        row(Setting::SortTldWise, GeneralSettingItem::Bool);
        row(Setting::EnableIdnSupport, GeneralSettingItem::Bool);
        row(Setting::EditCategoriesOnDoubleClick, GeneralSettingItem::Bool);
        // This row is written by hand because the lambda takes only an IntSetting. The text
        // default comes from toString.
        QTest::newRow("Custom Double Click URL")
            << Setting::CustomDoubleClickUrl.keyName() << Setting::CustomDoubleClickUrl.sectionName()
            << int(GeneralSettingItem::Text) << Setting::CustomDoubleClickUrl.def.toString();
        row(Setting::LookupInterval, GeneralSettingItem::Number);
        row(Setting::PreventHiddenDataPanel, GeneralSettingItem::Bool);
        row(Setting::MinimizeWhoisLookups, GeneralSettingItem::Bool);
        row(Setting::GlobalWhoisIntervalSecs, GeneralSettingItem::Number);
        row(Setting::GlobalWhoisMaxConnections, GeneralSettingItem::Number);
    }

    void everyItemIsTheEntryItsReaderReads()
    {
        QFETCH(QString, key);
        QFETCH(QString, section);
        QFETCH(int, kind);
        QFETCH(QString, shownByDefault);
        // A null result means no row of the table has this key, and QVERIFY stops the test there
        // before the dereferences below.
        const GeneralSettingItem *item = FindGeneralSetting(key);
        QVERIFY(item);
        QCOMPARE(item->key, key);
        QCOMPARE(item->section, section);
        QCOMPARE(int(item->kind), kind);
        // Nothing has been written under the fresh roots, so reading must give the default exactly
        // as it is shown.
        QCOMPARE(ReadGeneralSetting(*item), shownByDefault);
    }

    void tableHasTwelveRowsInTwoCategories()
    {
        const QList<GeneralSettingItem> items = GeneralSettingItems();
        // The expected twelve rows are two category headings plus ten settings.
        QCOMPARE(items.size(), 12);
        QStringList categories;
        QStringList keys;
        for (const GeneralSettingItem &item : items) {
            // Category rows are headings only. Splitting them out lets both lists be compared in
            // table order, since QCOMPARE on lists checks order as well as content.
            if (item.kind == GeneralSettingItem::Category)
                categories << item.key;
            else
                keys << item.key;
        }
        QCOMPARE(categories, (QStringList{u"Settings"_s, u"Whois Settings"_s}));
        QCOMPARE(keys,
                 (QStringList{u"Append WWW for DNS Check"_s, u"Sort TLD-Wise on # click"_s, u"Enable IDN Support"_s,
                              u"Edit Categories on Double Click"_s, u"Custom Double Click URL"_s, u"Lookup Interval"_s,
                              u"Prevent Hidden Data Panel"_s, u"Minimize Whois Lookups"_s,
                              u"Global Whois Interval (secs)"_s, u"Global Whois Max Connections"_s}));
        // The whois overrides keep their warning markup in the caption.
        QVERIFY(items.at(10).caption.contains(u"<"_s));
        // Index 10 counts the category rows too. This caption must still carry its markup, which
        // is exactly why key and caption differ for it.
        QVERIFY(items.at(10).caption.contains(u"Global Whois"_s));
    }

    // A value is written at once, as an integer or a string, under the key without markup.
    void writtenValuesReachTheirReaders()
    {
        // The value text is parsed to an integer before storing, so "30" must come back from the
        // typed reader as 30.
        QVERIFY(WriteGeneralSetting(u"Global Whois Interval (secs)"_s, u"30"_s).ok);
        QCOMPARE(Setting::GlobalWhoisIntervalSecs.get(), 30);
        // -1 is accepted for the connection override, while the refusal rows show that -2 is
        // rejected. So -1 is the lowest allowed value.
        QVERIFY(WriteGeneralSetting(u"Global Whois Max Connections"_s, u"-1"_s).ok);
        QCOMPARE(Setting::GlobalWhoisMaxConnections.get(), -1);
        // Nothing was stored under a caption that still has its markup.
        for (const GeneralSettingItem &item : GeneralSettingItems()) {
            // Only rows whose caption differs from their key are checked. For the others, caption
            // and key are the same entry.
            if (item.caption != item.key)
                QVERIFY(!profile().hasValue(item.section, item.caption));
        }
        QVERIFY(profile().hasValue(u"Whois Settings"_s, u"Global Whois Interval (secs)"_s));

        // The key is matched regardless of case, and "0" turns the switch off.
        QVERIFY(WriteGeneralSetting(u"sort tld-wise on # CLICK"_s, u"0"_s).ok);
        QVERIFY(!Setting::SortTldWise.isOn());
        QVERIFY(WriteGeneralSetting(u"Custom Double Click URL"_s, u"http://www.{D}/"_s).ok);
        QCOMPARE(Setting::CustomDoubleClickUrl.get(), u"http://www.{D}/"_s);
        // Blanks around a number are trimmed before it is parsed.
        QVERIFY(WriteGeneralSetting(u"Lookup Interval"_s, u" 60 "_s).ok);
        QCOMPARE(Setting::LookupInterval.get(), 60);
    }

    // The rows expect switches to take only 0 or 1 and numbers to take only digits. The interval
    // may not be negative, and the override may not go below -1. A category heading is not a
    // writable key.
    void valuesOutsideTheirKindAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("switch takes 0 or 1") << u"Enable IDN Support"_s << u"2"_s;
        QTest::newRow("switch takes no words") << u"Enable IDN Support"_s << u"yes"_s;
        QTest::newRow("number takes digits") << u"Lookup Interval"_s << u"soon"_s;
        QTest::newRow("no negative interval") << u"Lookup Interval"_s << u"-5"_s;
        QTest::newRow("override not below -1") << u"Global Whois Max Connections"_s << u"-2"_s;
        QTest::newRow("unknown key") << u"Whois Settings"_s << u"1"_s;
    }

    void valuesOutsideTheirKindAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const GeneralSettingResult result = WriteGeneralSetting(key, value);
        // A refusal must give ok false, a message the user can read, and writeFailed false. That
        // last flag tells a rejected value apart from a failure to store.
        QVERIFY(!result.ok);
        QVERIFY(!result.message.isEmpty());
        QVERIFY(!result.writeFailed);
        // Neither section may hold the key afterwards. The check covers both sections because the
        // row does not say which one the key would live in.
        QCOMPARE(profile().hasValue(u"Settings"_s, key), false);
        QCOMPARE(profile().hasValue(u"Whois Settings"_s, key), false);
    }

private:
    // This is owned here so that cleanup can destroy it before the next init makes a new one.
    std::unique_ptr<test::TempRoots> m_roots;
};

QUINTOR_TEST(TestGeneralSettings)
#include "test_general_settings.moc"
