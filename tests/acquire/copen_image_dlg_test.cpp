// The insert-image dialog: the language file's filter turned into Qt's, and the chosen path.
#include "copen_image_dlg.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each private slot runs as one test; nameFilters runs once for each row that nameFilters_data
// adds, fetching that row's filter and expected text.
class COpenImageDlgTest : public QObject
{
    Q_OBJECT

private slots:
    void nameFilters_data();
    void nameFilters();
    void choosingAFileGivesItsPath();
};

void COpenImageDlgTest::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // The language file's filter alternates description and pattern fields separated by '|' and
    // ends at '||'; Qt wants "description (patterns)" entries joined by ';;', with the pattern *.*
    // becoming *.
    QTest::newRow("the default") << QStringLiteral("Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*||")
                                 << QStringLiteral("Bitmap Files (*.bmp);;All Files (*)");
    // Patterns separated by ';' come out separated by spaces, and a description without
    // parentheses gets the pattern list added in them.
    QTest::newRow("several patterns, no parentheses")
        << QStringLiteral("Pictures|*.bmp;*.dib||") << QStringLiteral("Pictures (*.bmp *.dib)");
    QTest::newRow("text after the end is ignored")
        << QStringLiteral("Bitmaps|*.bmp||Junk|*.x") << QStringLiteral("Bitmaps (*.bmp)");
    // With no pattern field, or no filter text at all, the expected result is the catch-all
    // filter.
    QTest::newRow("a description without patterns shows everything")
        << QStringLiteral("Anything") << QStringLiteral("All Files (*)");
    QTest::newRow("empty") << QString() << QStringLiteral("All Files (*)");
}

void COpenImageDlgTest::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(COpenImageDlg::ToNameFilters(filter), expected);
}

void COpenImageDlgTest::choosingAFileGivesItsPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my holiday picture.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BM");
    file.close();

    COpenImageDlg dialog(QStringLiteral("Insert image"),
                         QStringLiteral("Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*||"));
    // The non-native dialog is needed so that its child line edit named fileNameEdit exists to be
    // typed into.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(dir.path());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Insert image"));
    QCOMPARE(dialog.GetPathName(), QString());
    // The zero-delay timer fires only once exec has started the dialog's own event loop, so the
    // name is typed inside the modal loop, and Return accepts the dialog.
    QTimer::singleShot(0, &dialog, [&dialog] {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(QStringLiteral("my holiday picture.bmp"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // The chosen path is the full path in the temporary folder, spaces included.
    QCOMPARE(dialog.GetPathName(), path);
}

QTEST_MAIN(COpenImageDlgTest)
#include "copen_image_dlg_test.moc"
