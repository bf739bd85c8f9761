#include "test_main.h"

#include "ui/app_icon.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace quintor;

// Only the files beside the program are looked at: the machine's icon themes are hidden, so an
// installed copy of the program cannot stand in for the files under test.
class AppIconTest : public QObject
{
    Q_OBJECT

private:
    QStringList m_themePaths;
    QString m_themeName;

    static void writeIcon(const QString &prefix, int size, const QColor &colour)
    {
        const QString dir = QStringLiteral("%1/share/icons/hicolor/%2x%2/apps").arg(prefix).arg(size);
        QVERIFY(QDir().mkpath(dir));
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        QVERIFY(image.save(dir + QLatin1Char('/') + ApplicationId() + QStringLiteral(".png")));
    }

private slots:
    void init()
    {
        m_themePaths = QIcon::themeSearchPaths();
        m_themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
    }

    void cleanup()
    {
        QIcon::setThemeSearchPaths(m_themePaths);
        QIcon::setThemeName(m_themeName);
    }

    void readsEverySizeInstalledBesideTheProgram()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
        writeIcon(prefix.path(), 16, Qt::red);
        writeIcon(prefix.path(), 48, Qt::blue);

        const QIcon icon = ApplicationIcon(prefix.filePath(QStringLiteral("bin")));
        QVERIFY(!icon.isNull());
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, (QList<QSize>{QSize(16, 16), QSize(48, 48)}));
        // The picture of each size is the file drawn for it.
        QCOMPARE(icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(icon.pixmap(QSize(48, 48)).toImage().pixelColor(24, 24), QColor(Qt::blue));
    }

    void emptyWithoutIconFiles()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
        // Another program's icon is not ours.
        const QString dir = prefix.filePath(QStringLiteral("share/icons/hicolor/32x32/apps"));
        QVERIFY(QDir().mkpath(dir));
        QImage other(32, 32, QImage::Format_ARGB32);
        other.fill(Qt::green);
        QVERIFY(other.save(dir + QStringLiteral("/other.png")));

        QVERIFY(ApplicationIcon(prefix.filePath(QStringLiteral("bin"))).isNull());
    }

    // The build lays the rendered icons out as an install does, so build/bin/quintor has them.
    void buildTreeHoldsTheRenderedSizes()
    {
        // Instrumented builds render none; a plain build without rsvg-convert fails install_icons.
        if (!QDir(QStringLiteral(QUINTOR_BIN_DIR "/../share/icons/hicolor/16x16")).exists())
            QSKIP("this build rendered no icons");
        const QIcon icon = ApplicationIcon(QStringLiteral(QUINTOR_BIN_DIR));
        const QList<QSize> sizes = icon.availableSizes();
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QStringLiteral("no %1 px icon").arg(size)));
        // Not a blank square: the drawing has its light lens ring and darker ground.
        const QImage image = icon.pixmap(QSize(64, 64)).toImage();
        QCOMPARE(image.size(), QSize(64, 64));
        QVERIFY(qAlpha(image.pixel(0, 0)) < 32);
        QVERIFY(qAlpha(image.pixel(32, 56)) > 200);
        QVERIFY(qGray(image.pixel(32, 56)) < 128);
        QVERIFY(qGray(image.pixel(28, 14)) > 200);
    }
};

QUINTOR_TEST(AppIconTest)
#include "test_app_icon.moc"
