#pragma once

#include "ditch_calculator.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 矩形(梯形)明沟计算: flow at a known water depth or depth for a known flow of an open ditch.
// Starts from its design values at every opening; the work is done by DitchCalculator.
class TFormRectDitchCalc : public QDialog
{
    Q_OBJECT
public:
    explicit TFormRectDitchCalc(QWidget* parent = nullptr);

    DitchCalculator& model() { return m_model; }

private:
    void cbb_MingGouStyleChange();
    void rb_ByShuiShenClick();
    void btn_CalcClick();

    DitchCalculator m_model;
    QPushButton* SpeedButton3 = nullptr;
    QComboBox* cbb_MingGouStyle = nullptr;
    QPushButton* btn_Pipe = nullptr;
    QLineEdit* edt_GouKuan = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QLineEdit* edt_CuCaoXiShu = nullptr;
    QPushButton* btn_Flow = nullptr;
    QLineEdit* edt_ShuiLiPoJiang = nullptr;
    QPushButton* btn_BianPoXiShu = nullptr;
    QLineEdit* edt_BianPoXiShu = nullptr;
    QRadioButton* rb_ByShuiShen = nullptr;
    QPushButton* btn_ShuiShen = nullptr;
    QLineEdit* edt_ShuiShen = nullptr;
    QLabel* lbl_ShuiShen = nullptr;
    QRadioButton* rb_ByLiuLiang = nullptr;
    QPushButton* btn_LiuLiang = nullptr;
    QLineEdit* edt_LiuLiang = nullptr;
    QComboBox* cbb_LiuLiang = nullptr;
    QLabel* lbl_Result = nullptr;
    QPushButton* btn_Calc = nullptr;
    QPushButton* Button1 = nullptr;
};
