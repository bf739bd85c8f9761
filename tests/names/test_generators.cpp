/*
 * Checks the name generators: list splitting, keyword combinations, template expansion with
 * wildcards and misspelling variants, together with their counts and the output forms they share.
 * Those forms are a per-name callback, a newline-ended block stream and a capped, sorted
 * collection for the finder. Helpers in the anonymous namespace turn each form into a QStringList,
 * so one expected list can be held against all of them. TestGeneratorLimits covers stopping by a
 * sink's return value or by an abort flag set from another thread, as well as progress reporting
 * and the finder hand-off limit setting. TestWordFiles reads word files in several encodings and
 * checks keyword list storage and template export to a UTF-16 file.
 */
#include "temp_roots.h"
#include "test_main.h"

#include "data/finder_list.h"
#include "names/domain_input.h"
#include "names/generator_files.h"
#include "names/generators.h"
#include "platform/settings_keys.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace quintor;

namespace {

// Splits a space-separated literal into words, skipping runs of spaces, so test rows can list
// expected names compactly; an empty literal gives an empty list.
QStringList words(const char *spaced)
{
    return QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts);
}

// Gathers every name CombineKeywords hands to its per-name callback, in the order given; returning
// true lets the walk go on to the end.
QStringList comboNames(const ComboLists &lists)
{
    QStringList out;
    CombineKeywords(lists, NameCallback([&](QStringView n) {
                        out << n.toString();
                        return true;
                    }));
    return out;
}

// Same gathering for ExpandTemplate: each word in the order expanded, with no early stop.
QStringList templateWords(const QString &pattern)
{
    QStringList out;
    ExpandTemplate(pattern, NameCallback([&](QStringView w) {
                       out << w.toString();
                       return true;
                   }));
    return out;
}

// The block stream as lines.
template <typename Run> QStringList streamedLines(Run run)
{
    // Appends each block as raw bytes and decodes only once at the end, so a multi-byte UTF-8
    // character cut between two blocks still decodes whole; returning true asks for more.
    QByteArray bytes;
    const BlockSink sink = [&](const char *d, qsizetype n) {
        bytes.append(d, n);
        return true;
    };
    run(sink);
    if (!bytes.isEmpty())
        [&] { QVERIFY(bytes.endsWith('\n')); }();
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // Since every line ends with a newline, the split leaves one empty piece after the last line,
    // and dropping it yields exactly the lines; an empty stream splits into one empty string,
    // which leaves an empty list.
    lines.removeLast();
    return lines;
}

// The walk the way the dialog first did it, every repeat included, to hold the streamed names
// against: the same set of names must come out.
QStringList naiveCombinations(const ComboLists &in)
{
    // Walks the lists after CompactComboLists, so whatever that function changes applies to this
    // walk as well.
    const ComboLists l = CompactComboLists(in);
    QStringList out;
    // For each left word: the word itself, then for each middle word the middle word and the pair,
    // then for each right word the right word, left+right, middle+right and the full triple, with
    // hyphen forms when enabled; singles and pairs repeat on every outer pass, so results are
    // compared as sorted unique sets.
    for (const QString &a : l.left) {
        out << a;
        for (const QString &b : l.middle) {
            out << b << a + b;
            if (l.hyphens)
                out << a + u'-' + b;
            for (const QString &c : l.right) {
                out << c << a + c << b + c << a + b + c;
                if (l.hyphens)
                    out << a + u'-' + c << b + u'-' + c << a + u'-' + b + u'-' + c;
            }
        }
    }
    return out;
}

// Sorts by QString ordering, which is case-sensitive by UTF-16 code unit, and drops adjacent equal
// entries, giving a canonical set for comparing walks that differ in order or repeats.
QStringList sortedUnique(QStringList list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

} // namespace

// Data-driven checks of each generator's output order and count, with every output form held to
// the same expected list.
class TestGenerators : public QObject
{
    Q_OBJECT

private slots:
    // Rows give raw text and the words GetListWords must return: line breaks, commas, semicolons
    // and the listed punctuation split, while space, hyphen and dot stay inside a word.
    void listWordsAreCutAtTheSeparators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("lines") << QStringLiteral("web\r\nhost\nshop") << words("web host shop");
        QTest::newRow("commas and semicolons") << QStringLiteral("web,host;shop") << words("web host shop");
        QTest::newRow("space is no separator")
            << QStringLiteral("web host,shop") << QStringList{QStringLiteral("web host"), QStringLiteral("shop")};
        QTest::newRow("every separator") << QStringLiteral("a\tb<c>d\"e?f&g\\h(i)j[k]l{m}n*o|p~q`r=s")
                                         << words("a b c d e f g h i j k l m n o p q r s");
        // Empty pieces between adjacent separators are dropped rather than returned as empty
        // words.
        QTest::newRow("empty pieces dropped") << QStringLiteral(",,;\r\n\r\nx,,") << words("x");
        QTest::newRow("hyphen and dot stay") << QStringLiteral("my-web.site") << words("my-web.site");
        QTest::newRow("nothing") << QString() << QStringList();
    }
    void listWordsAreCutAtTheSeparators()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(GetListWords(text), expected);
    }

    // streamed is the exact walk order; sorted is what CollectCombinations returns. For web and
    // host with no right list, the walk gives web, host, webhost, and sorting puts host first.
    void combinationsComeOutInWalkOrderOnce_data()
    {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("middle");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<bool>("hyphens");
        QTest::addColumn<QStringList>("streamed");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("web host") << words("web") << words("host") << QStringList() << false
                                  << words("web host webhost") << words("host web webhost");
        QTest::newRow("a b c with hyphens")
            << words("a") << words("b") << words("c") << true << words("a b ab a-b c ac bc abc a-c b-c a-b-c")
            << words("a a-b a-b-c a-c ab abc ac b b-c bc c");
        QTest::newRow("two by two by one")
            << words("a1 a2") << words("b1 b2") << words("c") << false
            << words("a1 b1 a1b1 c a1c b1c a1b1c b2 a1b2 b2c a1b2c a2 a2b1 a2c a2b1c a2b2 a2b2c")
            << words("a1 a1b1 a1b1c a1b2 a1b2c a1c a2 a2b1 a2b1c a2b2 a2b2c a2c b1 b1c b2 b2c c");
        // With left and middle both empty, nothing is made even though the right list has words.
        QTest::newRow("only the right list")
            << QStringList() << QStringList() << words("x y") << true << QStringList() << QStringList();
        // An empty left list with a middle list walks as if the middle were the left: x, y, xy.
        QTest::newRow("middle acts as left")
            << QStringList() << words("x") << words("y") << false << words("x y xy") << words("x xy y");
        QTest::newRow("left alone") << words("solo duo") << QStringList() << QStringList() << true << words("solo duo")
                                    << words("duo solo");
        // Web and web differ only in case, so the sorted collection keeps one of them, Web, while
        // the stream still gives both.
        QTest::newRow("case-blind repeats drop")
            << words("Web") << words("web") << QStringList() << false << words("Web web Webweb") << words("Web Webweb");
    }
    void combinationsComeOutInWalkOrderOnce()
    {
        QFETCH(QStringList, left);
        QFETCH(QStringList, middle);
        QFETCH(QStringList, right);
        QFETCH(bool, hyphens);
        QFETCH(QStringList, streamed);
        QFETCH(QStringList, sorted);
        const ComboLists lists{left, middle, right, hyphens};
        // The per-name callback and the block stream must give the same ordered names, and
        // CountCombinations must equal their number.
        QCOMPARE(comboNames(lists), streamed);
        QCOMPARE(streamedLines([&](const BlockSink &s) { CombineKeywords(lists, s); }), streamed);
        QCOMPARE(CountCombinations(lists), quint64(streamed.size()));
        // A cap of 1000 is above every row's size, so nothing is capped and no message is set.
        const CollectedNames collected = CollectCombinations(lists, 1000);
        QCOMPARE(collected.names, sorted);
        QVERIFY(!collected.capped);
        QVERIFY(collected.message.isEmpty());
    }

    // Holds the streamed walk against the naive walk as sets; the second check shows the stream
    // itself holds no repeat.
    void combinationsHoldEveryNameOfTheFullWalk()
    {
        const ComboLists lists{words("fab free top"), words("net soft web tv"), words("shop zone hub"), true};
        const QStringList streamed = comboNames(lists);
        QCOMPARE(sortedUnique(streamed), sortedUnique(naiveCombinations(lists)));
        QCOMPARE(sortedUnique(streamed).size(), streamed.size());
    }

    void combinationCountSaturates()
    {
        // With 1000 words per list and hyphens on, the total is 3000 + 2 * (3,000,000 +
        // 1,000,000,000) = 2,006,003,000; singles have no hyphen form, while each pair and triple
        // has one.
        ComboLists lists;
        for (int i = 0; i < 1000; ++i) {
            lists.left << QStringLiteral("l%1").arg(i);
            lists.middle << QStringLiteral("m%1").arg(i);
            lists.right << QStringLiteral("r%1").arg(i);
        }
        lists.hyphens = true;
        // 3,000 singles, 3 x 10^6 pairs and 10^9 triples, each also with hyphens.
        QCOMPARE(CountCombinations(lists), quint64(3000) + 2 * (quint64(3000000) + quint64(1000000000)));
    }

    // From the rows: # stands for the ten digits, & for the 26 lowercase letters, and ? for the 36
    // digits then letters, with other characters copied as typed. So ?# gives 36 * 10 = 360 words,
    // from 00 to z9.
    void templatesExpandInAlphabetOrder_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("head");
        QTest::addColumn<QString>("last");
        QTest::newRow("one digit") << QStringLiteral("#") << 10 << words("0 1 2 3 4 5 6 7 8 9") << QStringLiteral("9");
        QTest::newRow("two letters") << QStringLiteral("&&") << 676 << words("aa ab ac") << QStringLiteral("zz");
        QTest::newRow("any then digit") << QStringLiteral("?#") << 360 << words("00 01 02 03 04 05 06 07 08 09 10")
                                        << QStringLiteral("z9");
        QTest::newRow("any is digits then letters")
            << QStringLiteral("?") << 36 << words("0 1 2 3 4 5 6 7 8 9 a b") << QStringLiteral("z");
        QTest::newRow("no wildcard") << QStringLiteral("shop") << 1 << words("shop") << QStringLiteral("shop");
        QTest::newRow("fixed characters as typed")
            << QStringLiteral("Web-#&") << 260 << words("Web-0a Web-0b") << QStringLiteral("Web-9z");
        QTest::newRow("non-ASCII kept") << QStringLiteral("caf\u00e9#") << 10
                                        << QStringList{QStringLiteral("caf\u00e90")} << QStringLiteral("caf\u00e99");
    }
    void templatesExpandInAlphabetOrder()
    {
        QFETCH(QString, pattern);
        QFETCH(int, count);
        QFETCH(QStringList, head);
        QFETCH(QString, last);
        // The full expansion is checked by its size, its first few words, its last word and the
        // separate count.
        const QStringList all = templateWords(pattern);
        QCOMPARE(all.size(), count);
        QCOMPARE(all.mid(0, head.size()), head);
        QCOMPARE(all.last(), last);
        QCOMPARE(CountTemplateWords(pattern), quint64(count));
        // In order and each once: the export needs no sort of its own.
        QCOMPARE(sortedUnique(all), all);
        QCOMPARE(streamedLines([&](const BlockSink &s) { ExpandTemplate(pattern, s); }), all);
    }

    // Each row's expected lines come from CrossWithTlds over the expanded words, so the streamed
    // export must give exactly what crossing the finished list gives.
    void templateExportMatchesCrossingTheWords_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("tlds");
        QTest::newRow("crossed, TLDs sorted") << QStringLiteral("x#") << words("net com");
        QTest::newRow("dot kept") << QStringLiteral("#.com") << words("net");
        QTest::newRow("no TLD") << QStringLiteral("&") << QStringList();
        QTest::newRow("no TLD but a dot") << QStringLiteral("&.org") << QStringList();
        QTest::newRow("leading dot dropped") << QStringLiteral(".#") << words("com");
        QTest::newRow("hyphens trimmed, case kept") << QStringLiteral("-Go#-") << words("com");
        QTest::newRow("non-ASCII cleaned away") << QStringLiteral("caf\u00e9#") << words("de");
        QTest::newRow("same TLD twice") << QStringLiteral("#") << words("com COM net");
        QTest::newRow("nothing left") << QStringLiteral("---") << words("com");
    }
    void templateExportMatchesCrossingTheWords()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, tlds);
        QStringList expected;
        CrossWithTlds(tlds, templateWords(pattern), expected);
        QCOMPARE(streamedLines([&](const BlockSink &s) { ExpandTemplateWithTlds(pattern, tlds, s); }), expected);
    }

    // Twelve ? wildcards give 36^12 = 4,738,381,338,321,616,896 words, which fits in quint64. A
    // thirteenth would pass 2^64, so the count stops at the largest quint64, and FormatCount shows
    // that value with "more than".
    void templateCountSaturates()
    {
        QCOMPARE(TemplateWildcardCount(QStringLiteral("????????????")), 12);
        QCOMPARE(CountTemplateWords(QStringLiteral("????????????")), quint64(4738381338321616896ULL));
        QCOMPARE(CountTemplateWords(QStringLiteral("?????????????")), std::numeric_limits<quint64>::max());
        QCOMPARE(FormatCount(std::numeric_limits<quint64>::max()),
                 QStringLiteral("more than 18,446,744,073,709,551,615"));
    }

    // Variants go position by position and, at each position, in the order missing, swapped with
    // the next, doubled, then each keyboard neighbour. For ab: at a come b, ba, aab, sb, zb, qb,
    // wb; at b, which has no next character, come a, abb, av, an, ag, ah.
    void misspellingsFollowTheKindsInOrder_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<unsigned>("kinds");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ab, all kinds") << QStringLiteral("ab") << unsigned(TypoAll)
                                       << words("b ba aab sb zb qb wb a abb av an ag ah");
        QTest::newRow("hyphen is no position") << QStringLiteral("a-b") << unsigned(TypoMissing) << words("-b a-");
        QTest::newRow("upper case neighbours") << QStringLiteral("A") << unsigned(TypoQwerty) << words("S Z Q W");
        // Dropping the only character would leave an empty word, so a one-letter word gets no
        // missing variant.
        QTest::newRow("single letter never vanishes") << QStringLiteral("a") << unsigned(TypoMissing) << QStringList();
        QTest::newRow("empty word") << QString() << unsigned(TypoAll) << QStringList();
        // Swapping two equal characters yields the word itself, and it is still listed, so no
        // repeat filtering happens at this level.
        QTest::newRow("equal neighbours swap to itself")
            << QStringLiteral("aa") << unsigned(TypoSwapped) << words("aa");
        QTest::newRow("swap takes the character after a hyphen")
            << QStringLiteral("a-b") << unsigned(TypoSwapped) << words("-ab");
        QTest::newRow("digits have no neighbours")
            << QStringLiteral("7") << unsigned(TypoQwerty | TypoDuplicate) << words("77");
        QTest::newRow("neighbour digits keep their case")
            << QStringLiteral("E") << unsigned(TypoQwerty) << words("W R S D 3 4");
        QTest::newRow("accented letter is a position without neighbours")
            << QStringLiteral("\u00e91") << unsigned(TypoAll)
            << QStringList{QStringLiteral("1"), QStringLiteral("1\u00e9"), QStringLiteral("\u00e9\u00e91"),
                           QStringLiteral("\u00e9"), QStringLiteral("\u00e911")};
        // The surrogate pair counts as one position, so it is dropped, swapped and doubled whole,
        // never split into halves.
        QTest::newRow("a character beyond the BMP moves whole")
            << QStringLiteral("a\U0001F600") << unsigned(TypoMissing | TypoSwapped | TypoDuplicate)
            << QStringList{QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600a"), QStringLiteral("aa\U0001F600")};
        QTest::newRow("space kept, not a position") << QStringLiteral("a b") << unsigned(TypoDuplicate)
                                                    << QStringList{QStringLiteral("aa b"), QStringLiteral("a bb")};
    }
    // The list form, the count and the block stream for a one-word list must agree on the same
    // expected variants.
    void misspellingsFollowTheKindsInOrder()
    {
        QFETCH(QString, word);
        QFETCH(unsigned, kinds);
        QFETCH(QStringList, expected);
        QStringList list;
        // MisspellWord appends to the list, which starts empty here.
        MisspellWord(list, word, kinds);
        QCOMPARE(list, expected);
        QCOMPARE(CountMisspellings(word, kinds), quint64(expected.size()));
        QCOMPARE(streamedLines([&](const BlockSink &s) { Misspell({word}, kinds, s); }), expected);
    }

    // Misspell over a list must equal MisspellWord applied to each word in turn and concatenated,
    // in both output forms.
    void misspellingsOfAListGoWordByWord()
    {
        const QStringList keywords = words("ab Cd-e x9 \u00fcber");
        QStringList expected;
        for (const QString &w : keywords)
            MisspellWord(expected, w, TypoAll);
        QStringList named;
        Misspell(keywords, TypoAll, NameCallback([&](QStringView v) {
                     named << v.toString();
                     return true;
                 }));
        QCOMPARE(named, expected);
        QCOMPARE(streamedLines([&](const BlockSink &s) { Misspell(keywords, TypoAll, s); }), expected);
    }

    // The keyword list multiplied in place: the variants of the entries there were at the start,
    // after them; a second run multiplies the variants too; a progress that says stop keeps the
    // entries done so far.
    void keywordListIsMultipliedByItsMisspellings()
    {
        QStringList list{QStringLiteral("ab"), QStringLiteral("a-b")};
        // Counts are taken before the call, since AddMisspellings grows the list it reads from.
        const qsizetype expected = qsizetype(CountMisspellings(u"ab", TypoAll) + CountMisspellings(u"a-b", TypoAll));
        QCOMPARE(AddMisspellings(list, TypoAll), expected);
        QCOMPARE(list.size(), 2 + expected);
        // The two original entries stay first, followed by the 13 variants of ab.
        QCOMPARE(list.mid(0, 15), words("ab a-b b ba aab sb zb qb wb a abb av an ag ah"));
        QStringList once{QStringLiteral("ab")};
        AddMisspellings(once, TypoMissing);
        QCOMPARE(once, words("ab b a"));
        // The second run also goes over b and a, but a one-letter word has no missing variant, so
        // only ab adds b and a again.
        AddMisspellings(once, TypoMissing);
        QCOMPARE(once, words("ab b a b a"));

        QStringList stopped{QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef")};
        QList<qsizetype> told;
        // The progress callback is told after each start entry, with total 3. It returns false
        // once done reaches 2, so the variants of ab and cd are kept and ef is never misspelled.
        AddMisspellings(stopped, TypoMissing, [&told](qsizetype done, qsizetype total) {
            told << done;
            return total == 3 && done < 2;
        });
        QCOMPARE(told, (QList<qsizetype>{1, 2}));
        QCOMPARE(stopped, words("ab cd ef b a d c"));
    }

    // Comma-separated kind names, case-blind and trimmed, with empty items skipped; any unknown
    // name makes the whole parse 0, and a text with no names gives 0 too.
    void typoKindsAreParsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<unsigned>("kinds");
        QTest::newRow("all four") << QStringLiteral("missing,swapped,duplicate,qwerty") << unsigned(TypoAll);
        QTest::newRow("one, any case") << QStringLiteral("QWERTY") << unsigned(TypoQwerty);
        QTest::newRow("spaces and empty items")
            << QStringLiteral(" missing ,,swapped") << unsigned(TypoMissing | TypoSwapped);
        QTest::newRow("unknown") << QStringLiteral("missing,typo") << 0u;
        QTest::newRow("none") << QStringLiteral(",") << 0u;
    }
    void typoKindsAreParsed()
    {
        QFETCH(QString, text);
        QFETCH(unsigned, kinds);
        QString error;
        QCOMPARE(ParseTypoKinds(text, error), kinds);
        // The error text is set exactly when the result is 0.
        QCOMPARE(error.isEmpty(), kinds != 0);
    }
};

QUINTOR_TEST(TestGenerators)

// Streams stop at once when told, keep what went out, and the finder gets a bounded list.
class TestGeneratorLimits : public QObject
{
    Q_OBJECT

private slots:
    // Each row picks one generator through the switch in the test body.
    void everyStreamStopsWhenItsSinkSaysSo_data()
    {
        QTest::addColumn<int>("generator");
        QTest::newRow("template") << 0;
        QTest::newRow("combinations") << 1;
        QTest::newRow("misspellings") << 2;
    }
    void everyStreamStopsWhenItsSinkSaysSo()
    {
        QFETCH(int, generator);
        ComboLists lists;
        QStringList keywords;
        // 300 words per list and a six-wildcard template give enough output that every run must be
        // stopped before its end.
        for (int i = 0; i < 300; ++i) {
            lists.left << QStringLiteral("left%1").arg(i);
            lists.middle << QStringLiteral("mid%1").arg(i);
            lists.right << QStringLiteral("right%1").arg(i);
            keywords << QStringLiteral("keyword%1phrase").arg(i);
        }
        // A generic lambda, so the same switch works with a BlockSink and with a NameCallback;
        // every branch returns a StreamResult.
        const auto run = [&](auto sink) {
            switch (generator) {
            case 0:
                return ExpandTemplate(QStringLiteral("??????"), sink);
            case 1:
                return CombineKeywords(lists, sink);
            default:
                return Misspell(keywords, TypoAll, sink);
            }
        };
        int blocks = 0;
        qsizetype lines = 0;
        // The sink refuses after the second block. The result's name count must equal the newlines
        // delivered in those two blocks, so a name counts only once it went out.
        const StreamResult byBlock = run(BlockSink([&](const char *d, qsizetype n) {
            lines += std::count(d, d + n, '\n');
            return ++blocks < 2;
        }));
        QCOMPARE(blocks, 2);
        QVERIFY(byBlock.stopped);
        QCOMPARE(byBlock.names, quint64(lines));

        int named = 0;
        // The callback refuses on the fifth name and is called exactly five times, so no name is
        // offered after the refusal.
        const StreamResult byName = run(NameCallback([&](QStringView) { return ++named < 5; }));
        QVERIFY(byName.stopped);
        QCOMPARE(named, 5);
    }

    void abortFromAnotherThreadEndsAHugeTemplate_data()
    {
        QTest::addColumn<bool>("blocks");
        QTest::newRow("blocks") << true;
        QTest::newRow("names") << false;
    }
    void abortFromAnotherThreadEndsAHugeTemplate()
    {
        QFETCH(bool, blocks);
        // Twelve wildcards: 4.7 * 10^18 words, far more than any run could finish.
        std::atomic<bool> abort{false};
        // percent starts at -1 so the final check shows progress was reported; ending at 0 shows
        // the run stopped before its first percent.
        std::atomic<int> percent{-1};
        std::atomic<quint64> seen{0};
        StreamResult result;
        // The generator runs on a worker thread while this thread waits for 100,000 names and then
        // sets the abort flag; only the atomics and result are shared, and result is read after
        // join.
        std::thread worker([&] {
            const GeneratorControl control{&abort, &percent};
            if (blocks) {
                result = ExpandTemplate(QStringLiteral("????????????"), BlockSink([&](const char *d, qsizetype n) {
                                            seen += quint64(std::count(d, d + n, '\n'));
                                            return true;
                                        }),
                                        control);
            } else {
                result = ExpandTemplate(QStringLiteral("????????????"), NameCallback([&](QStringView) {
                                            ++seen;
                                            return true;
                                        }),
                                        control);
            }
        });
        while (seen.load() < 100000)
            std::this_thread::yield();
        abort = true;
        worker.join();
        QVERIFY(result.stopped);
        // The result's count must equal what the sink actually received before the abort took
        // effect.
        QCOMPARE(result.names, seen.load());
        QVERIFY(result.names < CountTemplateWords(QStringLiteral("????????????")));
        QCOMPARE(percent.load(), 0);
    }

    void progressReachesTheEnd()
    {
        std::atomic<int> percent{-1};
        // A null abort pointer leaves the control carrying only progress; both a template and a
        // combination walk must end at 100.
        const GeneratorControl control{nullptr, &percent};
        ExpandTemplate(QStringLiteral("&#"), BlockSink([](const char *, qsizetype) { return true; }), control);
        QCOMPARE(percent.load(), 100);
        percent = -1;
        // The empty braces leave the right list empty.
        CombineKeywords(ComboLists{words("a b c"), words("x"), {}, false},
                        BlockSink([](const char *, qsizetype) { return true; }), control);
        QCOMPARE(percent.load(), 100);
    }

    void theFinderLimitIsASetting()
    {
        test::TempRoots roots;
        // The default limit is 1,000,000, and a stored 0 reads back as 1, so a zero setting still
        // lets one name through.
        QCOMPARE(FinderHandOffLimit(), 1000000);
        QVERIFY(Setting::GeneratorFinderLimit.set(25));
        QCOMPARE(FinderHandOffLimit(), 25);
        QVERIFY(Setting::GeneratorFinderLimit.set(0));
        QCOMPARE(FinderHandOffLimit(), 1);
    }

    void collectingStopsAtTheLimitAndSaysSo()
    {
        test::TempRoots roots;
        const QString setting = Setting::GeneratorFinderLimit.keyName();
        // A template beyond the limit is refused whole, with its count.
        CollectedNames t = CollectTemplateWords(QStringLiteral("????????????"), 1000000);
        QVERIFY(t.names.isEmpty());
        QVERIFY(t.capped);
        QCOMPARE(t.message, GeneratorText::TemplateTooLarge.arg(QStringLiteral("????????????"),
                                                                QStringLiteral("4,738,381,338,321,616,896"),
                                                                QStringLiteral("1,000,000"), setting));
        // 26 * 26 = 676 names exactly at a limit of 676 are accepted whole, not capped.
        t = CollectTemplateWords(QStringLiteral("&&"), 676);
        QCOMPARE(t.names.size(), 676);
        QVERIFY(!t.capped);

        // Combinations are cut: the first ones made are kept, sorted.
        const ComboLists lists{words("a1 a2"), words("b1 b2"), words("c"), false};
        // A limit of 5 against the 17 names of the full walk: the first five made, a1 b1 a1b1 c
        // a1c, come back sorted, and the message gives the cut and the total.
        CollectedNames c = CollectCombinations(lists, 5);
        QCOMPARE(c.names, words("a1 a1b1 a1c b1 c"));
        QVERIFY(c.capped);
        QCOMPARE(c.message, GeneratorText::CapCutOf.arg(QStringLiteral("5"), QStringLiteral("17"), setting));

        // The 13 variants of ab fill a limit of 13, so those of cd are cut and the message reports
        // 13 of 28; ab alone at the same limit is not capped.
        CollectedNames m = CollectMisspellings(words("ab cd"), TypoAll, 13);
        QCOMPARE(m.names, words("b ba aab sb zb qb wb a abb av an ag ah"));
        QVERIFY(m.capped);
        QCOMPARE(m.message, GeneratorText::CapCutOf.arg(QStringLiteral("13"), QStringLiteral("28"), setting));
        m = CollectMisspellings(words("ab"), TypoAll, 13);
        QVERIFY(!m.capped);
        QVERIFY(m.message.isEmpty());
    }

    void collectingLeavesOutWhatNoDomainNameCanBe()
    {
        // A 100 KB keyword: its variants could never be names, and a million of them would
        // fill the memory.
        const QString huge(100 * 1024, u'k');
        // Variants of the 102,400-character keyword are left out, and the message gives its length
        // with a thousands separator; ok still gives its variants k and o.
        CollectedNames m = CollectMisspellings({huge, QStringLiteral("ok")}, TypoMissing, 1000);
        QCOMPARE(m.names, words("k o"));
        QVERIFY(!m.capped);
        QCOMPARE(m.message, GeneratorText::TooLongLeftOut.arg(QStringLiteral("102,400")).arg(253));
    }

    void anAbortedCombinationAddsNothing()
    {
        // The abort flag is already set before the call, so collection ends with no names, the
        // aborted flag and the abort message.
        std::atomic<bool> abort{true};
        const CollectedNames c =
            CollectCombinations(ComboLists{words("a"), words("b"), {}, false}, 100, GeneratorControl{&abort, nullptr});
        QVERIFY(c.aborted);
        QVERIFY(c.names.isEmpty());
        QCOMPARE(c.message, GeneratorText::Aborted);
    }

    void generatedNamesReachTheFinderThroughTheInputRules_data()
    {
        QTest::addColumn<bool>("idn");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<int>("refused");
        // The walk makes x, ab, xab, üb, xüb; with IDN off the two holding ü are refused, and with
        // it on all five are added.
        QTest::newRow("IDN off") << false << words("ab.com x.com xab.com") << 2;
        QTest::newRow("IDN on") << true
                                << QStringList{QStringLiteral("ab.com"), QStringLiteral("x.com"),
                                               QStringLiteral("xab.com"), QStringLiteral("\u00fcb.com"),
                                               QStringLiteral("x\u00fcb.com")}
                                << 0;
    }
    void generatedNamesReachTheFinderThroughTheInputRules()
    {
        QFETCH(bool, idn);
        QFETCH(QStringList, added);
        QFETCH(int, refused);
        test::TempRoots roots;
        QVERIFY(Setting::EnableIdnSupport.set(idn ? 1 : 0));
        const CollectedNames c = CollectCombinations(
            ComboLists{words("x"), {QStringLiteral("ab"), QStringLiteral("\u00fcb")}, {}, false}, 100);
        CDomainFinderData finder;
        // Each collected name is crossed with com; refused counts the names the finder's input
        // rules turned away.
        const AddNamesResult r = AddNamesFromList(c.names, words("com"), finder);
        QCOMPARE(r.refused, refused);
        QStringList got;
        for (const QString &rec : finder.records())
            got << rec;
        // Records come back in finder order, so both sides are sorted before comparing.
        std::sort(got.begin(), got.end());
        std::sort(added.begin(), added.end());
        QCOMPARE(got, added);
    }
};

QUINTOR_TEST(TestGeneratorLimits)

// Word files are read a line at a time, in whatever form they were saved.
class TestWordFiles : public QObject
{
    Q_OBJECT

private slots:
    // Rows cover a UTF-8 byte order mark, bytes with no mark that are not valid UTF-8 and are read
    // as Windows-1252, UTF-16 in both byte orders, CR LF endings, a last line with no newline and
    // kept empty lines.
    void linesAreReadInTheirEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("UTF-8, CR LF, no end") << QByteArray("web\r\nhost\r\nlast") << words("web host last");
        QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbf"
                                                  "caf\xc3\xa9\n")
                                    << QStringList{QStringLiteral("caf\u00e9")};
        QTest::newRow("Windows-1252 line")
            << QByteArray("caf\xe9\nok\n") << QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("ok")};
        // The explicit length keeps the embedded zero bytes, which would otherwise end the literal
        // at the first one.
        QTest::newRow("UTF-16LE") << QByteArray("\xff\xfe"
                                                "a\0b\0\r\0\n\0\xe9\0",
                                                12)
                                  << QStringList{QStringLiteral("ab"), QStringLiteral("\u00e9")};
        // Eight bytes: a big-endian mark, then x, newline and y as two-byte units.
        QTest::newRow("UTF-16BE") << QByteArray("\xfe\xff\0x\0\n\0y", 8) << words("x y");
        QTest::newRow("empty lines kept")
            << QByteArray("a\n\nb\n") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }
    void linesAreReadInTheirEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("words.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QStringList got;
        // The callback gets one line at a time without its line ending; returning true reads on.
        const WordFileResult r = ReadWordFileLines(path, [&](const QString &l) {
            got << l;
            return true;
        });
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(got, lines);
        QCOMPARE(r.lines, qint64(lines.size()));
    }

    void badWordFilesAreRefusedWithAReason()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("short\n" + QByteArray(5000, 'x') + "\nafter\n");
        f.close();
        QStringList got;
        WordFileResult r = ReadWordFileLines(
            path,
            [&](const QString &l) {
                got << l;
                return true;
            },
            4096);
        QCOMPARE(got, words("short"));
        QCOMPARE(r.error, GeneratorText::LineTooLong.arg(2).arg(path).arg(4096));

        // A 100 KB line is fine under the usual bound.
        r = ReadWordFileLines(path, [](const QString &) { return true; });
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.lines, qint64(3));

        const QString missing = dir.filePath(QStringLiteral("none.txt"));
        QCOMPARE(ReadWordFileLines(missing, [](const QString &) { return true; }).error,
                 GeneratorText::CannotReadFile.arg(missing));

        QString error;
        // With its default bound, ReadComboWordFile keeps all three lines, the long one included.
        QCOMPARE(ReadComboWordFile(path, error),
                 (QStringList{QStringLiteral("short"), QString(5000, u'x'), QStringLiteral("after")}));
        QVERIFY(error.isEmpty());
        // More words than a list may hold: refused, nothing kept.
        QVERIFY(ReadComboWordFile(path, error, 1000).isEmpty());
        // The 1000 bound appears in the message as an English-formatted data size.
        QCOMPARE(error, GeneratorText::FileTooLarge.arg(path, QLocale(QLocale::English).formattedDataSize(1000)));
    }

    void keywordListsAreKeptBetweenUses()
    {
        test::TempRoots roots;
        // The built-in lists for list numbers 1 to 3 hold 26, 24 and 151 words.
        QCOMPARE(DefaultKeywordList(1).size(), 26);
        QCOMPARE(DefaultKeywordList(2).size(), 24);
        QCOMPARE(DefaultKeywordList(3).size(), 151);
        // Three lists of the sizes above make 94,224 triples.
        QCOMPARE(quint64(DefaultKeywordList(1).size() * DefaultKeywordList(2).size() * DefaultKeywordList(3).size()),
                 quint64(94224));
        // A list that was never saved reads back as an empty string.
        QCOMPARE(LoadKeywordList(2), QString());
        // Saved as UTF-16LE with a byte order mark and CR LF endings, whether the input line ended
        // in LF or CR LF: 2 mark bytes plus 20 characters of 2 bytes each make 42.
        QVERIFY(SaveKeywordList(2, QStringLiteral("caf\u00e9\nweb host\r\nshop")));
        QFile f(KeywordListPath(2));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\xff\xfe"
                                         "c\0a\0f\0\xe9\0\r\0\n\0w\0e\0b\0 \0h\0o\0s\0t\0\r\0\n\0s\0h\0o\0p\0",
                                         42));
        QVERIFY(KeywordListPath(2).endsWith(QStringLiteral("/WordList/w-2.txt")));
        // Reading back gives LF line endings only.
        QCOMPARE(LoadKeywordList(2), QStringLiteral("caf\u00e9\nweb host\nshop"));
    }

    void templateExportWritesUtf16LinesOrNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.txt"));
        TemplateExport r =
            ExportTemplateToFile(QStringLiteral("x#"), {QStringLiteral("net"), QStringLiteral("com")}, path);
        QVERIFY(r.error.isEmpty());
        // x# makes ten words, crossed with two TLDs for 20 lines.
        QCOMPARE(r.names, quint64(20));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        QVERIFY(bytes.startsWith("\xff\xfe"));
        QStringList expected;
        CrossWithTlds({QStringLiteral("net"), QStringLiteral("com")},
                      QStringList{QStringLiteral("x0"), QStringLiteral("x1"), QStringLiteral("x2"),
                                  QStringLiteral("x3"), QStringLiteral("x4"), QStringLiteral("x5"),
                                  QStringLiteral("x6"), QStringLiteral("x7"), QStringLiteral("x8"),
                                  QStringLiteral("x9")},
                      expected);
        // Skips the two-byte mark and decodes the rest as UTF-16; every line, the last included,
        // ends in CR LF.
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2),
                 expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

        // An aborted export leaves the earlier file as it was.
        std::atomic<bool> abort{true};
        r = ExportTemplateToFile(QStringLiteral("??????"), {QStringLiteral("com")}, path,
                                 GeneratorControl{&abort, nullptr});
        QVERIFY(r.aborted);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        f.close();

        const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/names.txt"));
        // A path under folders that do not exist must fail with a message that starts with the
        // file's path.
        r = ExportTemplateToFile(QStringLiteral("#"), {QStringLiteral("com")}, nowhere);
        QVERIFY2(r.error.startsWith(QStringLiteral("The file ") + nowhere + QStringLiteral(" cannot be written: ")),
                 qPrintable(r.error));
    }
};

QUINTOR_TEST(TestWordFiles)

#include "test_generators.moc"
