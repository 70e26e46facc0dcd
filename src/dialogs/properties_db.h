#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The properties of one clip file: its name, type (by extension), location and size. Opened modally
// by a pool for its selected clip; all texts come from the language section "Properties dialog".
class Properties_db : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 137;
    enum ControlId
    {
        IDC_NameTitle = 1024,
        IDC_Name = 1025,
        IDC_TypeTitle = 1026,
        IDC_Type = 1027,
        IDC_LocationTitle = 1028,
        IDC_Location = 1029,
        IDC_SizeTitle = 1030,
        IDC_Size = 1031,
        IDOK = 1,
    };

    // `value` is the opener's second value (the clip's size); it is kept, not shown.
    Properties_db(const QString& path, qint32 value, QWidget* parent = nullptr);

    // Sets the texts and fills the four strings; runs once, when the dialog is first shown.
    void OnInitDialog();
    int DoModal() { return exec(); }

    // The type name of a file by its extension (compared exactly: "BMP" is of unknown type).
    static QString TypeName(const QString& path);

    const QString& path() const { return m_path; }
    qint32 value() const { return m_value; }
    QString name() const { return m_name; }
    QString location() const { return m_location; }
    QString type() const { return m_type; }
    QString sizeText() const { return m_size; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_path;
    qint32 m_value;
    QString m_name;
    QString m_location;
    QString m_type;
    QString m_size;
    bool m_initialised = false;

    QLabel* m_nameTitle;
    QLabel* m_nameText;
    QLabel* m_typeTitle;
    QLabel* m_typeText;
    QLabel* m_locationTitle;
    QLineEdit* m_locationEdit;
    QLabel* m_sizeTitle;
    QLabel* m_sizeText;
    QPushButton* m_ok;
};
