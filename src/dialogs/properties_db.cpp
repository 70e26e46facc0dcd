/*
 * Builds a fixed-size dialog that shows one file's name, type, location and size. The constructor
 * only lays out the labels, a read-only location edit and the OK button in dialog units. Nothing
 * is filled in until the first showEvent calls OnInitDialog. That call sets the language texts,
 * splits the path into file name and directory, names the type from the extension and reads the
 * size. The four computed strings are kept in members so the accessors still return them after the
 * dialog has closed. A path that is not a file ends in a message box, and the size text is left
 * empty.
 */
#include "properties_db.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "control_id.h"
#include "dialog_units.h"
#include "error.h"
#include "file_naming.h"
#include "message_box.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr const char* kSection = "Properties dialog";
} // namespace

Properties_db::Properties_db(const QString& path, qint32 value, QWidget* parent)
    : QDialog(parent), m_path(path), m_value(value)
{
    // The fixed size is worked out from the dialog's font, so the font must be set first. With the
    // two lines swapped, every size and position would follow the default font instead.
    setFont(DialogFont(QStringLiteral("Arial")));
    setFixedSize(DialogRect(font(), 0, 0, 187, 114).size());
    m_nameTitle = MakeDialogControl<QLabel>(this, IDC_NameTitle, 10, 12, 45, 10);
    m_nameText = MakeDialogControl<QLabel>(this, IDC_Name, 58, 12, 122, 10);
    m_typeTitle = MakeDialogControl<QLabel>(this, IDC_TypeTitle, 10, 30, 45, 10);
    m_typeText = MakeDialogControl<QLabel>(this, IDC_Type, 58, 30, 122, 10);
    m_locationTitle = MakeDialogControl<QLabel>(this, IDC_LocationTitle, 10, 48, 45, 10);
    // A read-only line edit rather than a label, so a path longer than the field can still be
    // scrolled and selected.
    m_locationEdit = MakeDialogControl<QLineEdit>(this, IDC_Location, 58, 46, 122, 13);
    m_locationEdit->setReadOnly(true);
    m_sizeTitle = MakeDialogControl<QLabel>(this, IDC_SizeTitle, 10, 66, 45, 10);
    m_sizeText = MakeDialogControl<QLabel>(this, IDC_Size, 58, 66, 122, 10);
    m_ok = MakeDialogControl<QPushButton>(this, IDOK, 68, 90, 50, 14);
    // The default button, so Enter closes the dialog through accept.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString Properties_db::TypeName(const QString& path)
{
    // Both "bmp" and "dib" get the bitmap name. Any extension not listed here, including an empty
    // one, falls through to the unknown type.
    const QString ext = PathExtension(path);
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib"))
        return LangString(kSection, "Bitmap type str", "Bitmap file");
    if (ext == QLatin1String("avi")) return LangString(kSection, "AVI file type str", "AVI file");
    if (ext == QLatin1String("exe")) return LangString(kSection, "Self-Extractor type str", "Self-Extractor");
    if (ext == QLatin1String("wav")) return LangString(kSection, "Wave file type str", "Wave file");
    return LangString(kSection, "Unknown type str", "Unknown type");
}

void Properties_db::showEvent(QShowEvent* event)
{
    // A dialog gets a show event every time it becomes visible. The flag keeps the texts and the
    // size read from being repeated on a second show.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void Properties_db::OnInitDialog()
{
    // Set before any of the work, so a show after a failed size read does not bring the message
    // box up again.
    m_initialised = true;
    setWindowTitle(LangString(kSection, "Caption", "Properties"));
    m_nameTitle->setText(LangString(kSection, "Name Title", "Name : "));
    m_typeTitle->setText(LangString(kSection, "Type Title", "Type : "));
    m_locationTitle->setText(LangString(kSection, "Location Title", "Location : "));
    m_sizeTitle->setText(LangString(kSection, "Size Title", "Size : "));
    m_ok->setText(LangString(kSection, "OK button", "OK"));

    // Name, location and type come only from the path string. They are filled before the try, so
    // they still show when the file is missing.
    m_name = PathFileName(m_path);
    m_location = PathDirectory(m_path);
    m_type = TypeName(m_path);
    m_nameText->setText(m_name);
    m_locationEdit->setText(m_location);
    m_typeText->setText(m_type);
    try {
        // A file that is gone has no properties to see; one that exists but cannot be read has its
        // size shown as 0 after the system's own message (FileSizeOf).
        if (!QFileInfo(m_path).isFile()) Raise(Error("Properties_db::OnInitDialog(), no file"));
        // When Raise leaves the block, m_size stays empty and sizeText() returns an empty string.
        m_size = SizeText(FileSizeOf(m_path));
        m_sizeText->setText(m_size);
    } catch (const Error&) {
        // Not marked handled: the failure stays in the error count written at exit.
        ShowMessageBox(QStringLiteral("Cannot see the properties"));
    }
}
