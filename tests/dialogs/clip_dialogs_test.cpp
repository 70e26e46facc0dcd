/*
 * Checks the clip properties dialog and the delete-clip dialog through their control ids: the type
 * name each path gets from its extension, the texts each dialog shows, the wording taken from the
 * language file, and what Yes, Cancel and the check box do to the pool item and its file. A
 * temporary directory serves as the program home, and SetAppProfiles places both the settings
 * profile and the US language profile inside it. No language file exists unless a test writes one,
 * so the dialogs show their built-in texts, and cleanup deletes the file again after each test.
 * Message box texts are checked against a MessageBoxRecorder created inside each test.
 */
#include "app_profiles.h"
#include "bmp_obj.h"
#include "control_id.h"
#include "delete_clip_db.h"
#include "dib_file.h"
#include "error.h"
#include "message_box.h"
#include "packed_dib.h"
#include "properties_db.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads the visible text of the control with this id, whatever kind of widget it is: a label or
// line edit gives its text, any button (push button or check box) gives its caption, and a group
// box gives its title. A missing id or another widget kind yields a "<no control N>" marker,
// because qobject_cast on null gives null. A failing comparison then names the id instead of
// dereferencing null.
QString textOf(QWidget* dialog, int id)
{
    QWidget* control = FindControl(dialog, id);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    return QStringLiteral("<no control %1>").arg(id);
}

// On an open failure QVERIFY returns only from this helper and marks the test failed; the QFile
// flushes and closes when it goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class ClipDialogsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

    // Gives the delete tests a real 8 by 6, 24-bit DIB inside the temporary home and returns its
    // full path, so a clip can be bound to an existing bitmap.
    QString writeBitmap(const QString& name)
    {
        const QString path = home.filePath(name);
        WriteDibFile(path, PackedDib::create(8, 6, 24));
        return path;
    }

private slots:
    // The home must be valid before anything points at it; CINEFOLD_HOME and both profiles are set
    // to it, so every settings and language lookup of the dialogs resolves inside the temporary
    // directory.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("CINEFOLD_HOME", home.path().toUtf8());
        SetAppProfiles(home.filePath(QStringLiteral("qCinefold.ini")),
                       home.filePath(QStringLiteral("qCinefold.str.us")));
    }
    // Only textsComeFromTheLanguageFile writes this file; removing it after each test gives the
    // next test the built-in texts again.
    void cleanup() { QFile::remove(home.filePath(QStringLiteral("qCinefold.str.us"))); }

    // The rows expect the type to come from the file name's own suffix, compared with case:
    // "A.BMP" is Unknown type, and "/my.avi/clip" is Unknown because its only dot sits in a folder
    // name.
    void typeByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::newRow("exe") << "/movies/party.exe"
                             << "Self-Extractor";
        QTest::newRow("avi") << "/v/V00001.avi"
                             << "AVI file";
        QTest::newRow("bmp") << "/i/I00001.bmp"
                             << "Bitmap file";
        QTest::newRow("dib") << "/i/a.dib"
                             << "Bitmap file";
        QTest::newRow("wav") << "/music.wav"
                             << "Wave file";
        QTest::newRow("upper-case BMP") << "/i/A.BMP"
                                        << "Unknown type";
        QTest::newRow("no extension") << "/i/readme"
                                      << "Unknown type";
        QTest::newRow("dot in the folder only") << "/my.avi/clip"
                                                << "Unknown type";
    }
    void typeByExtension()
    {
        QFETCH(QString, path);
        QTEST(Properties_db::TypeName(path), "type");
    }

    // The file exists and its size, 1500, is passed to the dialog. Ids 1024 to 1031 come in
    // caption and value pairs, the location is the containing folder in a read-only edit, and 1500
    // bytes are expected as "1 KB". No message box may appear, and clicking OK (id 1) accepts the
    // dialog.
    void propertiesOfAFile()
    {
        QDir(home.path()).mkdir(QStringLiteral("movies"));
        const QString path = home.filePath(QStringLiteral("movies/party.exe"));
        writeFile(path, QByteArray(1500, 'x'));
        MessageBoxRecorder boxes;
        Properties_db dialog(path, 1500);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Properties"));
        QCOMPARE(textOf(&dialog, 1024), QStringLiteral("Name : "));
        QCOMPARE(textOf(&dialog, 1025), QStringLiteral("party.exe"));
        QCOMPARE(textOf(&dialog, 1026), QStringLiteral("Type : "));
        QCOMPARE(textOf(&dialog, 1027), QStringLiteral("Self-Extractor"));
        QCOMPARE(textOf(&dialog, 1028), QStringLiteral("Location : "));
        QCOMPARE(textOf(&dialog, 1029), home.filePath(QStringLiteral("movies")));
        QVERIFY(qobject_cast<QLineEdit*>(FindControl(&dialog, 1029))->isReadOnly());
        QCOMPARE(textOf(&dialog, 1030), QStringLiteral("Size : "));
        QCOMPARE(textOf(&dialog, 1031), QStringLiteral("1 KB"));
        QCOMPARE(textOf(&dialog, 1), QStringLiteral("OK"));
        // value() hands back the size the dialog was built with.
        QCOMPARE(dialog.value(), 1500);
        QVERIFY(boxes.texts().isEmpty());
        QTest::mouseClick(qobject_cast<QPushButton*>(FindControl(&dialog, 1)), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // For a path that does not exist, showing the dialog raises exactly one error box and adds one
    // to Error::count. It still fills the name and type from the path alone and leaves the size
    // empty. Error::count is shared by all tests, so it is set back at the end to keep later
    // counts independent of this test.
    void propertiesOfAMissingFile()
    {
        MessageBoxRecorder boxes;
        const int errorsBefore = Error::count;
        Properties_db dialog(home.filePath(QStringLiteral("gone.avi")), 0);
        dialog.show();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Cannot see the properties")});
        QCOMPARE(Error::count, errorsBefore + 1);
        QCOMPARE(textOf(&dialog, 1025), QStringLiteral("gone.avi"));
        QCOMPARE(textOf(&dialog, 1027), QStringLiteral("AVI file"));
        QCOMPARE(textOf(&dialog, 1031), QString());
        Error::count = errorsBefore;
    }

    void textsComeFromTheLanguageFile()
    {
        // The file is written before either dialog is built. Each dialog has its own section, and
        // the shared "Common" section supplies the no-file text that the delete dialog shows in
        // 1039.
        writeFile(home.filePath(QStringLiteral("qCinefold.str.us")),
                  "[Properties dialog]\nCaption=Eigenschaften\nAVI file type str=Film\n"
                  "[DelClip db]\nIDOK=Ja\nIDC_Info=Angaben\n[Common]\nNo associated file=Keine Datei\n");
        Properties_db properties(QStringLiteral("/a/b.avi"), 0);
        // OnInitDialog is called directly instead of show(), and the texts are already set after
        // it without the window appearing.
        properties.OnInitDialog();
        QCOMPARE(properties.windowTitle(), QStringLiteral("Eigenschaften"));
        QCOMPARE(textOf(&properties, 1027), QStringLiteral("Film"));

        BmpObj clip; // bound to no file: no associated file
        DeleteClip_db dialog;
        // The clip is given before OnInitDialog, which fills 1039 from it.
        dialog.SetClip(&clip);
        dialog.OnInitDialog();
        QCOMPARE(textOf(&dialog, 1), QStringLiteral("Ja"));
        QCOMPARE(textOf(&dialog, 1040), QStringLiteral("Angaben"));
        QCOMPARE(textOf(&dialog, 1039), QStringLiteral("Keine Datei"));
    }

    // With a real bitmap bound, the item name is the bare file name and 1039 holds the full path.
    // The check box to delete the file starts checked and enabled, and Yes (id 1) is the default
    // button.
    void deleteDialogTexts()
    {
        const QString path = writeBitmap(QStringLiteral("I00001.bmp"));
        BmpObj clip;
        clip.SetFile(path);
        DeleteClip_db dialog;
        dialog.SetClip(&clip);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Delete File"));
        const QList<std::pair<int, QString>> expected = {
            {1040, QStringLiteral("Information")},
            {1036, QStringLiteral("Item name : ")},
            {1037, QStringLiteral("I00001.bmp")},
            {1038, QStringLiteral("Associated file : ")},
            {1039, path},
            {1034, QStringLiteral("Do you want to remove this item?")},
            {1035, QStringLiteral("Delete the actual file associated with this item.")},
            {1, QStringLiteral("Yes")},
            {2, QStringLiteral("Cancel")},
        };
        for (const auto& [id, text] : expected)
            QCOMPARE(textOf(&dialog, id), text);
        auto* box = qobject_cast<QCheckBox*>(FindControl(&dialog, 1035));
        QVERIFY(box->isChecked());
        QVERIFY(box->isEnabled());
        QVERIFY(qobject_cast<QPushButton*>(FindControl(&dialog, 1))->isDefault());
        dialog.reject();
    }

    // "bad" begins with the BM bytes but is no bitmap; the rows expect it to count as no
    // associated file, so Yes removes only the item and the file stays. "none" is never written,
    // so fileStays false only says it still does not exist.
    void deleteDialogAnswers_data()
    {
        QTest::addColumn<QString>("file");   // "good" bitmap, "bad" (fails its check), "none"
        QTest::addColumn<bool>("uncheck");   // the user clears the check box
        QTest::addColumn<int>("button");     // 1 Yes, 2 Cancel
        QTest::addColumn<bool>("removed");   // the pool item goes
        QTest::addColumn<bool>("fileStays"); // the file is still there afterwards
        QTest::newRow("yes deletes file and item") << "good" << false << 1 << true << false;
        QTest::newRow("yes without the box keeps the file") << "good" << true << 1 << true << true;
        QTest::newRow("cancel changes nothing") << "good" << false << 2 << false << true;
        QTest::newRow("bad file: yes removes only the item") << "bad" << false << 1 << true << true;
        QTest::newRow("missing file: yes removes the item") << "none" << false << 1 << true << false;
    }
    // Every row uses the same clip.bmp path, and the file is removed at the end so the next row
    // starts without it. The removal callback records the call and destroys the clip, as the pool
    // does, so whatever the dialog does after calling it runs with the clip already gone.
    void deleteDialogAnswers()
    {
        QFETCH(QString, file);
        QFETCH(bool, uncheck);
        QFETCH(int, button);
        const QString path = home.filePath(QStringLiteral("clip.bmp"));
        if (file == QLatin1String("good"))
            writeBitmap(QStringLiteral("clip.bmp"));
        else if (file == QLatin1String("bad"))
            writeFile(path, "BM but not a bitmap at all");
        MessageBoxRecorder boxes; // binding a missing file reports it
        auto clip = std::make_unique<BmpObj>();
        clip->SetFile(path);

        bool removed = false;
        DeleteClip_db dialog;
        dialog.SetClip(clip.get());
        dialog.SetRemoveItem([&] {
            removed = true;
            clip.reset(); // the pool destroys the clip
        });
        dialog.show();
        auto* box = qobject_cast<QCheckBox*>(FindControl(&dialog, 1035));
        // Without a usable file the check box is disabled, so deleting a file cannot be asked for.
        if (file != QLatin1String("good")) {
            QCOMPARE(textOf(&dialog, 1039), QStringLiteral("No associated file"));
            QVERIFY(!box->isEnabled());
        }
        // The box starts checked, so one click clears it.
        if (uncheck) QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(FindControl(&dialog, button)), Qt::LeftButton);

        QTEST(removed, "removed");
        QTEST(QFile::exists(path), "fileStays");
        // Yes accepts the dialog and Cancel rejects it, whatever happened to the file.
        QCOMPARE(dialog.result(), button == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QFile::remove(path);
    }
};

QTEST_MAIN(ClipDialogsTest)
#include "clip_dialogs_test.moc"
