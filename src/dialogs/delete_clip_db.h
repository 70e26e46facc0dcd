#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class ClipObj;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks before a clip leaves its pool, and can delete the clip's file too. Yes deletes the file (when
// the box is checked) and then has the pool remove its selected item; Cancel changes nothing. Texts
// come from the language section "DelClip db".
class DeleteClip_db : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 139;
    enum ControlId
    {
        IDC_Msg = 1034,
        IDC_DelFileCheck = 1035,
        IDC_ItemTitle = 1036,
        IDC_ItemName = 1037,
        IDC_FileTitle = 1038,
        IDC_FileName = 1039,
        IDC_Info = 1040,
        IDOK = 1,
        IDCANCEL = 2,
    };

    explicit DeleteClip_db(QWidget* parent = nullptr);

    // The clip asked about; not owned, and it must live until the dialog closes.
    void SetClip(ClipObj* clip) { m_clip = clip; }
    // What Yes does after the file: remove the current pool's selected item (the opener's pool page).
    void SetRemoveItem(std::function<void()> removeItem) { m_removeItem = std::move(removeItem); }

    // Sets the texts and checks the clip's file; runs once, when the dialog is first shown.
    void OnInitDialog();
    int DoModal() { return exec(); }

    bool DeleteFile() const;
    QString itemName() const;
    QString fileText() const;

public slots:
    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ClipObj* m_clip = nullptr;
    std::function<void()> m_removeItem;
    bool m_initialised = false;

    QGroupBox* m_info;
    QLabel* m_itemTitle;
    QLineEdit* m_itemName;
    QLabel* m_fileTitle;
    QLineEdit* m_fileName;
    QLabel* m_message;
    QCheckBox* m_deleteFile;
    QPushButton* m_yes;
    QPushButton* m_cancel;
};
