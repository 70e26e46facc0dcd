/*
 * A confirmation dialog for removing a clip from its pool, laid out in dialog units. The texts and
 * the file check run on first show. The item name is the path's file name, and the path itself is
 * shown only when the clip's Validate passes; otherwise the delete-file box is disabled. Yes
 * deletes the file when allowed, then calls the remove callback.
 */
#include "delete_clip_db.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "clip_obj.h"
#include "control_id.h"
#include "dialog_units.h"
#include "error.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr const char* kSection = "DelClip db";
} // namespace

DeleteClip_db::DeleteClip_db(QWidget* parent) : QDialog(parent)
{
    setFont(DialogFont(QStringLiteral("Arial")));
    setFixedSize(DialogRect(font(), 0, 0, 241, 117).size());
    m_info = MakeDialogControl<QGroupBox>(this, IDC_Info, 7, 5, 227, 52);
    m_itemTitle = MakeDialogControl<QLabel>(this, IDC_ItemTitle, 14, 18, 62, 10);
    m_itemName = MakeDialogControl<QLineEdit>(this, IDC_ItemName, 78, 16, 148, 13);
    m_itemName->setReadOnly(true);
    m_fileTitle = MakeDialogControl<QLabel>(this, IDC_FileTitle, 14, 37, 62, 10);
    m_fileName = MakeDialogControl<QLineEdit>(this, IDC_FileName, 78, 35, 148, 13);
    m_fileName->setReadOnly(true);
    m_message = MakeDialogControl<QLabel>(this, IDC_Msg, 7, 62, 227, 10);
    m_deleteFile = MakeDialogControl<QCheckBox>(this, IDC_DelFileCheck, 7, 76, 227, 12);
    m_yes = MakeDialogControl<QPushButton>(this, IDOK, 65, 96, 50, 14);
    m_yes->setDefault(true);
    m_cancel = MakeDialogControl<QPushButton>(this, IDCANCEL, 125, 96, 50, 14);
    connect(m_yes, &QPushButton::clicked, this, &DeleteClip_db::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DeleteClip_db::showEvent(QShowEvent* event)
{
    // SetClip must come before the first show, since the clip is read only here.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void DeleteClip_db::OnInitDialog()
{
    m_initialised = true;
    setWindowTitle(LangString(kSection, "Caption", "Delete File"));
    m_info->setTitle(LangString(kSection, "IDC_Info", "Information"));
    m_itemTitle->setText(LangString(kSection, "IDC_ItemTitle", "Item name : "));
    m_fileTitle->setText(LangString(kSection, "IDC_FileTitle", "Associated file : "));
    m_message->setText(LangString(kSection, "IDC_Msg", "Do you want to remove this item?"));
    m_deleteFile->setText(
        LangString(kSection, "IDC_DelFileCheck", "Delete the actual file associated with this item."));
    m_yes->setText(LangString(kSection, "IDOK", "Yes"));
    m_cancel->setText(LangString(kSection, "IDCANCEL", "Cancel"));

    const QString path = m_clip ? m_clip->path() : QString();
    m_itemName->setText(PathFileName(path));
    bool fileUsable = false;
    try {
        if (m_clip) {
            // Validate raises Error for an unusable file; Error::handled is called for it and no
            // message is shown here.
            m_clip->Validate();
            fileUsable = true;
        }
    } catch (const Error&) {
        Error::handled();
    } catch (...) {
        // Any other failure of the check also means the file is not usable.
    }
    // Only a file that passed the check can be deleted: otherwise the box is disabled, and
    // DeleteFile returns false even though the box stays checked.
    if (fileUsable) {
        m_fileName->setText(path);
    } else {
        m_fileName->setText(LangString("Common", "No associated file", "No associated file"));
        m_deleteFile->setEnabled(false);
    }
    m_deleteFile->setChecked(true);
}

bool DeleteClip_db::DeleteFile() const
{
    // A disabled box counts as unchecked, whatever its check mark shows.
    return m_deleteFile->isEnabled() && m_deleteFile->isChecked();
}

QString DeleteClip_db::itemName() const
{
    return m_itemName->text();
}

QString DeleteClip_db::fileText() const
{
    return m_fileName->text();
}

void DeleteClip_db::OnOK()
{
    // The file goes before the item, while the clip and its path still exist.
    if (DeleteFile() && m_clip)
        QFile::remove(m_clip->path()); // a file that will not go is left; the item goes all the same
    // Removing the item destroys the clip; it is not touched after this.
    m_clip = nullptr;
    // The callback may destroy this dialog; the guard is then cleared and accept is skipped.
    QPointer<DeleteClip_db> alive(this);
    if (m_removeItem) m_removeItem();
    if (alive) accept();
}
