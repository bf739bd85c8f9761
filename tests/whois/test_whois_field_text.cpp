// Fields read from a hostile server's answer: whatever control characters it puts into a
// registrar, a name server or a status must not reach a table, a terminal or an alert mail,
// while the answer itself is kept as it came.

#include "temp_roots.h"
#include "test_main.h"
#include "whois/rdap_record.h"
#include "whois/whois_record.h"

#include <QTest>

using namespace quintor;
using namespace Qt::StringLiterals;

namespace {

// A character that breaks a line or a column, or starts a terminal's escape sequence.
bool breaksALine(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

void verifyPlain(const WhoisRecord &r)
{
    for (const QString &field : QStringList{r.status, r.registrar, r.registrarIanaId, r.referral, r.evidence} +
                                    r.nameServers)
        QVERIFY2(!breaksALine(field), qPrintable(field.toHtmlEscaped()));
}

} // namespace

class TestWhoisFieldText : public QObject
{
    Q_OBJECT

private slots:
    void whoisFieldsKeepNoControlCharacters_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<QStringList>("nameServers");
        const QString tail = u"Registry Expiry Date: 2027-01-01T00:00:00Z\r\n"_s;
        QTest::newRow("escape sequences") << u"Domain Name: EVIL.COM\r\nRegistrar: Evil\x1b[2J Corp\x07\r\n"
                                             u"Name Server: NS1.EVIL.COM\x1b]0;title\x07\r\n"_s + tail
                                          << u"Evil [2J Corp"_s << QStringList{u"ns1.evil.com ]0;title"_s};
        QTest::newRow("a forged column and line") << u"Domain Name: EVIL.COM\r\nRegistrar: fake.test\tAvailable\r\n"
                                                     u"Domain Status: ok\u2028fake.test Available\r\n"_s + tail
                                                  << u"fake.test Available"_s << QStringList();
        QTest::newRow("C1 and DEL") << u"Domain Name: EVIL.COM\r\nRegistrar: Evil\u009b31m\u007f Inc\r\n"
                                       u"Name Server: ns2.evil.com\u0085\r\n"_s + tail
                                    << u"Evil 31m  Inc"_s << QStringList{u"ns2.evil.com"_s};
    }
    void whoisFieldsKeepNoControlCharacters()
    {
        QFETCH(QString, answer);
        QFETCH(QString, registrar);
        QFETCH(QStringList, nameServers);
        test::TempRoots roots;
        const WhoisRecord r =
            ReadWhoisRecord(answer, u"whois.verisign-grs.com"_s, u"whois.verisign-grs.com"_s);
        verifyPlain(r);
        QCOMPARE(r.registrar, registrar);
        for (const QString &ns : nameServers)
            QVERIFY2(r.nameServers.contains(ns, Qt::CaseInsensitive), qPrintable(r.nameServers.join(u'|')));
        QCOMPARE(r.answer, answer); // the raw pane shows what came
    }

    void rdapFieldsKeepNoControlCharacters()
    {
        // Control characters as JSON escapes, as a hostile server sends them.
        const QByteArray json =
            "{\"objectClassName\": \"domain\", \"ldhName\": \"evil.com\","
            " \"status\": [\"active\\u001b[31m\", \"client transfer prohibited\\r\\nfake\"],"
            " \"entities\": [{\"roles\": [\"registrar\"], \"publicIds\": [{\"type\": \"IANA Registrar ID\","
            " \"identifier\": \"9\\u0007\"}], \"vcardArray\": [\"vcard\", [[\"fn\", {}, \"text\","
            " \"Evil\\u001b]8;;http://x\\u0007 Registrar\"]]]}],"
            " \"nameservers\": [{\"ldhName\": \"ns1.evil.com\\u2029\"}, {\"ldhName\": \"ns2.evil.com\\tAvailable\"}]}";
        WhoisRecord r;
        QString error;
        QVERIFY2(ReadRdapDomainObject(json, r, error), qPrintable(error));
        verifyPlain(r);
        QCOMPARE(r.registrar, u"Evil ]8;;http://x  Registrar"_s);
        QCOMPARE(r.registrarIanaId, u"9"_s);
        QCOMPARE(r.nameServers, (QStringList{u"ns1.evil.com"_s, u"ns2.evil.com available"_s}));
    }
};

QUINTOR_TEST(TestWhoisFieldText)
#include "test_whois_field_text.moc"
