/*
 * Tests the keyword-list toolkit, from the single list operations up to how a document stores,
 * undoes, saves, reloads and recovers its lists. Most list operations are driven from one data
 * table: each row names a command, its string arguments, an input list and the expected list, and
 * the command factory turns the name into a callable that edits a list in place. Further tests
 * cover word counting, row selection, joining and file export, cancellation through a progress
 * callback, the bounded undo history, and the document's change signals. The project tests save
 * real projects under temporary roots and damage the list file on purpose, then check what is read
 * back, the message shown and the copy kept of the damaged file. The last tests cover remembered
 * dialog choices and the character presets and list names.
 */
#include "data/archive.h"
#include "data/document.h"
#include "data/keyword_lists.h"
#include "data/project_store.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <functional>

using namespace quintor;

namespace {

// Builds a list from UTF-16 literals, so the non-ASCII rows such as the case tests pass their
// characters unchanged.
QStringList L(std::initializer_list<const char16_t *> items)
{
    QStringList out;
    for (const char16_t *s : items)
        out << QString::fromUtf16(s);
    return out;
}

// Accepts plain literals and QString values in one braced list, which lets rows mix number strings
// from the enums with literal words.
QStringList A(std::initializer_list<QAnyStringView> items)
{
    QStringList out;
    for (QAnyStringView s : items)
        out << s.toString();
    return out;
}

// One toolkit command applied to a list, by name, with its arguments.
using Command = std::function<void(QStringList &)>;

// Returns an empty function for an unknown name, and commands() fails that row on it. Arguments
// are positional strings. Slot 0 holds a position or comparison as its integer value, or the first
// text. Slot 1 holds the word text, a count, "desc" or "multiply". For append the words are in
// slot 2. Enum values go through toInt, so they must be the numbers that commands_data writes.
Command command(const QString &name, const QStringList &args)
{
    // A missing argument reads as an empty string, and toInt turns it into 0.
    const auto pos = [&](int i) { return static_cast<KeywordPosition>(args.value(i).toInt()); };
    const auto compare = [&](int i) { return static_cast<WordCountCompare>(args.value(i).toInt()); };
    const QString a0 = args.value(0), a1 = args.value(1);
    if (name == u"add")
        return [=](QStringList &l) { AddKeywords(l, SplitKeywordText(a0)); };
    if (name == u"delete-rows")
        return [=](QStringList &l) {
            KeywordRows rows;
            for (const QString &r : args)
                rows << r.toInt();
            DeleteKeywordRows(l, rows);
        };
    if (name == u"dedupe")
        return [](QStringList &l) { RemoveDuplicateKeywords(l); };
    if (name == u"delete-words")
        return [=](QStringList &l) { DeleteByWordCount(l, compare(0), args.value(1).toInt()); };
    if (name == u"delete-containing")
        return [=](QStringList &l) { DeleteContaining(l, SplitKeywordText(a1, true), pos(0)); };
    if (name == u"clean-chars")
        return [=](QStringList &l) { RemoveCharacters(l, a1, pos(0)); };
    if (name == u"clean-substrings")
        return [=](QStringList &l) { RemoveSubstrings(l, SplitKeywordText(a1, true), pos(0)); };
    if (name == u"repeated-chars")
        return [](QStringList &l) { RemoveRepeatedCharacters(l); };
    if (name == u"repeated-spaces")
        return [](QStringList &l) { RemoveRepeatedSpaces(l); };
    if (name == u"lower")
        return [](QStringList &l) { ChangeKeywordCase(l, KeywordCase::Lower); };
    if (name == u"upper")
        return [](QStringList &l) { ChangeKeywordCase(l, KeywordCase::Upper); };
    if (name == u"first-letters")
        return [](QStringList &l) { ChangeKeywordCase(l, KeywordCase::FirstLetters); };
    if (name == u"replace")
        return [=](QStringList &l) { FindAndReplace(l, a0, a1); };
    if (name == u"replace-multiply")
        return [=](QStringList &l) { ReplaceMultiply(l, a0, a1); };
    if (name == u"sort")
        return [=](QStringList &l) {
            // Any first argument other than "length" or "words" means alphabetical, and only
            // "desc" means descending.
            const KeywordSort by = a0 == u"length"  ? KeywordSort::Length
                                   : a0 == u"words" ? KeywordSort::WordCount
                                                    : KeywordSort::Alphabetical;
            SortKeywords(l, by, a1 == u"desc");
        };
    if (name == u"wrap")
        return [=](QStringList &l) {
            // Anything other than "phrase" or "exact" means broad. A second argument of "multiply"
            // adds wrapped copies, and anything else changes the entries in place.
            const KeywordWrap wrap = a0 == u"phrase"  ? KeywordWrap::Phrase
                                     : a0 == u"exact" ? KeywordWrap::Exact
                                                      : KeywordWrap::Broad;
            WrapKeywords(l, wrap, a1 == u"multiply");
        };
    if (name == u"append")
        return
            [=](QStringList &l) { AppendWords(l, SplitKeywordText(args.value(2), true), pos(0), a1 == u"multiply"); };
    if (name == u"recombine")
        return [](QStringList &l) { RecombineKeywords(l); };
    return {};
}

// Copies the entries of one of the document's lists, so a test can compare them after the document
// has changed.
QStringList listOf(const CVelmarDoc &doc, int index)
{
    return doc.keywordLists().list(index).entries();
}

// Returns an empty array when the file can't be opened, because readAll on an unopened QFile reads
// nothing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

class TestKeywordLists : public QObject
{
    Q_OBJECT

private slots:
    void commands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        // The data columns are string lists, so each position and comparison value is written as
        // its integer text here and parsed back in command().
        const QString start = QString::number(int(KeywordPosition::Start));
        const QString end = QString::number(int(KeywordPosition::End));
        const QString middle = QString::number(int(KeywordPosition::Middle));
        const QString anywhere = QString::number(int(KeywordPosition::Anywhere));
        const QString startOrEnd = QString::number(int(KeywordPosition::StartOrEnd));
        const QString less = QString::number(int(WordCountCompare::LessThan));
        const QString equal = QString::number(int(WordCountCompare::EqualTo));
        const QString more = QString::number(int(WordCountCompare::MoreThan));

        QTest::newRow("add cuts at CR and LF, drops empty pieces")
            << "add" << QStringList{QStringLiteral("one\r\n\r\ntwo words\nthree\r")} << L({u"zero"})
            << L({u"zero", u"one", u"two words", u"three"});
        // Rows 0 and 2 go and index 9 is past the end, so only "b" is left.
        QTest::newRow("delete selected rows")
            << "delete-rows" << A({"0", "2", "9"}) << L({u"a", u"b", u"c"}) << L({u"b"});
        // The three spellings count as one after trimming, collapsing inner whitespace and
        // ignoring case. The survivor comes back as "Web Host" with single spacing.
        QTest::newRow("dedupe: case, blanks, double spaces")
            << "dedupe" << QStringList() << L({u" Web  Host\t", u"web host", u"WEB HOST", u"apple"})
            << L({u"apple", u"Web Host"});
        // "  padded  " holds one word, so it is deleted along with "one".
        QTest::newRow("delete fewer than 2 words keeps two-word entries")
            << "delete-words" << A({less, "2"}) << L({u"one", u"two words", u"  padded  ", u"three word list"})
            << L({u"two words", u"three word list"});
        QTest::newRow("delete exactly 2 words")
            << "delete-words" << A({equal, "2"}) << L({u"one", u"two  words", u"a b c"}) << L({u"one", u"a b c"});
        // An empty entry has zero words, which is not more than one, so it stays.
        QTest::newRow("delete more than 1 word")
            << "delete-words" << A({more, "1"}) << L({u"one", u"two words", u""}) << L({u"one", u""});
        QTest::newRow("delete containing at start")
            << "delete-containing" << A({start, "web"}) << L({u"webhost", u"myweb", u"mywebsite"})
            << L({u"myweb", u"mywebsite"});
        QTest::newRow("delete containing at end")
            << "delete-containing" << A({end, "web"}) << L({u"webhost", u"myweb", u"mywebsite"})
            << L({u"webhost", u"mywebsite"});
        QTest::newRow("delete containing in the middle")
            << "delete-containing" << A({middle, "web"}) << L({u"webhost", u"myweb", u"mywebsite"})
            << L({u"webhost", u"myweb"});
        QTest::newRow("delete containing anywhere, case matters")
            << "delete-containing" << A({anywhere, "web\tshop"}) << L({u"WEBhost", u"myweb", u"shopnow", u"x"})
            << L({u"WEBhost", u"x"});
        // "abxab" and "xab" go because their first "ab" sits at an edge. In "xabx" and "xabxab"
        // the first "ab" starts at index 1, so both stay, even though "xabxab" also ends with
        // "ab".
        QTest::newRow("delete containing at start or end; only the first occurrence counts")
            << "delete-containing" << A({startOrEnd, "ab"}) << L({u"abxab", u"xab", u"xabx", u"xabxab"})
            << L({u"xabx", u"xabxab"});
        // In "1ab2cd3" only the inner "2" goes. "123" is left whole.
        QTest::newRow("clean digits in the middle")
            << "clean-chars" << A({middle, "0123456789"}) << L({u"1ab2cd3", u"123"}) << L({u"1abcd3", u"123"});
        QTest::newRow("clean digits at start")
            << "clean-chars" << A({start, "0123456789"}) << L({u"12ab3", u"99"}) << L({u"ab3", u""});
        QTest::newRow("clean digits at end")
            << "clean-chars" << A({end, "0123456789"}) << L({u"12ab34", u"99"}) << L({u"12ab", u""});
        QTest::newRow("clean digits at start or end")
            << "clean-chars" << A({startOrEnd, "0123456789"}) << L({u"12ab3c4", u"7"}) << L({u"ab3c", u""});
        QTest::newRow("clean hyphens anywhere")
            << "clean-chars" << A({anywhere, "-_"}) << L({u"-a-b_c-", u"abc"}) << L({u"abc", u"abc"});
        // "thethecat" loses "the" twice, down to "cat". "cathe" has no leading "the".
        QTest::newRow("clean substring at start, repeatedly")
            << "clean-substrings" << A({start, "the"}) << L({u"thethecat", u"cathe"}) << L({u"cat", u"cathe"});
        // In "bass" the first "s" is at index 2, not at the end, so nothing is removed.
        QTest::newRow("clean substring at end while its first occurrence ends the entry")
            << "clean-substrings" << A({end, "s"}) << L({u"cats", u"bass", u"sun"}) << L({u"cat", u"bass", u"sun"});
        QTest::newRow("clean substring in the middle")
            << "clean-substrings" << A({middle, "-"}) << L({u"a-b-c", u"-ab", u"ab-"}) << L({u"abc", u"-ab", u"ab-"});
        QTest::newRow("clean substrings anywhere")
            << "clean-substrings" << A({anywhere, "ab\ncd"}) << L({u"xabycdzab"}) << L({u"xyz"});
        // "xxaxbx" loses both leading x's, giving "axbx". Its first x is then at index 1, so the
        // trailing x stays. "xax" becomes "ax", whose first x now ends it, giving "a".
        QTest::newRow("clean substrings at start or end; at the end only while the first occurrence ends it")
            << "clean-substrings" << A({startOrEnd, "x"}) << L({u"xxaxbx", u"axbxx", u"xax"})
            << L({u"axbx", u"axbxx", u"a"});
        QTest::newRow("repeated characters")
            << "repeated-chars" << QStringList() << L({u"accommodate", u"aaa  b"}) << L({u"acomodate", u"a b"});
        // 255 x's collapse to one. The first "y" is at index 255, inside the first 256 characters.
        // The next two y's lie beyond that, so they are kept: "xyyy".
        QTest::newRow("repeated characters only in the first 256")
            << "repeated-chars" << QStringList() << QStringList{QString(255, u'x') + QStringLiteral("yyy")}
            << QStringList{QStringLiteral("xyyy")};
        QTest::newRow("repeated spaces") << "repeated-spaces" << QStringList() << L({u"a   b  c", u"aa"})
                                         << L({u"a b c", u"aa"});
        QTest::newRow("lower case") << "lower" << QStringList() << L({u"ÄBC Def"}) << L({u"äbc def"});
        QTest::newRow("upper case") << "upper" << QStringList() << L({u"äbc def"}) << L({u"ÄBC DEF"});
        // Each word starting after a space gets a capital and the rest goes lower case. "-ab"
        // stays lower because its first character is a hyphen, and the double space is kept.
        QTest::newRow("first letters") << "first-letters" << QStringList() << L({u"hELLO wORLD  x", u"-ab cd"})
                                       << L({u"Hello World  X", u"-ab Cd"});
        QTest::newRow("find and replace every occurrence, case-sensitive")
            << "replace" << A({"o", "0"}) << L({u"foo boo", u"FOO"}) << L({u"f00 b00", u"FOO"});
        QTest::newRow("find and replace with empty replacement does nothing")
            << "replace" << A({"o", ""}) << L({u"foo"}) << L({u"foo"});
        // Only entries that contain the search text gain a replaced copy, added after the sources.
        // "bike" adds nothing.
        QTest::newRow("replace multiply keeps the sources")
            << "replace-multiply" << A({"car", "auto"}) << L({u"red car", u"bike", u"carport"})
            << L({u"red car", u"bike", u"carport", u"red auto", u"autoport"});
        // "A" and "a" compare equal, so they keep their input order.
        QTest::newRow("sort alphabetically, case ignored, stable")
            << "sort" << A({"alpha", "asc"}) << L({u"b", u"A", u"a", u"C"}) << L({u"A", u"a", u"b", u"C"});
        QTest::newRow("sort alphabetically descending")
            << "sort" << A({"alpha", "desc"}) << L({u"b", u"A", u"C"}) << L({u"C", u"b", u"A"});
        // The entries differ only after "keywords", so the order depends on the characters past
        // the eighth. The entry with a NUL after "key" sorts first.
        QTest::newRow("sort alphabetically past the eighth character")
            << "sort" << A({"alpha", "asc"}) << L({u"keywordsB", u"KEYWORDSa", u"keywords", u"keywordsa", u"key\u0000"})
            << L({u"key\u0000", u"keywords", u"KEYWORDSa", u"keywordsa", u"keywordsB"});
        // Even when descending, "KEYWORDSa" and "keywordsa" compare equal and keep their input
        // order.
        QTest::newRow("sort alphabetically descending, equal entries stay in order")
            << "sort" << A({"alpha", "desc"}) << L({u"keywordsB", u"KEYWORDSa", u"keywords", u"keywordsa"})
            << L({u"keywordsB", u"KEYWORDSa", u"keywordsa", u"keywords"});
        QTest::newRow("sort by length") << "sort" << A({"length", "asc"}) << L({u"ccc", u"a", u"bb", u"d"})
                                        << L({u"a", u"d", u"bb", u"ccc"});
        QTest::newRow("sort by length descending")
            << "sort" << A({"length", "desc"}) << L({u"ccc", u"a", u"bb"}) << L({u"ccc", u"bb", u"a"});
        QTest::newRow("sort by word count")
            << "sort" << A({"words", "asc"}) << L({u"a b c", u"a", u"a b"}) << L({u"a", u"a b", u"a b c"});
        // Surrounding spaces, brackets and the semicolon are removed before the quotes are added.
        QTest::newRow("phrase match modify")
            << "wrap" << A({"phrase", "modify"}) << L({u" [web host]; ", u"a"}) << L({u"\"web host\"", u"\"a\""});
        QTest::newRow("exact match modify")
            << "wrap" << A({"exact", "modify"}) << L({u"\"web\"", u"a"}) << L({u"[web]", u"[a]"});
        // Quotes and brackets are removed. " a " has neither and is left exactly as it was.
        QTest::newRow("broad match modify")
            << "wrap" << A({"broad", "modify"}) << L({u"[\"web\"]", u" a "}) << L({u"web", u" a "});
        // The expected list has only one "web" and one "\"web\"", and comes back in sorted order.
        QTest::newRow("phrase match multiply sorts and de-duplicates")
            << "wrap" << A({"phrase", "multiply"}) << L({u"web", u"\"web\"", u"app"})
            << L({u"\"app\"", u"\"web\"", u"app", u"web"});
        QTest::newRow("broad match multiply")
            << "wrap" << A({"broad", "multiply"}) << L({u"[web]", u"app"}) << L({u"[web]", u"app", u"web"});
        QTest::newRow("append at end adds no space")
            << "append" << A({end, "modify", "shop"}) << L({u"best"}) << L({u"bestshop"});
        // The entries are handled from the last one back, so "b" comes first. "the " keeps its
        // trailing space, while " a " is trimmed before it is prefixed.
        QTest::newRow("append at start, from the last entry, sources replaced")
            << "append" << A({start, "modify", "my\tthe "}) << L({u" a ", u"b"})
            << L({u"myb", u"the b", u"mya", u"the a"});
        // The copies follow the sources in reverse order: "bikes" before "cars".
        QTest::newRow("append multiply keeps the sources")
            << "append" << A({end, "multiply", "s"}) << L({u"car", u"bike"}) << L({u"car", u"bike", u"bikes", u"cars"});
        // A three-word entry gains its five other orderings. The eight-word entry gets no
        // orderings added.
        QTest::newRow("recombine three words, eight stay")
            << "recombine" << QStringList() << L({u"a b c d e f g h", u"red big car"})
            << L({u"a b c d e f g h", u"red big car", u"red car big", u"big red car", u"big car red", u"car red big",
                  u"car big red"});
        // Dots, colons and semicolons split words. The expected output holds only space-joined
        // orderings: "x.y" itself is gone, and the trailing colon leaves no empty word.
        QTest::newRow("recombine cuts at dots, colons and semicolons")
            << "recombine" << QStringList() << L({u"x.y", u"p;q:"}) << L({u"p q", u"q p", u"x y", u"y x"});
    }

    void commands()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, args);
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        // An empty command means the name wasn't recognised, and the name is printed with the
        // failure.
        const Command run = command(name, args);
        QVERIFY2(run, qPrintable(name));
        // The command works in place, so it runs on a copy of the fetched input.
        QStringList list = input;
        run(list);
        QCOMPARE(list, expected);
    }

    void wordCount_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blank") << " \t " << 0;
        QTest::newRow("one") << "web" << 1;
        QTest::newRow("two with runs of spaces") << "  web    host  " << 2;
        // Only spaces split words: a tab inside "web\thost" leaves one word.
        QTest::newRow("tab is not a separator") << "web\thost" << 1;
        QTest::newRow("three") << "a b c" << 3;
        // The " b" starts at index 256, beyond the counted prefix, so only the run of a's counts.
        QTest::newRow("words past 256 characters do not count") << QString(256, u'a') + QStringLiteral(" b") << 1;
    }

    void wordCount()
    {
        QFETCH(QString, entry);
        QFETCH(int, count);
        QCOMPARE(KeywordWordCount(entry), count);
    }

    void selections_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("rows");
        // The list is repeated in selections(), because the rows carry only the rule and the
        // expected row indexes.
        const QStringList list = L({u"WebHost", u"myweb", u"mywebsite", u"one two"});
        // Unlike DeleteContaining, selection ignores case: "web" matches "WebHost".
        QTest::newRow("containing at start, case ignored") << "containing"
                                                           << "web" << int(KeywordPosition::Start) << QList<int>{0};
        QTest::newRow("containing at end") << "containing"
                                           << "WEB" << int(KeywordPosition::End) << QList<int>{1};
        QTest::newRow("containing in the middle") << "containing"
                                                  << "web" << int(KeywordPosition::Middle) << QList<int>{2};
        QTest::newRow("containing anywhere") << "containing"
                                             << "web\ntwo" << int(KeywordPosition::Anywhere) << QList<int>{0, 1, 2, 3};
        QTest::newRow("word count equal to 2") << "words"
                                               << "2" << int(WordCountCompare::EqualTo) << QList<int>{3};
        QTest::newRow("word count less than 2") << "words"
                                                << "2" << int(WordCountCompare::LessThan) << QList<int>{0, 1, 2};
        // Rows 1 and 3 are selected out of four, so inverting leaves 0 and 2. The position column
        // is unused here.
        QTest::newRow("invert") << "invert"
                                << "1,3" << 0 << QList<int>{0, 2};
    }

    void selections()
    {
        QFETCH(QString, how);
        QFETCH(QString, words);
        QFETCH(int, position);
        QFETCH(QList<int>, rows);
        const QStringList list = L({u"WebHost", u"myweb", u"mywebsite", u"one two"});
        KeywordRows got;
        if (how == u"containing") {
            got = SelectContaining(list, SplitKeywordText(words, true), static_cast<KeywordPosition>(position));
        } else if (how == u"words") {
            // For word-count rows the position column carries the comparison, and the words column
            // carries the count.
            got = SelectByWordCount(list, static_cast<WordCountCompare>(position), words.toInt());
        } else {
            KeywordRows selected;
            for (const QString &r : words.split(QLatin1Char(',')))
                selected << r.toInt();
            got = InvertSelection(selected, list.size());
        }
        QCOMPARE(got, rows);
    }

    void duplicatesAreCountedAndReported()
    {
        QStringList list = L({u"Shop", u"shop", u"SHOP"});
        // The return value is the number removed. The first spelling, "Shop", is the one kept.
        QCOMPARE(RemoveDuplicateKeywords(list), 2);
        QCOMPARE(list, L({u"Shop"}));
        QCOMPARE(KeywordText::duplicatesRemoved(2), QStringLiteral("2 duplicate entries removed."));
        // A list with no duplicates left reports zero, which callers can use to show that nothing
        // was found.
        QCOMPARE(RemoveDuplicateKeywords(list), 0);
    }

    void joinsAndExports()
    {
        const QStringList list = L({u"a", u"b", u"c"});
        // Rows are joined in the order given, so {2, 0} gives "c" then "a". A null rows pointer
        // joins the whole list.
        const KeywordRows rows{2, 0};
        QCOMPARE(JoinKeywords(list, nullptr, u"\r\n"), QStringLiteral("a\r\nb\r\nc"));
        QCOMPARE(JoinKeywords(list, nullptr, u", "), QStringLiteral("a, b, c"));
        QCOMPARE(JoinKeywords(list, &rows, u"\t"), QStringLiteral("c\ta"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        QVERIFY(WriteKeywordFile(path, JoinKeywords(list, nullptr, u"\r\n")));
        // The expected bytes are a two-byte order mark, then each character followed by a zero
        // byte, as little-endian UTF-16.
        QByteArray expected("\xff\xfe", 2);
        for (char c : QByteArray("a\r\nb\r\nc"))
            expected.append(c).append('\0');
        QCOMPARE(readAll(path), expected);
        QString error;
        // Writing into a folder that doesn't exist must fail and fill in the error text.
        QVERIFY(!WriteKeywordFile(dir.filePath(QStringLiteral("missing/out.txt")), QStringLiteral("x"), &error));
        QVERIFY(!error.isEmpty());
    }

    void cancelKeepsWhatWasDone()
    {
        QStringList list;
        for (int i = 0; i < 1000; ++i)
            list << QStringLiteral("Word%1").arg(i);
        qsizetype calls = 0;
        // Returning false cancels. With a total of 1000, work continues while done is below 500.
        const KeywordProgress cancelHalfWay = [&](qsizetype done, qsizetype total) {
            ++calls;
            return done < total / 2;
        };
        // The result counts the entries changed before the cancel: 0 to 499 are lower case, and
        // 500 onward are untouched.
        const qsizetype changed = ChangeKeywordCase(list, KeywordCase::Lower, cancelHalfWay);
        QCOMPARE(changed, 500);
        QCOMPARE(list.at(499), QStringLiteral("word499"));
        QCOMPARE(list.at(500), QStringLiteral("Word500"));
        // More than one call shows that progress is reported along the way, not only once at the
        // end.
        QVERIFY(calls > 1);

        // A cancelled delete keeps the entries it did not reach.
        QStringList numbers;
        for (int i = 0; i < 1000; ++i)
            numbers << QStringLiteral("n%1").arg(i);
        // Entries 0 to 499 are deleted and 500 to 999 remain, so the list now starts at "n500".
        QCOMPARE(DeleteContaining(numbers, {QStringLiteral("n")}, KeywordPosition::Start, cancelHalfWay), 500);
        QCOMPARE(numbers.first(), QStringLiteral("n500"));
    }

    void progressDisplayShowsTitleAndCancels()
    {
        test::ProgressPrompt prompt;
        // For a list of 100 entries no display is created and the call gives an empty callback.
        QVERIFY(!KeywordProgressDisplay(KeywordText::ChangingCase, 100));
        QStringList list;
        for (int i = 0; i < 1000; ++i)
            list << QStringLiteral("A%1").arg(i);
        // A cancel at 30 stops the run after 300 of the 1000 entries, as the checks at entries 299
        // and 300 show.
        prompt.cancelAt = 30;
        ChangeKeywordCase(list, KeywordCase::Lower, KeywordProgressDisplay(KeywordText::ChangingCase, list.size()));
        QCOMPARE(prompt.titles, QStringList{KeywordText::ChangingCase});
        QCOMPARE(list.at(299), QStringLiteral("a299"));
        QCOMPARE(list.at(300), QStringLiteral("A300"));
    }

    void undoKeepsSixteenStatesAndRedoes()
    {
        // Each RecordState stores a snapshot when the entries differ from the last one, and the
        // history is capped at kKeywordUndoDepth.
        CUndoStringArray list;
        // Reset sets the empty starting state before any change is recorded.
        list.Reset({});
        for (int i = 1; i <= 17; ++i) {
            list.entries().append(QString::number(i));
            QVERIFY(list.RecordState());
        }
        // Eighteen states exist, from empty up to 17 entries. Only the newest kKeywordUndoDepth
        // are kept, and the oldest kept has two entries, which makes the depth 17 - 2 + 1 = 16.
        QCOMPARE(list.stateCount(), kKeywordUndoDepth);
        // Steps back one state at a time until one is left: the oldest kept has two entries.
        int undone = 0;
        // Undo returns false once the oldest kept state is current.
        while (list.Undo())
            ++undone;
        QCOMPARE(undone, kKeywordUndoDepth - 1);
        QCOMPARE(list.entries(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QVERIFY(list.Redo());
        QCOMPARE(list.entries().size(), 3);
        QVERIFY(list.Undo());
        QCOMPARE(list.entries().size(), 2);
        // A new change forgets what could be redone.
        list.entries().append(QStringLiteral("new"));
        QVERIFY(list.RecordState());
        QVERIFY(!list.CanRedo());
        QVERIFY(!list.Redo());
        // An unchanged list records nothing.
        QVERIFY(!list.RecordState());
    }

    void documentRecordsChangesOfItsLists()
    {
        test::TempRoots roots;
        CVelmarDoc doc;
        // Each signal carries the index of the list that changed, checked below as its first
        // argument.
        QSignalSpy changed(&doc, &CVelmarDoc::keywordListChanged);
        QVERIFY(!doc.isModified());
        // ChangeKeywordList runs the edit on the chosen list and returns whether it changed. A
        // change marks the document modified and emits keywordListChanged.
        QVERIFY(doc.ChangeKeywordList(1, [](QStringList &l) { AddKeywords(l, {QStringLiteral("one")}); }));
        QVERIFY(doc.isModified());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(listOf(doc, 1), QStringList{QStringLiteral("one")});
        QVERIFY(listOf(doc, 0).isEmpty());

        // "No duplicates found": nothing changed, nothing recorded, the views are not told.
        doc.setModified(false);
        // The edit leaves the list as it was, so nothing is recorded, the modified flag stays
        // clear and no signal is sent.
        QVERIFY(!doc.ChangeKeywordList(1, [](QStringList &l) { RemoveDuplicateKeywords(l); }));
        QVERIFY(!doc.isModified());
        QCOMPARE(changed.size(), 1);

        // The first change of a list can be undone, back to the empty list, and redone.
        QVERIFY(doc.UndoKeywordList(1));
        QVERIFY(listOf(doc, 1).isEmpty());
        // An undo counts as a change, so the document becomes modified again.
        QVERIFY(doc.isModified());
        QVERIFY(!doc.UndoKeywordList(1));
        QVERIFY(doc.RedoKeywordList(1));
        QCOMPARE(listOf(doc, 1), QStringList{QStringLiteral("one")});
        // The first change, the undo and the redo each emitted once. The call that changed nothing
        // did not.
        QCOMPARE(changed.size(), 3);
        // Index 5 is rejected and no edit happens, as is index -1 for undo.
        QVERIFY(!doc.ChangeKeywordList(5, [](QStringList &l) { l << QStringLiteral("x"); }));
        QVERIFY(!doc.UndoKeywordList(-1));
    }

    void listsAreSavedAndOpenedWithTheProject()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        QString path;
        {
            CVelmarDoc doc;
            QVERIFY(doc.NewProject(QStringLiteral("Words")));
            for (int i = 0; i < kKeywordListCount; ++i)
                doc.ChangeKeywordList(i, [i](QStringList &l) {
                    // An empty entry and non-ASCII text are stored on purpose, to check that both
                    // survive the save and reload.
                    l << QStringLiteral("list %1").arg(i) << QStringLiteral("ünïcode ✓") << QString();
                });
            QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
            path = doc.pathName();
        }
        CVelmarDoc doc;
        QSignalSpy content(&doc, &CVelmarDoc::contentChanged);
        QVERIFY(doc.OpenProject(path));
        QVERIFY(prompt.messages.isEmpty());
        // Opening must emit contentChanged at least once, so views showing the lists can refresh.
        QVERIFY(content.size() > 0);
        for (int i = 0; i < kKeywordListCount; ++i)
            QCOMPARE(listOf(doc, i),
                     (QStringList{QStringLiteral("list %1").arg(i), QStringLiteral("ünïcode ✓"), QString()}));
        // What was loaded is the first state: nothing to undo.
        QVERIFY(!doc.UndoKeywordList(0));

        // A new project starts with empty lists.
        QVERIFY(doc.NewProject(QStringLiteral("Other")));
        QVERIFY(doc.keywordLists().isEmpty());
    }

    void projectWithoutListFileOpensWithEmptyLists()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        QString path;
        {
            CVelmarDoc doc;
            QVERIFY(doc.NewProject(QStringLiteral("Older")));
            path = doc.pathName();
        }
        // Deletes only the list file. A missing file is not an error: no message is shown and the
        // lists start empty.
        QVERIFY(QFile::remove(QFileInfo(path).path() + QLatin1Char('/') + kKeywordListsFile));
        CVelmarDoc doc;
        QVERIFY(doc.OpenProject(path));
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(doc.keywordLists().isEmpty());
    }

    void damagedListFileLoadsWhatItCan_data()
    {
        QTest::addColumn<QString>("damage");
        // The number of lists expected back complete. For "cut" the next list is partial, and
        // every later list is empty.
        QTest::addColumn<int>("fullLists"); // lists read whole
        QTest::newRow("cut in the third list") << "cut" << 2;
        QTest::newRow("garbage") << "garbage" << 0;
        QTest::newRow("empty file") << "empty" << 0;
        QTest::newRow("newer format") << "newer" << 0;
    }

    void damagedListFileLoadsWhatItCan()
    {
        QFETCH(QString, damage);
        QFETCH(int, fullLists);
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        QString path;
        QStringList entries;
        for (int i = 0; i < 200; ++i)
            entries << QStringLiteral("keyword %1").arg(i);
        {
            CVelmarDoc doc;
            QVERIFY(doc.NewProject(QStringLiteral("Torn")));
            // The Edit is destroyed at the closing brace, which ends the edit before the document
            // goes away.
            CVelmarDoc::Edit edit = doc.edit();
            edit.finder().setRecords({QStringLiteral("found.com")});
        }
        {
            CVelmarDoc doc;
            // The project is reopened through its built path, so that filling the lists and saving
            // run on a project loaded from disk.
            QVERIFY(doc.OpenProject(BuildProjectPath(QStringLiteral("Torn"), QString(), false)));
            for (int i = 0; i < kKeywordListCount; ++i)
                doc.ChangeKeywordList(i, [&](QStringList &l) { l = entries; });
            {
                CVelmarDoc::Edit edit = doc.edit();
                // The finder record is set again before saving. After the damaged load it shows
                // that data outside the list file is still there.
                edit.finder().setRecords({QStringLiteral("found.com")});
            }
            QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
            path = doc.pathName();
        }
        const QString file = QFileInfo(path).path() + QLatin1Char('/') + kKeywordListsFile;
        const QByteArray whole = readAll(file);
        QByteArray bytes;
        if (damage == u"cut") {
            bytes = whole.left(whole.size() / 2);
        } else if (damage == u"garbage") {
            // 4000 copies of one byte value, which the reader can't parse at all.
            bytes = QByteArray(4000, '\x5a');
        } else if (damage == u"newer") {
            // Writes a header string followed by two dwords. The row labels this a newer format,
            // and it is expected to yield no lists.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            ArchiveWriter w(&buffer);
            w.writeString(u"Quintor Keyword Lists");
            w.writeDword(2);
            w.writeDword(0);
            w.flush();
        }
        {
            // For "empty" the bytes stay empty, so the file is truncated to zero length.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }

        CVelmarDoc doc;
        QVERIFY(doc.OpenProject(path));
        // One message, naming the list file and saying that what was read is kept, is the only
        // prompt expected for each kind of damage.
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY2(prompt.messages.at(0).contains(kKeywordListsFile), qPrintable(prompt.messages.at(0)));
        QVERIFY(prompt.messages.at(0).contains(QStringLiteral("what was read is kept")));
        // Nothing else of the project is lost.
        QCOMPARE(doc.finder().records(), QStringList{QStringLiteral("found.com")});
        for (int i = 0; i < fullLists; ++i)
            QCOMPARE(listOf(doc, i), entries);
        if (damage == u"cut") {
            const QStringList partial = listOf(doc, fullLists);
            QVERIFY(partial.size() > 0 && partial.size() < entries.size());
            // The partial list must be an exact prefix of the saved entries: nothing reordered or
            // invented.
            QCOMPARE(partial, entries.first(partial.size()));
        }
        for (int i = fullLists + (damage == u"cut" ? 1 : 0); i < kKeywordListCount; ++i)
            QVERIFY(listOf(doc, i).isEmpty());

        // The damaged file is kept beside the project before a save writes over it.
        doc.ChangeKeywordList(4, [](QStringList &l) { l << QStringLiteral("after"); });
        QCOMPARE(doc.SaveProject(), CVelmarDoc::SaveResult::Saved);
        const QStringList copies =
            QDir(QFileInfo(path).path()).entryList({kKeywordListsFile + QStringLiteral(".damaged-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        // The copy holds exactly the damaged bytes, and the reload below finds no load errors in
        // the newly written file.
        QCOMPARE(readAll(QFileInfo(path).path() + QLatin1Char('/') + copies.at(0)), bytes);
        CVelmarDoc again;
        QVERIFY(again.OpenProject(path));
        QVERIFY(again.lastLoadErrors().isEmpty());
        QCOMPARE(listOf(again, 4).last(), QStringLiteral("after"));
    }

    void recoveryCopyHoldsTheLists()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        CVelmarDoc doc;
        QVERIFY(doc.NewProject(QStringLiteral("Crashy")));
        // The change is never saved to the project. It exists only in the recovery copy written
        // next.
        doc.ChangeKeywordList(2, [](QStringList &l) { l << QStringLiteral("unsaved"); });
        QVERIFY(doc.SaveRecoveryCopy());
        CVelmarDoc restored;
        QVERIFY(restored.OpenProject(doc.pathName()));
        // Opening the project alone shows the saved, empty lists. Only RestoreRecoveryCopy brings
        // back the unsaved entry.
        QVERIFY(restored.keywordLists().isEmpty());
        QVERIFY(restored.RestoreRecoveryCopy());
        QCOMPARE(listOf(restored, 2), QStringList{QStringLiteral("unsaved")});
    }

    void dialogChoicesAreRemembered()
    {
        test::TempRoots roots;
        // Under fresh temporary roots nothing is stored yet, so Load returns the defaults checked
        // here.
        const KeywordChoices defaults = KeywordChoices::Load();
        QCOMPARE(defaults.number, 2);
        QCOMPARE(defaults.presetIndex, 3);
        QCOMPARE(defaults.charPosition, KeywordPosition::Anywhere);
        QCOMPARE(defaults.wordPosition, KeywordPosition::Start);

        KeywordChoices c;
        c.wordPosition = KeywordPosition::StartOrEnd;
        c.compare = WordCountCompare::MoreThan;
        c.number = 10;
        c.find = QStringLiteral("car");
        c.replaceWith = QStringLiteral("auto");
        c.addTab = true;
        c.addLf = true;
        c.presetIndex = 1;
        c.charPosition = KeywordPosition::Middle;
        c.characters = QStringLiteral("0123456789");
        c.Save();
        // Stored as the dialogs store them: the number as its index.
        QCOMPARE(profileInt(QStringLiteral("Settings"), QStringLiteral("Number"), -1), 9);
        QCOMPARE(profileString(QStringLiteral("Settings"), QStringLiteral("Cleanup Char"), {}), c.characters);
        const KeywordChoices back = KeywordChoices::Load();
        QCOMPARE(back.wordPosition, c.wordPosition);
        QCOMPARE(back.compare, c.compare);
        QCOMPARE(back.number, 10);
        QCOMPARE(back.find, c.find);
        QCOMPARE(back.replaceWith, c.replaceWith);
        // The cleanup set is the stored characters, followed by a tab and a line feed because
        // addTab and addLf are set.
        QCOMPARE(back.CleanupSet(), QStringLiteral("0123456789\t\n"));
        QCOMPARE(back.presetIndex, 1);
        QCOMPARE(back.charPosition, KeywordPosition::Middle);

        // Values out of range read as the defaults.
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Word Position"), 9);
        // A stored word position of 9 and a number of 55 both read back as the defaults, Start and
        // 2.
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Number"), 55);
        QCOMPARE(KeywordChoices::Load().wordPosition, KeywordPosition::Start);
        QCOMPARE(KeywordChoices::Load().number, 2);
    }

    void presetsAndListNames()
    {
        const QList<KeywordCharPreset> &presets = KeywordCharPresets();
        QCOMPARE(presets.size(), 7);
        // Only the lengths and a few end characters of preset entries 3 and 4 are checked, not
        // their full contents.
        QCOMPARE(presets.at(3).characters.size(), 32);
        QCOMPARE(presets.at(4).characters.size(), 14);
        QCOMPARE(presets.at(3).characters.first(3), QStringLiteral("`~,"));
        QCOMPARE(presets.at(3).characters.last(3), QStringLiteral("=-?"));
        QCOMPARE(KeywordListName(0), QStringLiteral("My Keyword List-A"));
        QCOMPARE(KeywordListName(4), QStringLiteral("My Keyword List-E"));
        // Lookup accepts a bare list letter in either case, or the full list name. Unknown or
        // empty text gives -1.
        QCOMPARE(KeywordListIndex(QStringLiteral("c")), 2);
        QCOMPARE(KeywordListIndex(QStringLiteral("My Keyword List-E")), 4);
        QCOMPARE(KeywordListIndex(QStringLiteral("F")), -1);
        QCOMPARE(KeywordListIndex(QString()), -1);
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so its moc output is included at the end
// of the file.
QUINTOR_TEST(TestKeywordLists)
#include "test_keyword_lists.moc"
