#pragma once

#include "formula_dialog_model.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The add/modify dialog of a user formula: region, kind, the coefficients laid out as the formula's
// fraction, and the share group (message, source, attachments). Created at first use and kept.
class TFormAddModifyFormula : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAddModifyFormula(QWidget* parent = nullptr);

    // Opening steps of Add and Modify (before exec()).
    void prepareAdd();
    void prepareModify(const TFormulaObject& formula, const QString& province, const QString& city);

    FormulaDialogValues values() const;
    bool shareChecked() const;
    QString memo() const;
    QString formulaSource() const;
    QStringList attachments() const; // full paths

    // Handlers, public so that tests can drive them.
    void ComboBoxType_YangShiChange();
    void CheckBoxShareClick();
    void ButtonAddClick();
    void ButtonDelClick();
    void ButtonOKClick();
    // Adds files to the attachment list (no duplicates, within the size limit).
    void addAttachments(const QStringList& paths);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    QLineEdit* editOf(FormulaDialogField field) const;

    QLineEdit* EditProvince = nullptr;
    QLineEdit* EditCity = nullptr;
    QComboBox* ComboBoxType_DanWei = nullptr;
    QComboBox* ComboBoxType_YangShi = nullptr;
    QComboBox* ComboBoxType_DuiShu = nullptr;
    QFrame* PanelExpression_1 = nullptr;
    QLabel* Label_qi_1 = nullptr;
    QLineEdit* Edit_a1_1 = nullptr;
    QLabel* Label_LeftBracket_1 = nullptr;
    QLineEdit* Edit_c_1 = nullptr;
    QLabel* Label_LGLN_1 = nullptr;
    QLabel* Label_RightBracket_1 = nullptr;
    QLineEdit* Edit_b_1 = nullptr;
    QLineEdit* Edit_n_1 = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancle = nullptr;
    QCheckBox* CheckBoxShare = nullptr;
    QGroupBox* GroupBox_Share = nullptr;
    QLineEdit* EditMemo = nullptr;
    QLineEdit* EditFormulaSourth = nullptr;
    QListWidget* ListBoxAboutFiles = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonDel = nullptr;
};
