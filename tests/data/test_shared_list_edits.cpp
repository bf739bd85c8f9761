#include "temp_roots.h"
#include "test_main.h"

#include "data/document.h"
#include "data/shared_list_edits.h"
#include "whois/site_ips.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace quintor;
using namespace Qt::Literals::StringLiterals;

class TestSharedListEdits : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_roots = std::make_unique<test::TempRoots>(); }
    void cleanup()
    {
        SiteIps::replace({});
        m_roots.reset();
    }

    void editedTextIsCutIntoEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        // The blank after the comma stays: pieces are not trimmed.
        QTest::newRow("comma and space on one line")
            << u"me@example.com, you@example.net"_s << QStringList{u"me@example.com"_s, u" you@example.net"_s};
        QTest::newRow("CR LF lines") << u"a@x.test\r\nb@y.test\r\n"_s << QStringList{u"a@x.test"_s, u"b@y.test"_s};
        QTest::newRow("LF and CR alone") << u"a\nb\rc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("tabs and semicolons")
            << u"10.0.0.1\t10.0.0.2;10.0.0.3"_s << QStringList{u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s};
        QTest::newRow("runs of separators leave no empty entry")
            << u";;a,,\r\n\r\n\tb;"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("spaces inside a line stay") << u"  spaced entry  "_s << QStringList{u"  spaced entry  "_s};
        QTest::newRow("separators only") << u",;\t\r\n"_s << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }

    void editedTextIsCutIntoEntries()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QCOMPARE(SplitSharedListText(text), entries);
        // What the editor starts with gives the same entries back.
        QCOMPARE(SplitSharedListText(SharedListEditText(entries)), entries);
    }

    // The tagged e-mails are shared by the projects: replacing them refreshes the views and
    // leaves the project unmodified.
    void taggedEmailsAreReplacedWithoutMarkingTheProject()
    {
        CVelmarDoc doc;
        QSignalSpy changed(&doc, &CVelmarDoc::contentChanged);
        ReplaceTaggedEmails(doc, u"owner@example.com, admin@example.net"_s);
        QCOMPARE(doc.taggedEmails(), (QStringList{u"owner@example.com"_s, u" admin@example.net"_s}));
        QVERIFY(!doc.isModified());
        QCOMPARE(changed.size(), 1);

        // An empty box empties the list.
        ReplaceTaggedEmails(doc, QString());
        QVERIFY(doc.taggedEmails().isEmpty());
        QVERIFY(!doc.isModified());
        QCOMPARE(changed.size(), 2);
    }

    // Changing the list through an edit of the document does not mark it either.
    void editOfTheTaggedEmailsLeavesTheProjectUnmodified()
    {
        CVelmarDoc doc;
        QSignalSpy changed(&doc, &CVelmarDoc::contentChanged);
        doc.edit().taggedEmails() << u"me@example.com"_s;
        QVERIFY(!doc.isModified());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(doc.taggedEmails(), QStringList{u"me@example.com"_s});
    }

    void taggedEmailsOutliveTheDocument()
    {
        {
            CVelmarDoc doc(nullptr, true);
            ReplaceTaggedEmails(doc, u"one@example.com\r\ntwo@example.com"_s);
        }
        CVelmarDoc again(nullptr, true);
        QCOMPARE(again.taggedEmails(), (QStringList{u"one@example.com"_s, u"two@example.com"_s}));
    }

    void invalidSiteIpsAreReplacedWhole()
    {
        SiteIps::replace({u"192.0.2.1"_s});
        ReplaceInvalidSiteIps(u"198.51.100.7;203.0.113.9\n"_s);
        QCOMPARE(SiteIps::list(), (QStringList{u"198.51.100.7"_s, u"203.0.113.9"_s}));
        QVERIFY(!SiteIps::contains(u"192.0.2.1"_s));
        ReplaceInvalidSiteIps(QString());
        QVERIFY(SiteIps::list().isEmpty());
    }

    // A lookup reading the list while the editor replaces it sees the old list or the new one,
    // never a mixture.
    void readerNeverSeesTheListHalfReplaced()
    {
        const QStringList first{u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s};
        const QStringList second{u"10.9.9.9"_s};
        SiteIps::replace(first);
        std::atomic<bool> stop = false;
        std::atomic<int> mixed = 0;
        std::atomic<int> reads = 0;
        // A plain thread: its join is a hand-over ThreadSanitizer sees (QThread::wait waits
        // inside the uninstrumented QtCore).
        std::thread reader([&] {
            while (!stop) {
                const QStringList seen = SiteIps::list();
                if (seen != first && seen != second)
                    ++mixed;
                ++reads;
            }
        });
        for (int i = 0; i < 2000 || reads < 100; ++i)
            ReplaceInvalidSiteIps(SharedListEditText(i % 2 ? first : second));
        stop = true;
        reader.join();
        QCOMPARE(mixed.load(), 0);
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
};

QUINTOR_TEST(TestSharedListEdits)
#include "test_shared_list_edits.moc"
