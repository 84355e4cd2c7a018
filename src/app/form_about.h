#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: product title, program version, formula count and data date, a link to the
// maker's web site. Created at first use and kept.
class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent);

    // "版本：Ver%s", "公式总数：%s", "最后更新：%s".
    void setInfo(const QString& version, const QString& count, const QString& date);
    void LinkLabel1LinkClick();

    QLabel* Label2 = nullptr;
    QLabel* Label_Version = nullptr;
    QLabel* Label_FormulaNum = nullptr;
    QLabel* Label_LastUpdateDate = nullptr;
    QLabel* LinkLabel1 = nullptr;
    QPushButton* ButtonOK = nullptr;
};
